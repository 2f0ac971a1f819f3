// The mouse and the touchpad: the pointer's events as the game queues them, pixels to map
// cells and to menu items at several window sizes and zooms, and each mouse action against
// the key sequence it stands for, compared by the game state both leave.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "device/Pointer.h"
#include "tests/frame_colours.h"
#include "tests/in_game.h"
#include "tools/gl/HeadlessGL.h"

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

class Mouse : public InGame {
protected:
    void click(int x, int y, int button = PointerEvent::LEFT) {
        g->m_pointer.button(button, true, x, y);
        g->m_pointer.button(button, false, x, y);
        tick(16);
        tick(16);
    }
    // Presses a button at (x, y), moves it through the points given and lets it go at the
    // last one, a frame for each.
    void drag(int button, int x, int y, const std::vector<std::pair<int, int>>& path) {
        g->m_pointer.button(button, true, x, y);
        tick(16);
        for (const auto& [px, py] : path) {
            g->m_pointer.move(px, py);
            tick(16);
            x = px;
            y = py;
        }
        g->m_pointer.button(button, false, x, y);
        tick(16);
        tick(16);
    }
    void wheel(float dy, int x = -1, int y = -1) {
        if (x >= 0) {
            g->m_pointer.move(x, y);
            tick(16);
        }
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
        x = (col - g->m_world.m_swa[SW_SCROLL_X]) * B + B / 2;
        y = g->getHeight() - (row - g->m_world.m_swa[SW_SCROLL_Y]) * B - B / 2 - 1;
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
        // The game time is left out: the clock runs on the free map cursor, and a key sequence
        // takes more frames than a click.
        std::vector<int64_t> s = slotsButTheClock();
        for (int v : {g->m_iState,      g->m_iCmdNow,     g->m_iCursor,     g->m_bCmd,
                      g->m_bCRail,      g->m_bCStation,   g->m_bCTochi,     g->m_bCFunc,
                      g->m_bTrain,      g->m_bTrainCmd,   g->m_bPointDia,   g->m_bStationDia,
                      g->m_world.m_iFY, g->m_world.m_iFX, g->m_world.m_iFT, g->m_iBlockSize,
                      g->m_iMsgWait,    g->m_bYesNo,      g->m_iYesNoPos,   g->m_bCTrain,
                      g->m_bBuyTrain,   g->m_iTrainNo,    g->m_iTrainC,     g->m_iArrow})
            s.push_back(v);
        for (int n = 0; n < World::TRAINS; n++) {
            for (int v : {g->m_world.TrainY[n], g->m_world.TrainX[n], g->m_world.TrainV[n],
                          g->m_world.TrainTyp[n]})
                s.push_back(v);
        }
        for (int w : {g->m_iWndCmd, g->m_iWndCRail})
            s.push_back(g->m_tuw.cmdPos(w));
        for (int i = 0; i < World::CELLS; i++) {
            s.push_back(g->m_world.m_sbaMapTyp[i]);
            s.push_back(g->m_world.m_sbaMapPrm[i]);
        }
        return s;
    }
};

