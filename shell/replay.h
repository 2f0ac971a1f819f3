#pragma once
// Keys played into the program at set times, so that the real program can be tested without a
// keyboard: a script such as "800:Return 1600:F6" presses each key (by SDL's key name) the
// given number of milliseconds after start and lets it go 100 ms later.

#include <SDL.h>

#include <cstdint>
#include <vector>

class KeyReplay {
public:
    // An empty or missing script plays nothing; words that do not read as time:key are skipped.
    explicit KeyReplay(const char* script);
    // Queues the key events that are due by `elapsed` milliseconds after start.
    void feed(uint32_t elapsed);

private:
    struct Step {
        uint32_t at;
        SDL_Scancode key;
        bool down;
    };
    std::vector<Step> m_steps;
    size_t m_next = 0;
};
