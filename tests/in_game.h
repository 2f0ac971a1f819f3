#pragma once
// A game in the game screen, driven by the keys: started from the title, then given a plain
// world of fields at land level 0 (price 64) with empty tables, 100,000 in funds, no assets,
// the slowest speed and the free map cursor on map cell (20, 20).

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "tests/world/blank_world.h"
#include "text_helpers.h"

namespace keycode {
// Digit keys 1 to 9 on the function keys F1 to F9, and F10 for the map information.
constexpr int kPause = 59, kSlower = 60, kFaster = 61, kZoomIn = 62, kZoomOut = 63, kView = 64,
              kFund = 65, kMoney = 66, kLegend = 67, kInfo = 68;
}  // namespace keycode

// A station in slot 1 at (20, 20) with every half-hour a ten-minute stop, and a junction in
// slot 2 at (30, 30) with every switch straight: what the timetable editors open.
inline void timetableWorld(World& w) {
    w.setMapTyp(20, 20, CELL_STATION, 1);
    w.StationY[1] = 20;
    w.StationX[1] = 20;
    for (int s = 0; s < 48; s++)
        w.StationDD[48 + s] = 2;
    w.setMapTyp(30, 30, CELL_TRACK, 0x46);
    w.PointY[2] = 30;
    w.PointX[2] = 30;
}

class InGame : public GameFixture {
protected:
    // The drawing area; a test may change it before SetUp runs.
    int height = 480, width = 480;

    void SetUp() override {
        GameFixture::SetUp();
        g->_wm_size(height, width);
        boot();
        tick(24);  // line the frames up with the 16 ms quanta
        press(keycode::kEnter);
        ASSERT_EQ(g->m_iState, SCREEN_GAME);
        makePlainMap(g->m_world);
        g->m_world.m_la[LA_ASSETS] = 0;
        g->m_world.setFund(100000);
        g->m_world.m_sba[SB_SPEED] = 1;
        g->m_world.m_sba[SB_HOLD] = 0;
        cursorAt(20, 20);
    }

    // A fresh game object in the same place as SetUp leaves it, at the fixture's size, with no
    // save and no quit counted.
    void restart() {
        g.reset();
        std::filesystem::remove("savedata.bin");
        MainCanvas::m_sbaKey.fill(0);
        testclock::now = 1000;
        quits = 0;
        g = std::make_unique<MainCanvas>();
        g->m_onRepaint = [this] { repaints++; };
        g->m_onQuit = [this] { quits++; };
        InGame::SetUp();
    }

    // The world's numbered slots but the game clock, which runs on while a test compares two
    // ways of doing the same thing that take different numbers of frames.
    std::vector<int64_t> slotsButTheClock() const {
        std::vector<int64_t> s;
        for (int16_t v : g->m_world.m_swa)
            s.push_back(v);
        for (int8_t v : g->m_world.m_sba)
            s.push_back(v);
        for (size_t i = 1; i < g->m_world.m_la.size(); i++)
            s.push_back(g->m_world.m_la[i]);
        return s;
    }

    // Puts the 2D cursor on map cell (y, x), nine cells in from the lower left of the screen.
    void cursorAt(int y, int x) {
        g->m_world.m_swa[SW_SCREEN_Y] = 9;
        g->m_world.m_swa[SW_SCREEN_X] = 9;
        g->m_world.m_swa[SW_SCROLL_Y] = static_cast<int16_t>(y - 9);
        g->m_world.m_swa[SW_SCROLL_X] = static_cast<int16_t>(x - 9);
        g->m_world.m_swa[SW_CURSOR_Y] = static_cast<int16_t>(y);
        g->m_world.m_swa[SW_CURSOR_X] = static_cast<int16_t>(x);
    }

    int cursorY() const { return g->m_world.m_swa[SW_CURSOR_Y]; }
    int cursorX() const { return g->m_world.m_swa[SW_CURSOR_X]; }

    // Lays track cells with one mask from (y, x) for n cells in direction d.
    void track(int y, int x, int d, int n, int mask) {
        for (int i = 0; i < n; i++)
            g->m_world.setMapTyp(y + i * World::getVY(d), x + i * World::getVX(d), 4, mask);
    }

    void select() { press(keycode::kEnter); }
    void cancel() { press(keycode::kCancel); }
    void up(int n = 1) {
        for (int i = 0; i < n; i++)
            press(keycode::kUp);
    }
    void down(int n = 1) {
        for (int i = 0; i < n; i++)
            press(keycode::kDown);
    }
    void left(int n = 1) {
        for (int i = 0; i < n; i++)
            press(keycode::kLeft);
    }
    void right(int n = 1) {
        for (int i = 0; i < n; i++)
            press(keycode::kRight);
    }

    // Plays a key sequence written as words: "R3" right three times, "L2" left twice, "U1" up,
    // "D2" down twice, "S" select, "C" cancel; a word without a count is pressed once.
    void keys(const std::string& script) {
        const std::pair<char, int> names[] = {{'R', keycode::kRight}, {'L', keycode::kLeft},
                                              {'U', keycode::kUp},    {'D', keycode::kDown},
                                              {'S', keycode::kEnter}, {'C', keycode::kCancel}};
        std::istringstream in(script);
        std::string word;
        while (in >> word) {
            int key = -1;
            for (const auto& [c, k] : names)
                if (c == word[0]) key = k;
            ASSERT_NE(key, -1) << "no key " << word;
            const int n = word.size() > 1 ? std::stoi(word.substr(1)) : 1;
            for (int i = 0; i < n; i++)
                press(key);
        }
    }

    // Holds a key down for n frames (then releases it in one more frame).
    void hold(int key, int n) {
        g->keyDown(key);
        for (int i = 0; i < n; i++)
            tick(16);
        g->keyUp(key);
        tick(16);
    }

    // Draws the game screen as a paint message would.
    void paint() { g->paint(g->m_g); }

    std::string text(int w, int i) { return bytes(g->m_tuw.m_t.m_sa[g->m_tuw.getText(w, i)]); }
    std::string message() { return text(g->m_iWndMsg, 0); }
    // A white-on-black item is highlighted when its colours are swapped.
    bool highlighted(int w, int i) {
        return g->m_tuw.m_t.m_iaBC[g->m_tuw.getText(w, i)] == 0xFFFFFF;
    }
    int64_t funds() const { return g->m_world.m_la[LA_FUNDS]; }
    int clockHold() const { return g->m_world.m_sba[SB_HOLD]; }
};
