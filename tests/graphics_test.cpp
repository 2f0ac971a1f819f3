// The 2D context's pixel rules: colours, rectangles, frames, lines, polygons,
// the frame cycle with its back buffer and the hand-over to the platform.
#include "device/Graphics.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "base/J_String.h"

namespace {

// An empty pixel after lock: colour 0 with full alpha, the only value drawn() treats as untouched.
constexpr uint32_t kBlack = 0xFF000000u;

using Pixels = std::set<std::pair<int, int>>;

// A 16 x 16 context inside a frame, cleared to black, drawing in white.
class GraphicsTest : public ::testing::Test {
protected:
    // _wm_size takes the height first, then the width, as the 3 x 5 present case shows. lock opens
    // the frame that drawing needs, and setColor comes after it so each test starts in white.
    void SetUp() override {
        g._wm_size(16, 16);
        g.lock();
        g.setColor(0xFFFFFF);
    }

    // Every pixel that is not black.
    Pixels drawn() const {
        // Scans rows up to m_iSizeY and columns up to m_iSizeX, and stores (x, y) pairs in a set
        // so expectations do not depend on order.
        Pixels p;
        for (int y = 0; y < g.m_iSizeY; y++) {
            for (int x = 0; x < g.m_iSizeX; x++) {
                if (g.getPixel(x, y) != kBlack) p.insert({x, y});
            }
        }
        return p;
    }

    Graphics g;
};

// Each component is cut to its low 8 bits before packing, with red in the low byte. So 256 gives
// 0, 0x1FF gives 0xFF, and -1 gives 0xFF.
TEST(GraphicsColor, PacksRedLowestAndCutsComponentsTo8Bits) {
    struct Case {
        int r, g, b, packed;
    } cases[] = {
        {0x12, 0x34, 0x56, 0x563412},
        {256, 0, 0, 0},
        {0x1FF, 0x100, -1, 0xFF00FF},
        {255, 255, 255, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Graphics::getColorOfRGB(c.r, c.g, c.b), c.packed)
            << c.r << "," << c.g << "," << c.b;
    }
}

// The pixel is the packed colour with 0xFF alpha on top. The byte checks run only where the low
// byte comes first in memory, and there they show the order R, G, B, A.
TEST_F(GraphicsTest, PixelsStoreThePackedColourWithOpaqueAlpha) {
    g.setColor(Graphics::getColorOfRGB(0x12, 0x34, 0x56));
    g.fillRect(0, 0, 1, 1);
    const uint32_t p = g.getPixel(0, 0);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&p);
    EXPECT_EQ(p, 0xFF563412u);
    if (bytes[0] == 0x12) {  // little-endian: R, G, B, A in memory
        EXPECT_EQ(bytes[1], 0x34);
        EXPECT_EQ(bytes[2], 0x56);
        EXPECT_EQ(bytes[3], 0xFF);
    }
}

// A zero or negative width or height draws nothing, and the rest is clipped to the 16 x 16
// surface. For example, 100 x 100 at (14,14) leaves 2 x 2 = 4 pixels. A span from -2147483647 of
// width 2147483647 ends at column 0 and so draws nothing.
TEST_F(GraphicsTest, FillRectCoversExactlyItsColumnsAndRows) {
    struct Case {
        int x, y, w, h;
        size_t count;
    } cases[] = {
        {5, 5, 0, 10, 0},          {5, 5, 10, 0, 0},
        {5, 5, -3, 4, 0},          {5, 5, 1, 1, 1},
        {2, 3, 4, 5, 20},          {-2, -2, 4, 4, 4},  // clipped to the top-left quarter
        {14, 14, 100, 100, 4},     {-2147483647, 0, 2147483647, 1, 0},
        {0, 0, 2147483647, 1, 16},
    };
    for (const Case& c : cases) {
        // Each case starts from a black surface, so counts do not carry over between cases.
        g.setColor(0);
        g.fillRect(0, 0, 16, 16);
        g.setColor(0xFFFFFF);
        g.fillRect(c.x, c.y, c.w, c.h);
        EXPECT_EQ(drawn().size(), c.count) << c.x << "," << c.y << "," << c.w << "," << c.h;
    }
    g.setColor(0);
    g.fillRect(0, 0, 16, 16);
    g.setColor(0xFFFFFF);
    g.fillRect(5, 5, 1, 1);
    EXPECT_EQ(drawn(), (Pixels{{5, 5}}));
}

