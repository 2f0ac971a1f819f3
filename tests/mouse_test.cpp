// The mouse and the touchpad: the pointer's events as the game queues them, pixels to map
// cells and to menu items at several window sizes and zooms, and each mouse action against
// the key sequence it stands for, compared by the game state both leave.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "device/Pointer.h"
#include "tests/in_game.h"

namespace {

using MC = MainCanvas;

// ---- The queue ----

struct WheelCase {
    const char* name;
    std::vector<float> scrolls;
    std::vector<int> notches;
};

TEST(PointerQueue, ScrollsAddUpToWholeNotchesAndATurnStartsAfresh) {
    const WheelCase cases[] = {
        {"mouse notches", {1, 1, -1}, {1, 1, -1}},
        {"touchpad fractions", {0.4f, 0.4f, 0.4f}, {1}},
        {"a fast flick", {2.5f, 0.5f}, {1, 1, 1}},
        {"turning back drops the rest", {0.9f, -0.5f, -0.5f}, {-1}},
        {"nothing whole", {0.3f, -0.3f, 0.3f}, {}},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.name);
        PointerQueue q;
        q.move(10, 20);
        PointerEvent e;
        ASSERT_TRUE(q.take(e));
        for (float dy : c.scrolls)
            q.wheel(dy);
        std::vector<int> got;
        while (q.take(e)) {
            EXPECT_EQ(e.kind, PointerEvent::Wheel);
            EXPECT_EQ(e.x, 10);
            EXPECT_EQ(e.y, 20);
            got.push_back(e.notches);
        }
        EXPECT_EQ(got, c.notches);
    }
}

TEST(PointerQueue, MovesMergeClicksKeepTheirOrderAndAFullQueueGivesUpMovesFirst) {
    PointerQueue q;
    q.move(1, 1);
    q.move(2, 2);
    q.button(PointerEvent::LEFT, true, 3, 3);
    q.button(7, true, 3, 3);  // a side button the game does not use
    q.move(4, 4);
    q.button(PointerEvent::LEFT, false, 4, 4);
    PointerEvent e;
    const PointerEvent::Kind kinds[] = {PointerEvent::Move, PointerEvent::Press, PointerEvent::Move,
                                        PointerEvent::Release};
    const int xs[] = {2, 3, 4, 4};
    for (int i = 0; i < 4; i++) {
        ASSERT_TRUE(q.take(e));
        EXPECT_EQ(e.kind, kinds[i]);
        EXPECT_EQ(e.x, xs[i]);
    }
    EXPECT_FALSE(q.take(e));

    // A stalled game: the queue stays bounded and keeps every click it can.
    for (size_t i = 0; i < PointerQueue::LIMIT; i++) {
        q.move(static_cast<int>(i), 0);
        q.button(PointerEvent::LEFT, true, static_cast<int>(i), 0);
    }
    int presses = 0, total = 0;
    while (q.take(e)) {
        total++;
        if (e.kind == PointerEvent::Press) presses++;
    }
    EXPECT_EQ(total, static_cast<int>(PointerQueue::LIMIT));
    EXPECT_EQ(presses, static_cast<int>(PointerQueue::LIMIT));
}

// ---- Pixels to map cells ----

struct ViewCase {
    int width, height, scale;
};

const ViewCase kViews[] = {{480, 480, 7},   {640, 480, 3},  {640, 480, 24},  {240, 320, 7},
                           {1024, 768, 12}, {1920, 240, 7}, {700, 1000, 48}, {800, 600, 1}};

constexpr int kStationGrey = 0x999999;

