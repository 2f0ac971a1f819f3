/*
 * Reads the script once into a list of key presses and releases sorted by time. feed is then
 * called with the milliseconds since start. It posts every step that has come due as an SDL
 * keyboard event, in order, and posts each step only once.
 */
#include "shell/replay.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

constexpr uint32_t kHoldMs = 100;

}  // namespace

KeyReplay::KeyReplay(const char* script) {
    if (!script) return;
    std::istringstream words{std::string(script)};
    std::string word;
    while (words >> word) {
        const size_t colon = word.find(':');
        if (colon == std::string::npos || colon == 0) continue;
        char* end = nullptr;
        const unsigned long at = std::strtoul(word.c_str(), &end, 10);
        // The number must run right up to the colon, so "8x:Return" is skipped.
        if (end != word.c_str() + colon) continue;
        const SDL_Scancode key = SDL_GetScancodeFromName(word.c_str() + colon + 1);
        if (key == SDL_SCANCODE_UNKNOWN) continue;
        m_steps.push_back({static_cast<uint32_t>(at), key, true});
        m_steps.push_back({static_cast<uint32_t>(at) + kHoldMs, key, false});
    }
    // The sort is stable, so steps at equal times keep script order. With "800:A 900:A", the
    // release from the first word is posted before the second press, both at 900.
    std::stable_sort(m_steps.begin(), m_steps.end(),
                     [](const Step& a, const Step& b) { return a.at < b.at; });
}

void KeyReplay::feed(uint32_t elapsed) {
    while (m_next < m_steps.size() && m_steps[m_next].at <= elapsed) {
        const Step& s = m_steps[m_next++];
        SDL_Event e{};
        e.type = s.down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = s.down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = s.key;
        e.key.keysym.sym = SDL_GetKeyFromScancode(s.key);
        SDL_PushEvent(&e);
    }
}