// drawRect outlines exactly the area fillRect would fill. Here 5 x 3 at (4,4) covers columns 4 to
// 8 and rows 4 to 6: two rows of 5 plus the middle row's two ends, 12 pixels. A 1 x 1 frame is one
// pixel.
TEST_F(GraphicsTest, DrawRectFramesTheFillArea) {
    g.drawRect(0, 0, 3, 3);
    EXPECT_EQ(drawn(), (Pixels{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}));

    g.setColor(0);
    g.fillRect(0, 0, 16, 16);
    g.setColor(0xFFFFFF);
    g.drawRect(4, 4, 5, 3);  // outer size 5 x 3
    Pixels p = drawn();
    EXPECT_EQ(p.size(), 5u + 5u + 1u + 1u);
    EXPECT_TRUE(p.count({8, 6}));
    EXPECT_FALSE(p.count({9, 6}));
    EXPECT_FALSE(p.count({8, 7}));

    g.setColor(0);
    g.fillRect(0, 0, 16, 16);
    g.setColor(0xFFFFFF);
    g.drawRect(4, 4, 0, 3);
    g.drawRect(4, 4, 3, -1);
    EXPECT_TRUE(drawn().empty());
    g.drawRect(4, 4, 1, 1);
    EXPECT_EQ(drawn(), (Pixels{{4, 4}}));
}