uint32_t packed(int rgb) {
    return 0xFF000000u |
           static_cast<uint32_t>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

class Mouse : public InGame {
protected:
    void click(int x, int y, int button = PointerEvent::LEFT) {
        g->m_pointer.button(button, true, x, y);
        g->m_pointer.button(button, false, x, y);
        tick(16);
        tick(16);
    }
    void wheel(float dy) {
        g->m_pointer.wheel(dy);
        tick(16);
        tick(16);
    }
    void hover(int x, int y) {
        g->m_pointer.move(x, y);
        tick(16);
    }

    // The centre pixel of map cell (row, col) as the 2D view draws it now.
    void cellCentre(int row, int col, int& x, int& y) const {
        const int B = g->m_iBlockSize;
        x = (col - g->m_swa[9]) * B + B / 2;
        y = g->getHeight() - (row - g->m_swa[8]) * B - B / 2 - 1;
    }
    void clickCell(int row, int col) {
        int x = 0, y = 0;
        cellCentre(row, col, x, y);
        click(x, y);
    }

    // A pixel well inside item i of window w, where the last paint drew it.
    void itemPoint(int w, int i, int& x, int& y) const {
        const int item = g->m_tuw.getText(w, i);
        const int F = g->m_fontM->getHeight();
        x = g->m_tuw.m_iaX[w] + g->m_tuw.m_t.m_iaX[item] + F / 2;
        y = g->m_tuw.m_iaY[w] + g->m_tuw.m_t.m_iaY[item] + F / 2;
    }
    void clickItem(int w, int i) {
        paint();
        int x = 0, y = 0;
        itemPoint(w, i, x, y);
        click(x, y);
    }

    // Everything a mouse action and its key sequence could leave differently.
    std::vector<int64_t> state() const {
        std::vector<int64_t> s;
        for (int16_t v : g->m_swa)
            s.push_back(v);
        for (int8_t v : g->m_sba)
            s.push_back(v);
        // The game time is left out: the clock runs on the free map cursor, and a key sequence
        // takes more frames than a click.
        for (size_t i = 1; i < g->m_la.size(); i++)
            s.push_back(g->m_la[i]);
        for (int v : {g->m_iState, g->m_iCmdNow, g->m_iCursor, g->m_bCmd, g->m_bCRail,
                      g->m_bCStation, g->m_bCTochi, g->m_bCFunc, g->m_bTrain, g->m_bTrainCmd,
                      g->m_bPointDia, g->m_bStationDia, g->m_iFY, g->m_iFX, g->m_iFT,
                      g->m_iBlockSize, g->m_iMsgWait, g->m_bYesNo, g->m_iYesNoPos})
            s.push_back(v);
        for (int w : {g->m_iWndCmd, g->m_iWndCRail})
            s.push_back(g->m_tuw.cmdPos(w));
        for (int i = 0; i < MC::CELLS; i++) {
            s.push_back(g->m_sbaMapTyp[i]);
            s.push_back(g->m_sbaMapPrm[i]);
        }
        return s;
    }

    // A fresh game in the same place as SetUp leaves it.
    void restart() {
        g.reset();
        std::filesystem::remove("savedata.bin");
        MC::m_sbaKey.fill(0);
        testclock::now = 1000;
        g = std::make_unique<MC>();
        g->m_onRepaint = [this] { repaints++; };
        g->m_onQuit = [this] { quits++; };
        InGame::SetUp();
    }
};

TEST_F(Mouse, EveryPixelOfACellAsDrawnHitsThatCellAtEverySizeAndZoom) {
    for (const ViewCase& v : kViews) {
        SCOPED_TRACE(std::to_string(v.width) + "x" + std::to_string(v.height) + " scale " +
                     std::to_string(v.scale));
        g->_wm_size(v.height, v.width);
        g->resizeScreen();
        g->m_swa[1] = static_cast<int16_t>(v.scale);
        g->renewBlockSize(0);
        g->m_swa[8] = -1;
        g->m_swa[9] = 2;
        const int B = g->m_iBlockSize;
        const int H = v.height;
        const int F = g->m_fontM->getHeight();
        // A station cell on screen row 2, column 1: its grey shows where the view drew it.
        const int row = 1, col = 3;
        g->setMapTyp(row, col, 5, 0);
        g->m_g.lock();
        g->m_tug.setFont(g->m_fontM);
        g->putMap(g->m_g);
        g->m_g.unlock(1);
        int grey = 0, hits = 0;
        for (int y = 0; y < H; y++) {
            for (int x = 0; x < v.width; x++) {
                int r = -1, c = -1;
                const bool hit = g->cellUnder(x, y, r, c) && r == row && c == col;
                if (hit) hits++;
                // The top strip is the date bar's, whatever the map drew under it.
                if (y >= F && g->m_g.getPixel(x, y) == packed(kStationGrey)) {
                    grey++;
                    EXPECT_TRUE(hit) << x << "," << y;
                }
            }
        }
        EXPECT_GT(grey, 0);
        if (H - 3 * B >= F) {
            EXPECT_EQ(hits, B * B);  // grid lines and fill together
        }
        g->setMapTyp(row, col, 2, 0);

        // Nothing is hit beyond the map's edge (bottom-left, map row -1), under the date bar,
        // or off the drawing area.
        int r = 0, c = 0;
        EXPECT_FALSE(g->cellUnder(B * 3, H - 1, r, c));
        EXPECT_FALSE(g->cellUnder(0, F - 1, r, c));
        EXPECT_FALSE(g->cellUnder(-1, H / 2, r, c));
        EXPECT_FALSE(g->cellUnder(v.width, H / 2, r, c));
    }
}

TEST_F(Mouse, TheCellUnderTheRestingPointerIsOutlinedUntilAKeyIsUsed) {
    const std::vector<int64_t> before = state();
    int x = 0, y = 0;
    cellCentre(23, 17, x, y);
    hover(x, y);
    EXPECT_EQ(state(), before);  // pointing alone changes nothing in the game
    const int B = g->m_iBlockSize;
    const int cx = (17 - g->m_swa[9]) * B;
    const int cy = g->getHeight() - (23 - g->m_swa[8] + 1) * B;
    auto outlined = [&] {
        paint();
        return g->m_g.getPixel(cx + B / 2, cy) == packed(0xFFFFFF) &&
               g->m_g.getPixel(cx, cy + B / 2) == packed(0xFFFFFF);
    };
    EXPECT_TRUE(outlined());
    // An arrow key puts the outline away; the pointer's next move brings it back.
    left(1);
    EXPECT_FALSE(outlined());
    hover(x + 1, y);
    EXPECT_TRUE(outlined());
}

// ---- Map clicks against the keys ----

TEST_F(Mouse, AClickOnTheMapLeavesTheStateTheArrowKeysAndSelectLeave) {
    // Cells near each screen edge: the keys scroll the view there, and so must the click.
    struct Case {
        const char* name;
        int dy, dx;  // from the cursor's cell (20, 20) on screen row 9, column 9
    };
    const Case cases[] = {{"inside the view", 3, -4},
                          {"bottom edge, the view scrolls down", -9, 0},
                          {"left edge, the view scrolls left", 0, -9},
                          {"top right", 5, 7},
                          {"the cursor's own cell", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A station under the target opens its timetable on select.
        g->setMapTyp(20 + c.dy, 20 + c.dx, 5, 0);
        for (int i = 0; i < c.dy; i++)
            up();
        for (int i = 0; i > c.dy; i--)
            down();
        for (int i = 0; i < c.dx; i++)
            right();
        for (int i = 0; i > c.dx; i--)
            left();
        select();
        const std::vector<int64_t> keys = state();
        EXPECT_EQ(g->m_bStationDia, 1);

        restart();
        g->setMapTyp(20 + c.dy, 20 + c.dx, 5, 0);
        clickCell(20 + c.dy, 20 + c.dx);
        EXPECT_EQ(state(), keys);
        restart();
    }
}

TEST_F(Mouse, LayingTrackByClicksMatchesTheKeysUpToTheCostAnswer) {
    // Keys: cancel opens the menu, select "線路", select "敷設", the anchor, five cells right,
    // select: the cost question; select answers it.
    cancel();
    select();
    select();
    select();
    right(5);
    select();
    ASSERT_EQ(g->m_iCmdNow, 102);
    const std::vector<int64_t> asked = state();
    select();
    ASSERT_EQ(g->getMapTyp(20, 25), 4);
    const std::vector<int64_t> built = state();

    restart();
    click(5, 5, PointerEvent::RIGHT);
    clickItem(g->m_iWndCmd, 0);
    clickItem(g->m_iWndCRail, 0);
    clickCell(20, 20);
    clickCell(20, 25);
    EXPECT_EQ(state(), asked);
    // A click beside the question does not answer it; a click on it says yes.
    paint();
    click(1, g->getHeight() - 1);
    EXPECT_EQ(state(), asked);
    paint();
    const int msg = g->m_iWndMsg;
    click(g->m_tuw.m_iaX[msg] + 4, g->m_tuw.m_iaY[msg] + 4);
    EXPECT_EQ(state(), built);
}

TEST_F(Mouse, RightClickAndWheelAreCancelAndTheZoomKeys) {
    const std::pair<const char*, float> cases[] = {
        {"wheel away zooms in", 1}, {"wheel back zooms out", -1}, {"right click", 0}};
    for (const auto& [name, scroll] : cases) {
        SCOPED_TRACE(name);
        if (scroll > 0) press(keycode::kZoomIn);
        if (scroll < 0) press(keycode::kZoomOut);
        if (scroll == 0) cancel();
        const std::vector<int64_t> keys = state();
        restart();
        if (scroll != 0) {
            wheel(scroll);
        } else {
            click(100, 100, PointerEvent::RIGHT);
        }
        EXPECT_EQ(state(), keys);
        restart();
    }
}

// ---- Menus and questions ----

TEST_F(Mouse, MenuItemsAreHitWhereTheyAreDrawnAtEverySize) {
    for (const ViewCase& v : kViews) {
        SCOPED_TRACE(std::to_string(v.width) + "x" + std::to_string(v.height));
        g->_wm_size(v.height, v.width);
        g->resizeScreen();
        cancel();  // the command menu
        paint();
        const int w = g->m_iWndCmd;
        const int n = g->m_tuw.getTextCount(w);
        for (int i = 0; i < n; i++) {
            int x = 0, y = 0;
            itemPoint(w, i, x, y);
            EXPECT_EQ(g->itemAt(w, x, y, true), i);
            // Hovering highlights the item as the cursor keys would.
            hover(x, y);
            EXPECT_EQ(g->m_tuw.cmdPos(w), i);
            for (int j = 0; j < n; j++)
                EXPECT_EQ(highlighted(w, j), j == i) << j;
        }
        EXPECT_EQ(g->itemAt(w, g->m_tuw.m_iaX[w] - 1, g->m_tuw.m_iaY[w] + 1, true), -1);
        // A click beside the menu puts it away as cancel does.
        click(v.width - 1, v.height - 1);
        EXPECT_EQ(g->m_bCmd, 0);
        EXPECT_EQ(g->m_iCursor, 1);
    }
}

TEST_F(Mouse, AClickOnAnAnswerChoosesItAndSelects) {
    // The purchase window: a click on "いいえ" closes it as left and select would.
    cancel();
    down(2);
    select();  // the train list
    select();  // an empty slot: the purchase window
    ASSERT_EQ(g->m_iCmdNow, 300);
    right();
    select();
    const std::vector<int64_t> keys = state();

    restart();
    cancel();
    down(2);
    select();
    select();
    paint();
    int x = 0, y = 0;
    itemPoint(g->m_iWndYesNo, 1, x, y);
    EXPECT_EQ(g->itemAt(g->m_iWndYesNo, x, y, false), 1);
    click(x, y);
    EXPECT_EQ(state(), keys);
}

}  // namespace
