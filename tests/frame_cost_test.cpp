// What the game costs the machine: the meter's figures of each second, and F12 showing them on
// the game screen.
#include <gtest/gtest.h>

#include <vector>

#include "screens/frame_meter.h"
#include "tests/in_game.h"

namespace {

struct Pass {
    int64_t tickUs, paintUs;
    uint32_t nowMs;
    int64_t clockMs;
};

struct MeterCase {
    const char* what;
    std::vector<Pass> passes;
    FrameMeter::Figures expected;
};

constexpr int64_t kHour = 3600000;
constexpr int64_t kStart = 7776000000LL;

TEST(FrameMeter, FiguresOfEachSecond) {
    const MeterCase cases[] = {
        {"nothing before a whole second",
         {{100, 1000, 0, kStart}, {100, 1000, 999, kStart + kHour}},
         {false, 0, 0, 0, 0}},
        {"paints averaged over the frames that painted, ticks spread over them",
         {{300, 1000, 0, kStart},
          {100, 0, 10, kStart},
          {200, 3000, 500, kStart + 2 * kHour},
          {0, 2000, 1000, kStart + 4 * kHour}},
         {true, 2000, 3000, 200, 400}},
        {"game hours a second over a longer second",
         {{0, 500, 0, kStart}, {0, 500, 2000, kStart + 10 * kHour}},
         {true, 500, 500, 0, 500}},
        {"the platform clock wraps within the second",
         {{0, 800, 0xFFFFFF00u, kStart}, {0, 800, 0x000002E8u, kStart + 3 * kHour}},
         {true, 800, 800, 0, 300}},
        {"a slow game's pace in hundredths of an hour: 34 game minutes a second",
         {{0, 900, 0, kStart}, {0, 900, 1000, kStart + 34 * 60000}},
         {true, 900, 900, 0, 56}},
        {"a clock that went back (a new game) reads no pace",
         {{0, 700, 0, kStart + 100 * kHour}, {0, 700, 1000, kStart}},
         {true, 700, 700, 0, 0}},
        {"a second without a paint shows the ticks' work alone",
         {{400, 0, 0, kStart}, {400, 0, 1000, kStart}},
         {true, 0, 0, 800, 0}},
    };
    for (const MeterCase& c : cases) {
        FrameMeter m;
        for (const Pass& p : c.passes)
            m.add(p.tickUs, p.paintUs, p.nowMs, p.clockMs);
        const FrameMeter::Figures& f = m.figures();
        EXPECT_EQ(f.ready, c.expected.ready) << c.what;
        EXPECT_EQ(f.paintUs, c.expected.paintUs) << c.what;
        EXPECT_EQ(f.worstPaintUs, c.expected.worstPaintUs) << c.what;
        EXPECT_EQ(f.workUs, c.expected.workUs) << c.what;
        EXPECT_EQ(f.gameCentihoursPerS, c.expected.gameCentihoursPerS) << c.what;
    }
}

// A second's figures start anew: the slowest paint of one second is not the next one's.
TEST(FrameMeter, EachSecondStartsAnew) {
    FrameMeter m;
    EXPECT_FALSE(m.add(0, 9000, 0, kStart));
    EXPECT_TRUE(m.add(0, 1000, 1000, kStart));
    EXPECT_EQ(m.figures().worstPaintUs, 9000);
    m.add(0, 1000, 1500, kStart);
    m.add(0, 1000, 2000, kStart);
    EXPECT_EQ(m.figures().worstPaintUs, 1000);
    EXPECT_EQ(m.figures().paintUs, 1000);
}

class FrameCost : public InGame {
protected:
    static constexpr int kF12 = 88;
    static constexpr uint32_t kBox = 0x202020;

    // Pixels of the figures' dark box in the top right quarter of the last frame.
    int boxPixels() const {
        int n = 0;
        for (int y = 0; y < g->getHeight() / 4; y++) {
            for (int x = g->getWidth() / 2; x < g->getWidth(); x++)
                n += (g->m_g.getPixel(x, y) & 0xFFFFFF) == kBox ? 1 : 0;
        }
        return n;
    }
    // A second of measured frames, a millisecond's paint each, then a paint of the screen.
    void measureASecond() {
        for (int i = 0; i < 63; i++) {
            tick(16);
            g->frameMeasured(150, 1000);
        }
        g->paint(g->m_g);
    }
};

TEST_F(FrameCost, F12ShowsTheLastSecondsFiguresAndHidesThemAgain) {
    measureASecond();
    EXPECT_EQ(boxPixels(), 0) << "nothing shows before F12";
    press(kF12);
    EXPECT_EQ(g->m_bFrameCost, 1);
    measureASecond();
    EXPECT_TRUE(g->m_frameMeter.figures().ready);
    EXPECT_EQ(g->m_frameMeter.figures().paintUs, 1000);
    EXPECT_GT(boxPixels(), 0);
    // It fits on the screen at the right, under the date and time.
    const int h = g->fontHeight();
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < g->getWidth(); x++)
            ASSERT_NE(g->m_g.getPixel(x, y) & 0xFFFFFF, kBox) << "over the date at " << x;
    }
    press(kF12);
    EXPECT_EQ(g->m_bFrameCost, 0);
    g->paint(g->m_g);
    EXPECT_EQ(boxPixels(), 0);
}

}  // namespace