// Both end points are drawn, and swapping them gives the same pixels in these cases. On the 4-by-2
// slope, the half-way rows at x 1 and x 3 go to the larger y: (1,1) and (3,2). Points off the
// surface are left out.
TEST_F(GraphicsTest, DrawLineIncludesBothEndPoints) {
    struct Case {
        int x1, y1, x2, y2;
        Pixels expected;
    } cases[] = {
        {2, 2, 2, 2, {{2, 2}}},
        {0, 0, 3, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {3, 0, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {1, 5, 1, 2, {{1, 2}, {1, 3}, {1, 4}, {1, 5}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {-2, 0, 1, 0, {{0, 0}, {1, 0}}},  // clipped at the left edge
        {14, 15, 18, 15, {{14, 15}, {15, 15}}},
    };
    for (const Case& c : cases) {
        g.setColor(0);
        g.fillRect(0, 0, 16, 16);
        g.setColor(0xFFFFFF);
        g.drawLine(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(drawn(), c.expected) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    }
}

// A line four billion columns long still ends with exactly the 16 pixels of row 7. A single point
// far below the surface adds nothing.
TEST_F(GraphicsTest, DrawLineVisitsOnlyTheSurfaceOfAHugeLine) {
    g.drawLine(-2000000000, 7, 2000000000, 7);
    Pixels p = drawn();
    EXPECT_EQ(p.size(), 16u);
    for (const auto& [x, y] : p)
        EXPECT_EQ(y, 7);
    g.drawLine(0, 2000000000, 0, 2000000000);
    EXPECT_EQ(drawn().size(), 16u);
}

// A pixel fills when its centre lies inside. The outline from x 2 to 6 and y 3 to 5 holds the
// centres of columns 2 to 5 in rows 3 and 4, so column 6 and row 5 stay empty.
TEST_F(GraphicsTest, FillPolygonFillsPixelsWhoseCentresAreInside) {
    const int xs[] = {2, 6, 6, 2};
    const int ys[] = {3, 3, 5, 5};
    g.fillPolygon(xs, ys, 4);
    Pixels p = drawn();
    EXPECT_EQ(p.size(), 8u);  // 4 wide, 2 high
    EXPECT_TRUE(p.count({2, 3}));
    EXPECT_TRUE(p.count({5, 4}));
    EXPECT_FALSE(p.count({6, 4}));
    EXPECT_FALSE(p.count({2, 5}));
}

TEST_F(GraphicsTest, FillPolygonUsesTheEvenOddRule) {
    // Two squares traced as one outline: the inner one lies inside twice and stays empty.
    const int xs[] = {0, 12, 12, 0, 0, 3, 3, 9, 9, 3, 3, 0};
    const int ys[] = {0, 0, 12, 12, 0, 0, 3, 3, 9, 9, 0, 0};
    // 12 x 12 = 144 outer pixels less the 6 x 6 = 36 pixels of the inner square from (3,3) to
    // (9,9).
    g.fillPolygon(xs, ys, 12);
    Pixels p = drawn();
    EXPECT_TRUE(p.count({1, 1}));
    EXPECT_TRUE(p.count({10, 10}));
    EXPECT_FALSE(p.count({5, 5}));
    EXPECT_EQ(p.size(), 144u - 36u);
}

TEST_F(GraphicsTest, FillPolygonIgnoresTooFewPointsAndReadsAtMostSixteen) {
    const int xs[] = {1, 5, 5};
    const int ys[] = {1, 1, 5};
    // Fewer than three points, or a null x array, draws nothing.
    g.fillPolygon(xs, ys, 2);
    g.fillPolygon(xs, ys, 0);
    g.fillPolygon(xs, ys, -4);
    g.fillPolygon(nullptr, ys, 3);
    EXPECT_TRUE(drawn().empty());

    // Points past the sixteenth are never read: a 17th point far away changes nothing.
    std::vector<int> bx = {2, 6, 6, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 15};
    std::vector<int> by = {2, 2, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 15};
    // The first 16 points outline the square from (2,2) to (6,6), 4 x 4 = 16 pixels; the repeated
    // corner points add none.
    g.fillPolygon(bx.data(), by.data(), 17);
    EXPECT_EQ(drawn().size(), 16u);
}

// Drawing before lock and after unlock never reaches the buffer, so the pixel read inside each
// frame stays black.
TEST(GraphicsFrame, DrawingOutsideAFrameChangesNothing) {
    Graphics g;
    g._wm_size(4, 4);
    g.setColor(0xFFFFFF);
    g.fillRect(0, 0, 4, 4);
    g.drawLine(0, 0, 3, 3);
    g.lock();
    EXPECT_EQ(g.getPixel(0, 0), kBlack);
    g.unlock(1);
    g.fillRect(0, 0, 4, 4);
    g.lock();
    EXPECT_EQ(g.getPixel(0, 0), kBlack);
}

// The callback runs only at unlock and gets the whole buffer row by row, 5 wide and 3 high. So the
// pixel at (4,2) sits at index 2*5+4.
TEST(GraphicsFrame, UnlockHandsTheWholeFrameToThePlatform) {
    Graphics g;
    int presented = 0;
    std::vector<uint32_t> shown;
    int shownW = 0, shownH = 0;
    g.m_onPresent = [&](const uint32_t* p, int w, int h) {
        presented++;
        shown.assign(p, p + static_cast<size_t>(w) * h);
        shownW = w;
        shownH = h;
    };
    g._wm_size(3, 5);
    g.lock();
    g.setColor(0x0000FF);
    g.fillRect(4, 2, 1, 1);
    EXPECT_EQ(presented, 0);
    g.unlock(1);
    ASSERT_EQ(presented, 1);
    EXPECT_EQ(shownW, 5);
    EXPECT_EQ(shownH, 3);
    EXPECT_EQ(shown[2 * 5 + 4], 0xFF0000FFu);
    EXPECT_EQ(shown[0], kBlack);
}

// lock does not clear the buffer: a pixel drawn in one frame is still there in the next.
TEST(GraphicsFrame, TheBackBufferKeepsItsPictureBetweenFrames) {
    Graphics g;
    g._wm_size(4, 4);
    g.lock();
    g.setColor(0xFF);
    g.fillRect(1, 1, 1, 1);
    g.unlock(1);
    g.lock();
    EXPECT_EQ(g.getPixel(1, 1), 0xFF0000FFu);
    g.unlock(1);
}

// After a resize getPixel gives 0 until lock builds the new buffer. lock copies the shown picture
// into the overlap and leaves the rest black. The old 6-wide, 4-high blue covers (2,3), but row 4
// is new.
TEST(GraphicsFrame, AResizeStartsTheNextFrameFromWhatTheWindowShows) {
    Graphics g;
    g._wm_size(4, 6);
    g.lock();
    g.setColor(0xFF);
    g.fillRect(0, 0, 6, 4);
    g.unlock(1);

    g._wm_size(8, 3);                 // taller and narrower
    EXPECT_EQ(g.getPixel(0, 0), 0u);  // no back buffer until the next frame
    g.lock();
    EXPECT_EQ(g.m_hBMP.width, 3);
    EXPECT_EQ(g.m_hBMP.height, 8);
    EXPECT_EQ(g.getPixel(2, 3), 0xFF0000FFu);
    EXPECT_EQ(g.getPixel(2, 4), kBlack);
    g.unlock(1);

    // Two resizes without a frame between them still start from the picture shown.
    g._wm_size(2, 2);
    g._wm_size(5, 5);
    g.lock();
    EXPECT_EQ(g.getPixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(g.getPixel(4, 4), kBlack);
    g.unlock(1);
}

// With no size set there is nothing to draw on, and unlock presents nothing. A negative height
// reads as 0.
TEST(GraphicsFrame, AnEmptySurfaceDrawsAndPresentsNothing) {
    Graphics g;
    int presented = 0;
    g.m_onPresent = [&](const uint32_t*, int, int) { presented++; };
    g.lock();
    g.setColor(0xFFFFFF);
    g.fillRect(0, 0, 10, 10);
    g.drawLine(0, 0, 5, 5);
    g.drawString("A", 0, 0);
    g.unlock(1);
    EXPECT_EQ(presented, 0);
    g._wm_size(-5, 3);
    EXPECT_EQ(g.m_iSizeY, 0);
}

}  // namespace
