#pragma once
// A game object driven by hand: the real-time clock and the keys are the test's.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "device/Platform.h"
#include "device/Settings.h"
#include "game/MainCanvas.h"

namespace testclock {
inline uint32_t now = 0;
inline uint32_t read() {
    return now;
}
}  // namespace testclock

// Scan codes of the desktop keys behind the keypad roles.
namespace keycode {
constexpr int kUp = 256 + 0x48, kDown = 256 + 0x50, kLeft = 256 + 0x4B, kRight = 256 + 0x4D;
constexpr int kEnter = 28, kCancel = 256 + 0x35, kQuit = 74, kF1 = 59, kKeypad0 = 82;
}  // namespace keycode

class GameFixture : public ::testing::Test {
protected:
    static constexpr const char* kNoService = "http://127.0.0.1:1/";
    std::unique_ptr<MainCanvas> g;
    int repaints = 0;
    int quits = 0;

    void SetUp() override {
        // Each test plays in a directory of its own, so no save file leaks between tests.
        home = std::filesystem::current_path();
        std::string tmpl = (std::filesystem::temp_directory_path() / "valmore-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        std::filesystem::current_path(dir);
        // Nothing listens on this port: online requests fail at once, whatever runs on the
        // machine's default service address.
        setenv("VALMORE_SERVICE_URL", kNoService, 1);
        // The first steps are their own tests' business: elsewhere a new game starts without
        // them, as for a player who has closed them.
        device::writeSetting(device::SETTINGS_FILE, "guide", "read");
        testclock::now = 1000;
        device::setClock(testclock::read);
        MainCanvas::m_sbaKey.fill(0);
        MainCanvas::m_b2IME = 0;
        MainCanvas::m_sIME = J_String();
        g = std::make_unique<MainCanvas>();
        g->_wm_size(480, 480);
        g->m_onRepaint = [this] { repaints++; };
        g->m_onQuit = [this] { quits++; };
    }

    void TearDown() override {
        // The game's writer thread finishes its saves before the folder goes.
        g.reset();
        unsetenv("VALMORE_SERVICE_URL");
        device::setClock(nullptr);
        std::filesystem::current_path(home);
        std::filesystem::remove_all(dir);
    }

    std::filesystem::path home, dir;

    // Boots the game object: the first tick.
    void boot() { g->wm_timer(); }

    // Lets the real clock run on by ms and ticks once.
    void tick(uint32_t ms) {
        testclock::now += ms;
        g->wm_timer();
    }

    // Runs frames until the exchange with the service that the current state starts (or that
    // is under way) has ended and its flow took the reply. The service answers in real time,
    // so the frames wait for it, at most a minute.
    void settle() {
        // Two ticks of 16 ms run at least one frame, which starts the state's exchange.
        tick(16);
        tick(16);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (g->exchangeBusy() && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            tick(16);
        }
    }

    // One frame with the key held down for it, then released in a second frame.
    void press(int key) {
        g->keyDown(key);
        tick(16);
        g->keyUp(key);
        tick(16);
    }
};
