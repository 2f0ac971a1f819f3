#pragma once
// A game holding a plain world: every cell a field at land level 0 (price 64), empty junction,
// station and train tables, 100,000 in funds and no assets. The view is scrolled by different
// row and column offsets, so a test catches screen cells taken for map cells. The world's own
// tests hold a plain World; the screens' tests hold the game object that shows one.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "world/World.h"

// The world a game object holds.
inline World& worldOf(World& w) {
    return w;
}

// Makes every cell a field at land level 0 and empties the junction, station and train tables.
inline void makePlainMap(World& g) {
    for (int y = 0; y < World::MAP; y++) {
        for (int x = 0; x < World::MAP; x++) {
            g.setMapTyp(y, x, CELL_FIELD, 0);
            g.m_sbaMapVal[y * World::MAP + x] = 0;
        }
    }
    g.PointY.fill(-1);
    g.StationY.fill(-1);
    g.TrainY.fill(-2);
}

// What a world told whoever shows it, kept in order for the tests to read.
class HeardEvents : public WorldEvents {
public:
    struct Message {
        Text text;
        int frames;
        int64_t amount;
    };
    std::vector<Message> messages;
    std::vector<std::pair<int, int>> collisions;  // (row, column) of each
    int cellChanges = 0, fundChanges = 0, moves = 0;

    void cellChanged(int, int) override { cellChanges++; }
    void fundsChanged() override { fundChanges++; }
    void message(Text text, int frames, int64_t amount) override {
        messages.push_back({text, frames, amount});
    }
    void collision(int y, int x) override { collisions.emplace_back(y, x); }
    void trainMoved() override { moves++; }
};

template <class Game>
class BlankWorldOf : public ::testing::Test {
protected:
    std::unique_ptr<Game> g = std::make_unique<Game>();

    World& w() const { return worldOf(*g); }

    void SetUp() override {
        makePlainMap(w());
        for (int i = 0; i < World::CELLS; i++)
            w().RndMap[i] = static_cast<int16_t>(i);
        w().m_la[LA_FUNDS] = 100000;
        w().m_la[LA_ASSETS] = 0;
        w().m_swa[SW_SWEEP] = 0;
        w().m_swa[SW_SCROLL_Y] = -2;
        w().m_swa[SW_SCROLL_X] = 3;
        w().m_iFY = -1;
        cursor(8, 8);
    }

    // Puts the cursor on map cell (y, x), in the 2D view and as the map cursor cell.
    void cursor(int y, int x) {
        w().m_swa[SW_SCREEN_Y] = static_cast<int16_t>(y - w().m_swa[SW_SCROLL_Y]);
        w().m_swa[SW_SCREEN_X] = static_cast<int16_t>(x - w().m_swa[SW_SCROLL_X]);
        w().m_swa[SW_CURSOR_Y] = static_cast<int16_t>(y);
        w().m_swa[SW_CURSOR_X] = static_cast<int16_t>(x);
    }

    void anchor(int y, int x) {
        w().m_iFY = y;
        w().m_iFX = x;
    }

    // Lays track cells with one mask from (y, x) for n cells in direction d.
    void track(int y, int x, int d, int n, int mask) {
        for (int i = 0; i < n; i++)
            w().setMapTyp(y + i * World::getVY(d), x + i * World::getVX(d), 4, mask);
    }

    int mask(int y, int x) const { return w().getMapPrm(y, x) & 0xFF; }

    int usedPoints() const {
        int n = 0;
        for (int j = 0; j < World::POINTS; j++)
            n += w().PointY[j] != -1;
        return n;
    }
};

// A plain world alone, which tells what it reports to `heard`.
class BlankWorld : public BlankWorldOf<World> {
protected:
    HeardEvents heard;

    void SetUp() override {
        g->m_pEvents = &heard;
        BlankWorldOf<World>::SetUp();
    }
};