TEST_F(Mouse, EveryPixelOfACellAsDrawnHitsThatCellAtEverySizeAndZoom) {
    for (const ViewCase& v : kViews) {
        SCOPED_TRACE(std::to_string(v.width) + "x" + std::to_string(v.height) + " scale " +
                     std::to_string(v.scale));
        g->_wm_size(v.height, v.width);
        g->resizeScreen();
        g->m_world.m_swa[SW_SCALE] = static_cast<int16_t>(v.scale);
        g->renewBlockSize(0);
        g->m_world.m_swa[SW_SCROLL_Y] = -1;
        g->m_world.m_swa[SW_SCROLL_X] = 2;
        const int B = g->m_iBlockSize;
        const int H = v.height;
        const int F = g->m_fontM->getHeight();
        // A station cell on screen row 2, column 1: its grey shows where the view drew it.
        const int row = 1, col = 3;
        g->m_world.setMapTyp(row, col, CELL_STATION, 0);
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
        g->m_world.setMapTyp(row, col, CELL_FIELD, 0);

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
    const int cx = (17 - g->m_world.m_swa[SW_SCROLL_X]) * B;
    const int cy = g->getHeight() - (23 - g->m_world.m_swa[SW_SCROLL_Y] + 1) * B;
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

TEST_F(Mouse, TheFundWindowAndTheMoneyPanelHideTheMapFromClicks) {
    // Each panel with the presses of its key that show it and that then put it away.
    const struct {
        const char* name;
        int key, shows, away;
    } panels[] = {{"the fund window", keycode::kFund, 1, 1},
                  {"the money panel", keycode::kMoney, 1, 6},
                  {"the month history", keycode::kMoney, 2, 5}};
    for (const auto& [name, key, shows, away] : panels) {
        SCOPED_TRACE(name);
        for (int i = 0; i < shows; i++)
            press(key);
        paint();
        const int w = key == keycode::kFund ? g->m_iWndFund : g->moneyWindow();
        const int x = g->m_tuw.m_iaX[w] + g->m_tuw.m_iaV[w] / 2;
        const int y = g->m_tuw.m_iaY[w] + g->m_tuw.m_iaW[w] / 2;
        ASSERT_TRUE(g->onWindow(w, x, y));
        // A station under the panel would open its timetable on a click that reached it.
        int row = -1, col = -1;
        ASSERT_TRUE(g->cellUnder(x, y, row, col));
        g->m_world.setMapTyp(row, col, CELL_STATION, 0);
        const std::vector<int64_t> before = state();
        hover(x, y);
        EXPECT_EQ(g->m_bHover, 0);
        click(x, y);
        EXPECT_EQ(state(), before);
        // With the panel put away the map takes the click.
        for (int i = 0; i < away; i++)
            press(key);
        paint();
        click(x, y);
        EXPECT_EQ(g->m_bStationDia, 1);
        restart();
    }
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
        g->m_world.setMapTyp(20 + c.dy, 20 + c.dx, CELL_STATION, 0);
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
        g->m_world.setMapTyp(20 + c.dy, 20 + c.dx, CELL_STATION, 0);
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
    ASSERT_EQ(g->m_iCmdNow, CMD_LAY_TRACK_ASK);
    const std::vector<int64_t> asked = state();
    select();
    ASSERT_EQ(g->m_world.getMapTyp(20, 25), 4);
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

TEST_F(Mouse, TheWheelZoomsAsTheKeysAndKeepsTheCellUnderThePointer) {
    struct Case {
        const char* name;
        int width, height, scale;
        float notch;
        int dRow, dCol;  // the pointed cell, from the cursor's (20, 20)
        bool stays;      // whether the pointed cell can stay where it is
    };
    const Case cases[] = {
        {"in, 480 x 480", 480, 480, 7, 1, 4, 5, true},
        {"out, 480 x 480", 480, 480, 7, -1, 3, -6, true},
        {"in, a wide window, far from the cursor", 1024, 480, 7, 1, 5, 14, true},
        {"out, a tall window, closely zoomed", 320, 640, 16, -1, -2, 2, true},
        {"in, the cursor's own cell", 640, 480, 12, 1, 0, 0, true},
        // At the map's south-west corner the view cannot go further than the keys take it.
        {"out at the map's corner", 480, 480, 7, -1, -1000, -1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g->_wm_size(c.height, c.width);
        g->resizeScreen();
        g->m_world.m_swa[SW_SCALE] = static_cast<int16_t>(c.scale);
        g->renewBlockSize(0);
        cursorAt(20, 20);
        press(c.notch > 0 ? keycode::kZoomIn : keycode::kZoomOut);
        const int scale = g->m_world.m_swa[SW_SCALE], B = g->m_iBlockSize;

        restart();
        g->_wm_size(c.height, c.width);
        g->resizeScreen();
        g->m_world.m_swa[SW_SCALE] = static_cast<int16_t>(c.scale);
        g->renewBlockSize(0);
        if (!c.stays) {
            // The view at the keys' south-west limit, the cursor on the map's corner cell.
            cursorAt(0, 0);
            for (int i = 0; i < 12; i++) {
                down();
                left();
            }
        } else {
            cursorAt(20, 20);
        }
        const int cursorRow = cursorY(), cursorCol = cursorX();
        const int bottom = g->m_world.m_swa[SW_SCROLL_Y], leftCol = g->m_world.m_swa[SW_SCROLL_X];
        int x = 0, y = 0;
        if (c.stays) {
            cellCentre(20 + c.dRow, 20 + c.dCol, x, y);
        } else {
            x = c.width - 2;
            y = g->m_fontM->getHeight() + 1;
        }
        int row = -1, col = -1;
        ASSERT_TRUE(g->cellUnder(x, y, row, col));
        wheel(c.notch, x, y);
        EXPECT_EQ(g->m_world.m_swa[SW_SCALE], scale);
        EXPECT_EQ(g->m_iBlockSize, B);
        int r = -1, k = -1;
        if (c.stays) {
            ASSERT_TRUE(g->cellUnder(x, y, r, k));
            EXPECT_EQ(r, row);
            EXPECT_EQ(k, col);
        } else {
            EXPECT_EQ(g->m_world.m_swa[SW_SCROLL_Y], bottom);
            EXPECT_EQ(g->m_world.m_swa[SW_SCROLL_X], leftCol);
        }
        // The cursor keeps its cell, on screen.
        EXPECT_EQ(cursorY(), cursorRow);
        EXPECT_EQ(cursorX(), cursorCol);
        EXPECT_GE(g->m_world.m_swa[SW_SCREEN_Y], 0);
        EXPECT_LE((g->m_world.m_swa[SW_SCREEN_Y] + 1) * B, c.height - g->m_fontM->getHeight());
        EXPECT_GE(g->m_world.m_swa[SW_SCREEN_X], 0);
        EXPECT_LE((g->m_world.m_swa[SW_SCREEN_X] + 1) * B, c.width);
        EXPECT_EQ(g->m_iCmdNow, CMD_NONE);
        restart();
    }
}

TEST_F(Mouse, DraggingTheMapMovesTheViewAndNeverSelects) {
    // A station under the press point would open its timetable on any select.
    g->m_world.setMapTyp(22, 22, CELL_STATION, 0);
    const int B = g->m_iBlockSize;
    int x = 0, y = 0;
    cellCentre(22, 22, x, y);
    struct Case {
        const char* name;
        int button;
        std::vector<std::pair<int, int>> path;  // pixels from the press point
        int rows, cols;                         // how far the view moves up and right
        bool selects;
    };
    const Case cases[] = {
        {"left, three cells right", PointerEvent::LEFT, {{B, 0}, {3 * B, 0}}, 0, -3, false},
        {"left, two cells down", PointerEvent::LEFT, {{0, 2 * B}}, 2, 0, false},
        {"middle, diagonal", PointerEvent::MIDDLE, {{-2 * B, -B}}, -1, 2, false},
        {"out and back", PointerEvent::LEFT, {{3 * B, 3 * B}, {0, 0}}, 0, 0, false},
        {"a wobble is still a click", PointerEvent::LEFT, {{3, -2}, {-2, 3}}, 0, 0, true},
        {"a middle click does nothing", PointerEvent::MIDDLE, {}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int bottom = g->m_world.m_swa[SW_SCROLL_Y], leftCol = g->m_world.m_swa[SW_SCROLL_X];
        std::vector<std::pair<int, int>> path;
        for (const auto& [dx, dy] : c.path)
            path.emplace_back(x + dx, y + dy);
        drag(c.button, x, y, path);
        EXPECT_EQ(g->m_world.m_swa[SW_SCROLL_Y], bottom + c.rows);
        EXPECT_EQ(g->m_world.m_swa[SW_SCROLL_X], leftCol + c.cols);
        EXPECT_EQ(g->m_bStationDia, c.selects ? 1 : 0);
        if (!c.selects) {
            // The cursor keeps its cell, and the click that would select never came.
            EXPECT_EQ(cursorY(), 20);
            EXPECT_EQ(cursorX(), 20);
        }
        restart();
        g->m_world.setMapTyp(22, 22, CELL_STATION, 0);
    }
}

TEST_F(Mouse, ADragStopsWhereTheArrowKeysStopTheView) {
    // The keys: as far west and south as the view goes.
    left(30);
    down(30);
    const int west = g->m_world.m_swa[SW_SCROLL_X], south = g->m_world.m_swa[SW_SCROLL_Y];
    restart();
    const int B = g->m_iBlockSize;
    drag(PointerEvent::LEFT, 10, 100, {{10 + 40 * B, 100 - 40 * B}});
    EXPECT_EQ(g->m_world.m_swa[SW_SCROLL_X], west);
    EXPECT_EQ(g->m_world.m_swa[SW_SCROLL_Y], south);
    // The cursor cell went off the screen's right edge and the top: the cursor comes along
    // inside the part of the screen the keys keep it in, on a cell of the map.
    int x = 0, y = 0;
    cellCentre(cursorY(), cursorX(), x, y);
    int r = -1, c = -1;
    EXPECT_TRUE(g->cellUnder(x, y, r, c));
    EXPECT_EQ(r, cursorY());
    EXPECT_EQ(c, cursorX());
    EXPECT_LT(cursorY(), 20);
    EXPECT_LT(cursorX(), 20);
    // The keys go on from there as usual.
    const int before = cursorX();
    right();
    EXPECT_EQ(cursorX(), before + 1);
}

// ---- The 3D view ----

// The 3D view, the cursor point on the middle of cell (20, 20).
class Mouse3D : public Mouse {
protected:
    void SetUp() override {
        Mouse::SetUp();
        if (HasFatalFailure()) return;
        enter3D();
    }
    void enter3D() {
        g->m_gl.m_bContext = true;
        press(keycode::kView);
        ASSERT_EQ(g->m_world.m_sba[SB_3D], 1);
    }
    void restart3D() {
        restart();
        enter3D();
    }
    // Where the view shows the ground point (fy, fx), found by picking: the pixel whose ground
    // lies nearest to it.
    bool pixelOf(int fy, int fx, int& x, int& y) const {
        int best = 1 << 30;
        for (int py = 0; py < g->getHeight(); py += 2) {
            for (int px = 0; px < g->getWidth(); px += 2) {
                int r = 0, c = 0, gy = 0, gx = 0;
                if (!g->groundUnder(px, py, r, c, gy, gx)) continue;
                const int d = (gy - fy) * (gy - fy) + (gx - fx) * (gx - fx);
                if (d < best) {
                    best = d;
                    x = px;
                    y = py;
                }
            }
        }
        return best < 16;
    }
};

TEST_F(Mouse3D, EveryPixelOfACellAsRenderedPicksThatCellAtEverySizeAndZoom) {
    HeadlessGL gl;
    constexpr int kOwnLand = 0xDDCC66, kField = 0x66EE33, kForest = 0x449955;
    struct Case {
        int width, height, scale;
    };
    const Case cases[] = {
        {480, 480, 7}, {640, 480, 3}, {480, 640, 12}, {800, 600, 24}, {320, 240, 7}};
    // Two marked cells near the cursor's (20, 20), the cursor itself hidden.
    const int marks[2][3] = {{21, 19, 0}, {18, 21, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " scale " +
                     std::to_string(c.scale));
        // Each size has a context of its own; the glyphs' lists go with the old one.
        if (gl.isOpen()) g->m_gl.releaseLists();
        gl.close();
        if (!gl.open(c.width, c.height)) GTEST_SKIP() << "no headless OpenGL: " << gl.error();
        g->_wm_size(c.height, c.width);
        g->resizeScreen();
        g->m_world.m_swa[SW_SCALE] = static_cast<int16_t>(c.scale);
        for (const auto& m : marks)
            g->m_world.setMapTyp(m[0], m[1], m[2]);
        g->m_bTrainLock = 1;
        g->m_iMsgWait = 0;
        g->m_world.m_la[LA_CLOCK] = World::GAME_START + 10 * 86400000LL + 12 * 3600000LL;
        g->paint(g->m_gl);
        g->m_bTrainLock = 0;
        // The cell picked at a pixel: row * 64 + column, -1 off the map.
        auto pick = [&](int x, int y) {
            int row = -1, col = -1, fy = 0, fx = 0;
            return g->groundUnder(x, y, row, col, fy, fx) ? row * World::MAP + col : -1;
        };
        const int marked[2] = {marks[0][0] * World::MAP + marks[0][1],
                               marks[1][0] * World::MAP + marks[1][1]};
        // Whether a cell picked fits the colour shown: the marked cell of that colour, or for
        // a field any cell of the map but the marked ones.
        auto fits = [&](int cell, int rgb) {
            if (rgb == kOwnLand) return cell == marked[0];
            if (rgb == kForest) return cell == marked[1];
            return cell >= 0 && cell != marked[0] && cell != marked[1];
        };
        int seen[2] = {0, 0}, wrong = 0;
        for (int y = 0; y < c.height; y++) {
            for (int x = 0; x < c.width; x++) {
                const int rgb = gl.rgbAt(x, y);
                if (rgb != kOwnLand && rgb != kForest && rgb != kField) continue;
                if (rgb == kOwnLand) seen[0]++;
                if (rgb == kForest) seen[1]++;
                // A pixel on the line between two cells may fall either way as the renderer
                // rounds: one of its neighbours then picks the cell its colour shows.
                bool right = fits(pick(x, y), rgb);
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                    right = right || fits(pick(x + dx, y + dy), rgb);
                if (!right) wrong++;
            }
        }
        EXPECT_GT(seen[0], 0);
        EXPECT_GT(seen[1], 0);
        EXPECT_EQ(wrong, 0);
        for (const auto& m : marks)
            g->m_world.setMapTyp(m[0], m[1], CELL_FIELD);
    }
    g->m_gl.releaseLists();
}

TEST_F(Mouse3D, AClickMovesTheCursorAndAClickOnItSelectsAsTheKey) {
    int x = 0, y = 0;
    // A click on another cell takes the cursor point to its middle; the view stays 3D.
    ASSERT_TRUE(pixelOf(23 * 16 + 8, 18 * 16 + 8, x, y));
    click(x, y);
    EXPECT_EQ(g->m_world.m_sba[SB_3D], 1);
    EXPECT_EQ(cursorY(), 23);
    EXPECT_EQ(cursorX(), 18);
    EXPECT_EQ(g->m_world.m_swa[SW_FINE_Y], 23 * 16 + 8);
    EXPECT_EQ(g->m_world.m_swa[SW_FINE_X], 18 * 16 + 8);
    // The view is now centred there: the cursor cell lies under the middle of the window.
    int r = 0, c = 0, fy = 0, fx = 0;
    ASSERT_TRUE(g->groundUnder(g->getWidth() / 2, g->getHeight() / 2, r, c, fy, fx));
    EXPECT_EQ(r, 23);
    EXPECT_EQ(c, 18);
    // The sea beyond the map's edge takes no click.
    g->moveCursor3D(8, 8);
    const std::vector<int64_t> corner = state();
    click(0, g->getHeight() - 1);
    EXPECT_EQ(state(), corner);

    // A click on the cursor's cell is the select key.
    restart3D();
    select();
    const std::vector<int64_t> keys = state();
    restart3D();
    ASSERT_TRUE(pixelOf(20 * 16 + 12, 20 * 16 + 3, x, y));
    click(x, y);
    EXPECT_EQ(state(), keys);
}

TEST_F(Mouse3D, WheelRightClickAndDragAreTheViewsOwnKeys) {
    const std::pair<const char*, int> cases[] = {{"wheel away zooms in", keycode::kZoomIn},
                                                 {"wheel back zooms out", keycode::kZoomOut},
                                                 {"right click", keycode::kCancel}};
    for (const auto& [name, key] : cases) {
        SCOPED_TRACE(name);
        press(key);
        const std::vector<int64_t> keys = state();
        restart3D();
        if (key == keycode::kCancel) {
            click(100, 100, PointerEvent::RIGHT);
        } else {
            wheel(key == keycode::kZoomIn ? 1.0f : -1.0f, 100, 100);
        }
        EXPECT_EQ(state(), keys);
        restart3D();
    }
    // A drag carries the ground under the pointer along with it.
    int x = 0, y = 0;
    ASSERT_TRUE(pixelOf(21 * 16, 19 * 16, x, y));
    int r = 0, c = 0, fy = 0, fx = 0;
    ASSERT_TRUE(g->groundUnder(x, y, r, c, fy, fx));
    drag(PointerEvent::LEFT, x, y, {{x + 30, y + 10}, {x + 90, y + 40}});
    int r2 = 0, c2 = 0, fy2 = 0, fx2 = 0;
    ASSERT_TRUE(g->groundUnder(x + 90, y + 40, r2, c2, fy2, fx2));
    EXPECT_NEAR(fy2, fy, 2);
    EXPECT_NEAR(fx2, fx, 2);
    EXPECT_EQ(g->m_world.m_sba[SB_3D], 1);
    EXPECT_EQ(g->m_iCmdNow, CMD_NONE);
}

// ---- Timetables ----

// A station at (20, 20), every half-hour of its day a ten-minute stop, its timetable open with
// the slot cursor on midnight; and a junction at (30, 30).
class MouseTimetable : public Mouse {
protected:
    void SetUp() override {
        Mouse::SetUp();
        if (HasFatalFailure()) return;
        world();
    }
    void world() { timetableWorld(g->m_world); }
    void openStation() {
        cursorAt(20, 20);
        select();
        ASSERT_EQ(g->m_bStationDia, 1);
        paint();
    }
    void openJunction() {
        cursorAt(30, 30);
        select();
        ASSERT_EQ(g->m_bPointDia, 1);
        paint();
    }
    // The middle of half-hour s on the strip as drawn.
    void slotPoint(int s, int& x, int& y) const {
        int x0 = 0, y0 = 0;
        g->diaStripOrigin(x0, y0);
        x = x0 + s * g->m_iDiaSize + g->m_iDiaSize / 2;
        y = y0 + g->m_iDiaSize * 3 / 2;
    }
    // A click on half-hour `from`, or a drag from it to half-hour `to` (beyond 47: past the
    // strip's right end) through the half-hours between.
    void stroke(int from, int to) {
        int x = 0, y = 0, tx = 0, ty = 0;
        slotPoint(from, x, y);
        slotPoint(to, tx, ty);
        if (from == to) {
            click(x, y);
        } else {
            drag(PointerEvent::LEFT, x, y, {{(x + tx) / 2, y}, {tx, ty}});
        }
    }
    std::vector<int64_t> editor() const {
        std::vector<int64_t> s(g->m_world.StationDD.begin() + 48,
                               g->m_world.StationDD.begin() + 96);
        s.insert(s.end(), g->m_world.PointDD.begin() + 12, g->m_world.PointDD.begin() + 18);
        for (int v : {g->m_iDiaPos, g->m_iDiaPF, g->m_iDiaPS, g->m_bStationDia, g->m_bPointDia,
                      g->m_tuw.cmdPos(g->m_iWndStationCmd), g->m_tuw.cmdPos(g->m_iWndPointCmd),
                      static_cast<int>(g->m_world.m_sba[SB_HOLD])})
            s.push_back(v);
        return s;
    }
    // The top-left pixel of command k's box, where the glyphs leave its background showing.
    uint32_t commandBox(int w, int k) {
        paint();
        const int item = g->m_tuw.getText(w, k);
        return g->m_g.getPixel(g->m_tuw.m_iaX[w] + g->m_tuw.m_t.m_iaX[item],
                               g->m_tuw.m_iaY[w] + g->m_tuw.m_t.m_iaY[item]);
    }
};

TEST_F(MouseTimetable, StrokesOnTheStripWriteWhatTheKeysWrite) {
    struct Case {
        const char* name;
        bool junction;
        int command;          // the editor's command item, chosen by a click
        const char* prelude;  // keys played before the mouse, on both sides
        std::vector<std::pair<int, int>> strokes;
        const char* keys;  // what the strokes stand for
    };
    const Case cases[] = {
        {"a click writes its one half-hour", false, 0, "", {{10, 10}}, "R10 S S C"},
        {"a drag writes the half-hours under it", false, 1, "", {{10, 13}}, "R10 S R3 S C2"},
        {"a drag to the left", false, 0, "", {{13, 10}}, "R13 S L3 S C2"},
        {"a second stroke writes only its own half-hours",
         false,
         0,
         "",
         {{4, 6}, {15, 15}},
         "R4 S R2 S C2 R8 S S C"},
        {"a stroke leaves the keys' blocks first",
         false,
         0,
         "R30 S R1 S",
         {{2, 3}},
         "C2 L30 S R1 S C2"},
        {"a stroke drops the keys' range first",
         false,
         1,
         "R30 S R5",
         {{40, 41}},
         "C R10 S R1 S C2"},
        {"pass writes no departures", false, 3, "", {{20, 25}}, "R20 S R5 S C2"},
        {"beyond the strip's end", false, 1, "", {{44, 50}}, "R44 S R3 S C2"},
        {"a junction's click", true, 1, "", {{5, 5}}, "R5 S S"},
        {"a junction's drag to the left", true, 1, "", {{20, 12}}, "R20 S L8 S"},
        // The keys drop a junction's range only by closing it and opening it again.
        {"a stroke drops a junction's range", true, 1, "R7 S", {{9, 9}}, "C S R2 S S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int w = c.junction ? g->m_iWndPointCmd : g->m_iWndStationCmd;
        const int count = g->m_tuw.getTextCount(w);
        c.junction ? openJunction() : openStation();
        down(c.command);
        keys(c.prelude);
        keys(c.keys);
        const std::vector<int64_t> byKeys = editor();

        restart();
        world();
        c.junction ? openJunction() : openStation();
        int x = 0, y = 0;
        itemPoint(w, c.command, x, y);
        click(x, y);
        // On its way to the strip the pointer passes over the commands below the chosen one.
        for (int k = c.command + 1; k < count; k++) {
            itemPoint(w, k, x, y);
            hover(x, y);
        }
        keys(c.prelude);
        for (const auto& [from, to] : c.strokes) {
            paint();
            stroke(from, to);
        }
        EXPECT_EQ(editor(), byKeys);
        restart();
        world();
    }
}

TEST_F(MouseTimetable, TheCommandUnderThePointerLightsAndOnlyAClickChoosesIt) {
    constexpr int kLit = 0x555555, kBlack = 0x000000, kCyan = 0x00FFFF;
    openStation();
    const int w = g->m_iWndStationCmd;
    const std::vector<int64_t> before = editor();
    int x = 0, y = 0;
    itemPoint(w, 3, x, y);
    hover(x, y);
    EXPECT_EQ(editor(), before);  // pointing chooses nothing
    EXPECT_EQ(commandBox(w, 3), packed(kLit));
    EXPECT_EQ(commandBox(w, 2), packed(kBlack));
    EXPECT_EQ(commandBox(w, 0), packed(kCyan));  // the chosen one keeps its look
    // A key puts the light away.
    down();
    EXPECT_EQ(commandBox(w, 3), packed(kBlack));
    up();

    // A click chooses the command as up and down would, and starts no range.
    itemPoint(w, 2, x, y);
    click(x, y);
    const std::vector<int64_t> clicked = editor();
    restart();
    world();
    openStation();
    down(2);
    EXPECT_EQ(editor(), clicked);
    EXPECT_EQ(g->m_iDiaPF, -1);
}

TEST_F(MouseTimetable, OneRightClickGoesBackOneStepAsOneCancel) {
    struct Case {
        const char* name;
        bool timetable;  // the station's timetable open (the junction's with `junction`)
        bool junction;
        const char* keys;  // from the free map cursor, or from the open timetable
        int stroke;        // a click on this half-hour after the keys; -1 for none
    };
    const Case cases[] = {
        {"the command menu", false, false, "C", -1},
        {"a sub-menu", false, false, "C S", -1},
        {"a cursor command", false, false, "C S S", -1},
        {"the train list", false, false, "C D2 S", -1},
        {"the train list's sub-menu", false, false, "C D2 S S S S", -1},
        {"a station's timetable", true, false, "", -1},
        {"a station's range", true, false, "S R2", -1},
        {"a station's blocks", true, false, "S R2 S", -1},
        {"a station's timetable after a click", true, false, "", 10},
        {"a junction's range", true, true, "S R2", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto setUp = [&] {
            if (c.timetable) c.junction ? openJunction() : openStation();
            keys(c.keys);
            if (c.stroke >= 0) {
                paint();
                stroke(c.stroke, c.stroke);
            }
        };
        setUp();
        cancel();
        const std::vector<int64_t> byKey = state(), timetable = editor();

        restart();
        world();
        setUp();
        click(g->getWidth() / 2, g->getHeight() / 2, PointerEvent::RIGHT);
        EXPECT_EQ(state(), byKey);
        EXPECT_EQ(editor(), timetable);
        restart();
        world();
    }
    // A click on the strip leaves nothing selected: one right click then closes the timetable.
    openStation();
    stroke(10, 10);
    click(g->getWidth() / 2, g->getHeight() / 2, PointerEvent::RIGHT);
    EXPECT_EQ(g->m_bStationDia, 0);
    EXPECT_EQ(clockHold(), 0);
}

TEST_F(MouseTimetable, SlotsAreHitWhereTheStripDrawsThemAtEverySize) {
    constexpr int kCyan = 0x00FFFF, kMagenta = 0xFF00FF;
    for (const ViewCase& v : kViews) {
        SCOPED_TRACE(std::to_string(v.width) + "x" + std::to_string(v.height));
        g->_wm_size(v.height, v.width);
        g->resizeScreen();
        // Stops and turn-backs in turn, without marks: every slot's colour differs from its
        // neighbours'.
        for (int s = 0; s < 48; s++)
            g->m_world.StationDD[48 + s] = static_cast<int8_t>(s % 2);
        openStation();
        int cyan = 0, magenta = 0;
        for (int y = 0; y < v.height; y++) {
            for (int x = 0; x < v.width; x++) {
                // The commands' labels share the strip's colours: only the chart counts.
                if (!g->onWindow(g->m_iWndDia, x, y)) continue;
                const uint32_t p = g->m_g.getPixel(x, y);
                const int s = g->slotAt(x, y);
                if (p == packed(kCyan)) {
                    cyan++;
                    EXPECT_TRUE(s >= 0 && s % 2 == 0) << x << "," << y << ": " << s;
                } else if (p == packed(kMagenta)) {
                    magenta++;
                    EXPECT_TRUE(s >= 0 && s % 2 == 1) << x << "," << y << ": " << s;
                }
            }
        }
        EXPECT_GT(cyan, 0);
        EXPECT_GT(magenta, 0);
        cancel();
        ASSERT_EQ(g->m_bStationDia, 0);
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

TEST_F(Mouse, EveryCostQuestionTakesItsAnswersByClickAsByTheKeys) {
    struct Question {
        const char* name;
        int code;
        int menu, item;  // the command menu's item, then the sub-menu's
        int stretch;     // cells right from the plan's first point to its second; -1 for none
        void (*world)(MC&);
    };
    const Question questions[] = {
        {"laying track", 102, 0, 0, 3, nullptr},
        {"removing track", 111, 0, 1, -1,
         [](MC& g) { g.m_world.setMapTyp(20, 20, CELL_TRACK, 0x11); }},
        {"building a station", 201, 1, 0, -1, nullptr},
        {"removing a station", 211, 1, 1, -1,
         [](MC& g) {
             g.m_world.setMapTyp(20, 20, CELL_STATION, 1);
             g.m_world.StationY[1] = 20;
             g.m_world.StationX[1] = 20;
         }},
        {"buying land", 52, 3, 0, 2, nullptr},
        {"selling land", 62, 3, 1, 2,
         [](MC& g) {
             for (int x = 20; x <= 22; x++)
                 g.m_world.setMapTyp(20, x, CELL_OWN);
         }},
    };
    // The keys ask the question on the cursor's cell (20, 20).
    auto ask = [this](const Question& q) {
        if (q.world) q.world(*g);
        cancel();
        down(q.menu);
        select();
        down(q.item);
        select();
        if (q.stretch >= 0) {
            select();
            right(q.stretch);
        }
        select();
        ASSERT_EQ(g->m_iCmdNow, q.code);
    };
    enum Answer { YES, NO, RIGHT_BUTTON };
    for (const Question& q : questions) {
        for (const Answer a : {YES, NO, RIGHT_BUTTON}) {
            SCOPED_TRACE(std::string(q.name) + (a == YES ? ", yes" : a == NO ? ", no" : ", right"));
            ask(q);
            const std::vector<int64_t> asked = state();
            const int cell = g->m_world.getMapTyp(20, 20);
            if (a == YES) select();
            if (a == NO) {
                right();
                select();
            }
            if (a == RIGHT_BUTTON) cancel();
            const std::vector<int64_t> keys = state();
            EXPECT_NE(keys, asked);
            // Only "はい" builds, removes, buys or sells.
            EXPECT_EQ(g->m_world.getMapTyp(20, 20) != cell, a == YES);

            restart();
            ask(q);
            if (a == RIGHT_BUTTON) {
                click(g->getWidth() / 2, g->getHeight() / 2, PointerEvent::RIGHT);
            } else {
                clickItem(g->m_iWndYesNo, a == YES ? 0 : 1);
            }
            EXPECT_EQ(state(), keys);
            restart();
        }
    }
}

TEST_F(Mouse, BuyingPlacingAndTurningATrainByClicksMatchesTheKeys) {
    // A track from east to west on the row below the cursor.
    auto lay = [this] { track(19, 15, 2, 10, 0x44); };
    lay();
    cancel();
    down(2);
    select();  // the train list
    select();  // its first slot, empty: the purchase window
    select();  // "はい"
    ASSERT_EQ(g->m_world.TrainY[0], -1);
    select();  // the train just bought: its menu
    select();  // "配置": a cell for it
    down();
    select();  // the track's cell: its direction
    ASSERT_EQ(g->m_iCmdNow, CMD_TURN_TRAIN);
    right();
    select();
    ASSERT_EQ(g->m_world.TrainY[0], 19);
    const std::vector<int64_t> keys = state();

    restart();
    lay();
    click(5, 5, PointerEvent::RIGHT);
    clickItem(g->m_iWndCmd, 2);
    clickItem(g->m_iWndTrainList, 0);
    clickItem(g->m_iWndYesNo, 0);
    clickItem(g->m_iWndTrainList, 0);
    clickItem(g->m_iWndCTrain, 0);
    clickCell(19, 20);
    ASSERT_EQ(g->m_iCmdNow, CMD_TURN_TRAIN);
    // The wheel turns the arrow as an arrow key does; a click anywhere sets it.
    wheel(1);
    click(g->getWidth() / 2, g->getHeight() / 2);
    EXPECT_EQ(state(), keys);
}

// The purchase window by the mouse alone: the model stepped by its arrows, by a figure beside
// its own and by the wheel, a colour channel chosen by a click on its value and changed by the
// wheel over that value and elsewhere on the row, then "はい": the same train in the same colour
// as the keys buy, and the same save, at the smallest square and at a wide screen.
TEST_F(Mouse, ATrainChosenAndBoughtByTheMouseSavesAsTheKeysDo) {
    auto save = [this] {
        EXPECT_EQ(g->saveGame(1, 0), 1);
        std::ifstream in("savedata.bin", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // A pixel well inside item i of the purchase window as a paint draws it now.
    auto buyPoint = [this](int i, int& x, int& y) {
        paint();
        itemPoint(g->m_iWndBuyTrain, i, x, y);
    };
    for (const auto& [w, h] : {std::pair{480, 480}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        width = w;
        height = h;
        restart();
        cancel();
        down(2);
        select();  // the train list
        select();  // its first slot, empty: the purchase window
        up(2);     // the model row
        right(3);
        down();    // the colour row
        right(2);  // green
        down(3);
        left();  // red
        down();
        select();  // "はい"
        ASSERT_EQ(g->m_world.TrainTyp[0], 3);
        ASSERT_EQ(g->m_world.TrainClr[0], 0xDCFCDD);
        const std::vector<int64_t> keys = state();
        const std::string keysSave = save();

        restart();
        click(5, 5, PointerEvent::RIGHT);
        clickItem(g->m_iWndCmd, 2);
        clickItem(g->m_iWndTrainList, 0);
        ASSERT_EQ(g->m_iCmdNow, CMD_BUY_TRAIN);
        int x = 0, y = 0;
        clickItem(g->m_iWndBuyTrain, 7);  // "→": model 1
        clickItem(g->m_iWndBuyTrain, 3);  // "←": model 0
        clickItem(g->m_iWndBuyTrain, 6);  // " 5", two beyond the model's own: one step, model 1
        EXPECT_EQ(g->m_iBuyTrain, 1);
        clickItem(g->m_iWndBuyTrain, 6);  // the figure above the model's own: model 2
        buyPoint(0, x, y);                // the wheel away over the model row: model 3
        wheel(1, x, y);
        EXPECT_EQ(g->m_iBuyTrain, 3);
        clickItem(g->m_iWndBuyTrain, 10);  // green
        EXPECT_EQ(g->m_iYesNoY, -1);
        EXPECT_EQ(g->m_iBuyTrainClr, 2);
        buyPoint(10, x, y);
        for (int i = 0; i < 3; i++)
            wheel(-1, x, y);
        clickItem(g->m_iWndBuyTrain, 9);  // red
        buyPoint(1, x, y);                // the wheel over the row's label changes the red
        wheel(-1, x, y);
        clickItem(g->m_iWndYesNo, 0);
        EXPECT_EQ(state(), keys);
        EXPECT_EQ(save(), keysSave);
    }
}

TEST_F(Mouse, AClickOnAnAnswerChoosesItAndSelects) {
    // The purchase window: a click on "いいえ" closes it as left and select would.
    cancel();
    down(2);
    select();  // the train list
    select();  // an empty slot: the purchase window
    ASSERT_EQ(g->m_iCmdNow, CMD_BUY_TRAIN);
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

namespace {

// Once the track's start is clicked, the pointer resting on a cell is where the arrow keys
// would have walked the cursor: the plan is drawn there with its cost under the coordinates,
// and nothing is selected until the click.
TEST_F(Mouse, APlanFollowsThePointerWithItsCostAsItFollowsTheKeys) {
    cancel();
    select();
    select();
    select();
    right(5);
    up(2);
    paint();
    ASSERT_EQ(g->m_iCmdNow, CMD_LAY_TRACK_END);
    const std::vector<int64_t> byKeys = state();
    const int64_t cost = g->m_world.m_sqwCost;
    ASSERT_GT(cost, 0);
    const std::string shown = bytes(g->planCostText());

    restart();
    click(5, 5, PointerEvent::RIGHT);
    clickItem(g->m_iWndCmd, 0);
    clickItem(g->m_iWndCRail, 0);
    clickCell(20, 20);
    int x = 0, y = 0;
    cellCentre(22, 25, x, y);
    hover(x, y);
    paint();
    EXPECT_EQ(g->m_iCmdNow, CMD_LAY_TRACK_END);
    EXPECT_EQ(state(), byKeys);
    EXPECT_EQ(g->m_world.m_sqwCost, cost);
    EXPECT_EQ(bytes(g->planCostText()), shown);
    EXPECT_NE(shown.find(bytes(MC::LongToFundString(cost, 0))), std::string::npos);
    // The coordinate window grows a line for the cost and keeps it on the screen.
    const int w = g->m_iWndCoordinate;
    EXPECT_GE(g->m_tuw.m_iaX[w], 0);
    EXPECT_LE(g->m_tuw.m_iaX[w] + g->m_tuw.m_iaV[w], g->getWidth());
}

// A cost question stands where it covers none of the cells it asks about when the screen has
// such a place: a track laid across the middle of the screen, at several sizes.
TEST_F(Mouse, TheCostQuestionLeavesThePlanInSight) {
    for (auto [w, h] : {std::pair{480, 480}, {640, 480}, {1024, 768}}) {
        SCOPED_TRACE(w);
        restart();
        g->_wm_size(h, w);
        g->resizeScreen();
        cancel();
        select();
        select();
        // The cursor to the screen's middle row, then a run along it.
        const int B = g->m_iBlockSize;
        const int middle = h / 2 / B;
        while (g->m_world.m_swa[SW_SCREEN_Y] < middle)
            up(1);
        while (g->m_world.m_swa[SW_SCREEN_Y] > middle)
            down(1);
        select();
        right(4);
        select();
        ASSERT_EQ(g->m_iCmdNow, CMD_LAY_TRACK_ASK);
        paint();
        const int top = h - (g->m_world.m_swa[SW_SCREEN_Y] + 1) * B;
        for (int n : {g->m_iWndMsg, g->m_iWndYesNo}) {
            const int y0 = g->m_tuw.m_iaY[n];
            const int y1 = y0 + g->m_tuw.m_iaW[n];
            EXPECT_TRUE(y1 <= top || y0 >= top + B)
                << n << ": " << y0 << ".." << y1 << " covers the plan's row " << top;
        }
    }
}

}  // namespace
