// The mouse and the touchpad, a second way into every screen: each pointer action does what a
// key sequence does there, through the same routines, so rules, costs and questions stay the
// keys' own. Hit tests read the windows where the last paint put them.
#include <algorithm>

#include "device/Pointer.h"
#include "game/MainCanvas.h"
#include "screens/screens.h"
#include "screens/ui.h"

namespace {

// The box behind a timetable's command under the resting pointer.
constexpr int kLit = 0x555555;

// Presses a key for this frame alone, as a tap shorter than a frame reads: the next key scan
// lets it go.
void tap(int key) {
    MainCanvas::m_sbaKey[key] = 1;
}

// Moves window n's command cursor onto item k as the down key does, one item at a time.
void menuCursorTo(MainCanvas& g, int n, int k) {
    const int count = g.m_tuw.getTextCount(n);
    for (int i = 0; i < count && g.m_tuw.cmdPos(n) != k; i++)
        g.m_tuw.cmdDown(n);
    g.m_bRepaint = 1;
}

// Moves the yes/no selector's row to `row` (0 the answers, -1 and -2 the rows above), one row
// at a time as up and down do.
void yesNoRowTo(MainCanvas& g, int window, int row) {
    for (int i = 0; i < 2 && g.m_iYesNoY != row; i++)
        g.moveYesNoRow(window, g.m_iYesNoY > row);
}

// Chooses answer a (0 yes, 1 no) on the answer row as left and right do.
void answerTo(MainCanvas& g, int a) {
    if (g.m_iYesNoY != 0 || g.m_iYesNoPos == a) return;
    g.m_tuw.swapTextColor(g.m_iWndYesNo, g.m_iYesNoPos);
    g.m_iYesNoPos = a;
    g.m_tuw.swapTextColor(g.m_iWndYesNo, g.m_iYesNoPos);
    g.m_bRepaint = 1;
}

// Highlights train list row r as up and down do, within the rows on screen.
void trainRowTo(MainCanvas& g, int r) {
    if (r == g.m_iTrainC) return;
    g.m_tuw.swapTextColor(g.m_iWndTrainList, g.m_iTrainC);
    g.m_iTrainC = r;
    g.m_tuw.swapTextColor(g.m_iWndTrainList, g.m_iTrainC);
    g.m_bRepaint = 1;
}

// Walks the 2D cursor onto map cell (row, col) with the arrow keys' own steps, rows first: the
// view scrolls where the keys would scroll it. A step that moves nothing ends that direction.
void walkCursorTo(MainCanvas& g, int row, int col) {
    for (int i = 0; i < 2 * World::MAP; i++) {
        const int r = g.m_world.m_swa[SW_SCREEN_Y] + g.m_world.m_swa[SW_SCROLL_Y];
        if (r == row) break;
        g.stepCursor2D(r < row ? kUp : kDown);
        if (g.m_world.m_swa[SW_SCREEN_Y] + g.m_world.m_swa[SW_SCROLL_Y] == r) break;
    }
    for (int i = 0; i < 2 * World::MAP; i++) {
        const int c = g.m_world.m_swa[SW_SCREEN_X] + g.m_world.m_swa[SW_SCROLL_X];
        if (c == col) break;
        g.stepCursor2D(c < col ? kRight : kLeft);
        if (g.m_world.m_swa[SW_SCREEN_X] + g.m_world.m_swa[SW_SCROLL_X] == c) break;
    }
    g.m_world.m_swa[SW_CURSOR_Y] =
        static_cast<int16_t>(g.m_world.m_swa[SW_SCREEN_Y] + g.m_world.m_swa[SW_SCROLL_Y]);
    g.m_world.m_swa[SW_CURSOR_X] =
        static_cast<int16_t>(g.m_world.m_swa[SW_SCREEN_X] + g.m_world.m_swa[SW_SCROLL_X]);
}

// Walks the timetable's slot cursor onto half-hour `slot` with the arrow keys' single steps.
void walkSlotTo(MainCanvas& g, int slot) {
    for (int i = 0; i < 48 && g.m_iDiaPos != slot; i++)
        g.stepDia(g.m_iDiaPos < slot ? 1 : -1);
}

// Steps the timetable back out of any range or blocks as cancel does, short of closing it.
void dropSlotRange(MainCanvas& g) {
    while (g.stepBackDia()) {
    }
}

// Rounds a / b to the nearest whole number, halves away from zero (b > 0).
int roundDiv(int a, int b) {
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

}  // namespace

bool MainCanvas::cellUnder(int x, int y, int& row, int& col) const {
    const int B = m_iBlockSize;
    const int H = getHeight();
    const int F = m_fontM ? m_fontM->getHeight() : 0;
    // The top strip belongs to the date and time windows.
    if (B < 1 || x < 0 || x >= getWidth() || y < F || y >= H) return false;
    // Screen row sr covers pixel rows H - (sr + 1) * B to H - sr * B - 1.
    row = (H - 1 - y) / B + m_world.m_swa[SW_SCROLL_Y];
    col = x / B + m_world.m_swa[SW_SCROLL_X];
    return row >= 0 && row < World::MAP && col >= 0 && col < World::MAP;
}

// Window n's box where the last paint drew it; its place in the table when no paint has.
namespace {
bool windowBox(const UxWnd2& t, int n, int& y, int& x, int& h, int& w) {
    if (n < 0 || n >= UxWnd::MAX || t.m_iaC[n] == -2) return false;
    y = t.m_iaY[n];
    x = t.m_iaX[n];
    h = t.m_iaW[n];
    w = t.m_iaV[n];
    for (int i = t.m_iDrawn - 1; i >= 0; i--) {
        if (t.m_aDrawn[i].n != n) continue;
        y = t.m_aDrawn[i].y;
        x = t.m_aDrawn[i].x;
        h = t.m_aDrawn[i].h;
        w = t.m_aDrawn[i].w;
        break;
    }
    return true;
}
}  // namespace

bool MainCanvas::onWindow(int n, int x, int y) const {
    int wy = 0, wx = 0, wh = 0, ww = 0;
    if (!windowBox(m_tuw, n, wy, wx, wh, ww)) return false;
    return x >= wx && x < wx + ww && y >= wy && y < wy + wh;
}

int MainCanvas::slotAt(int x, int y) const {
    const int D = m_iDiaSize;
    if (D < 1 || m_iWndDia < 0) return -1;
    int x0 = 0, y0 = 0;
    diaStripOrigin(x0, y0);
    if (x < x0 || x >= x0 + D * 48 || y < y0 || y >= y0 + D * 3) return -1;
    return (x - x0) / D;
}

int MainCanvas::itemAt(int n, int x, int y, bool wholeRow) const {
    int wy = 0, wx = 0, wh = 0, ww = 0;
    if (!windowBox(m_tuw, n, wy, wx, wh, ww)) return -1;
    const int F = m_fontM ? m_fontM->getHeight() : 0;
    if (F < 1) return -1;
    const int count = m_tuw.getTextCount(n);
    for (int i = 0; i < count; i++) {
        const int item = m_tuw.getText(n, i);
        const int iy = wy + m_tuw.m_t.m_iaY[item];
        const int ix = wx + m_tuw.m_t.m_iaX[item];
        if (y < iy || y >= iy + F) continue;
        // An item's box is the text box the toolkit fills behind it: half a font height a byte.
        const int left = wholeRow ? wx : ix;
        const int right = wholeRow ? wx + ww : ix + F * m_tuw.m_t.m_sa[item].byteLength() / 2;
        if (x >= left && x < right) return i;
    }
    return -1;
}

namespace {

// Whether pixel (x, y) lies on the fund window, the money panel or the toolbar as the last paint
// drew them: the map under them is hidden, so a click there is on the panel and not on a cell.
bool onPanel(const MainCanvas& g, int x, int y) {
    const UxWnd2& t = g.m_tuw;
    for (int i = 0; i < t.m_iDrawn; i++) {
        const auto& d = t.m_aDrawn[i];
        if ((d.n == g.m_iWndFund || d.n == g.m_iWndMoney || d.n == g.m_iWndMoneyHistory ||
             d.n == g.m_iWndToolbar) &&
            x >= d.x && x < d.x + d.w && y >= d.y && y < d.y + d.h) {
            return true;
        }
    }
    return false;
}

// The map cell shown under pixel (x, y) of the 2D view, false where none shows.
bool mapCellAt(const MainCanvas& g, int x, int y, int& row, int& col) {
    return g.m_world.m_sba[SB_3D] == 0 && !onPanel(g, x, y) && g.cellUnder(x, y, row, col);
}

// Outlines the map cell under pixel (x, y) of the 2D view, repainting only when that cell
// changes.
void hoverAt(MainCanvas& g, int x, int y) {
    int row = 0, col = 0;
    const int cell = mapCellAt(g, x, y, row, col) ? row * World::MAP + col : -1;
    g.m_bHover = cell >= 0 ? 1 : 0;
    if (cell != g.m_iHoverCell) {
        g.m_iHoverCell = cell;
        g.m_iInfoRest = 0;
        g.m_bRepaint = 1;
    }
}

// The colour channel (1 red, 2 green, 3 blue) whose value stands nearest pixel column x, for a
// pixel on the purchase window's strip of colour values; 0 off the strip.
int channelAt(const MainCanvas& g, int x, int y) {
    const int w = g.m_iWndBuyTrain;
    const int k = g.itemAt(w, x, y, false);
    int wy = 0, wx = 0, wh = 0, ww = 0;
    if (k < BUY_STRIP || k > BUY_RED + 2 || !windowBox(g.m_tuw, w, wy, wx, wh, ww)) return 0;
    const int F = g.m_fontM ? g.m_fontM->getHeight() : 0;
    int best = 0, bestGap = 0;
    for (int c = 0; c < 3; c++) {
        const int item = g.m_tuw.getText(w, BUY_RED + c);
        const int centre =
            wx + g.m_tuw.m_t.m_iaX[item] + F * g.m_tuw.m_t.m_sa[item].byteLength() / 4;
        const int gap = x < centre ? centre - x : x - centre;
        if (best == 0 || gap < bestGap) {
            best = c + 1;
            bestGap = gap;
        }
    }
    return best;
}

// The purchase window's rows under the pointer; the selector is taken onto the row first, as up
// and down take it. On the model row a click on an arrow, or on a figure beside the model's
// own, steps the model that way as left and right do, and the wheel steps it too. On the colour
// row a click on a value chooses that channel as left and right would, and the wheel changes
// the channel under the pointer, or else the one chosen, as up and down do. Returns whether it
// pressed a key.
bool buyRowEvent(MainCanvas& g, const PointerEvent& e) {
    const int w = g.m_iWndBuyTrain;
    const int row = g.itemAt(w, e.x, e.y, true);
    const bool wheel = e.kind == PointerEvent::Wheel;
    if (e.kind == PointerEvent::Move) return false;
    if (row == BUY_SPEED_LABEL) {
        yesNoRowTo(g, w, -2);
        int step = wheel ? e.notches : 0;
        if (!wheel) {
            const int k = g.itemAt(w, e.x, e.y, false);
            if (k == BUY_LEFT || k == BUY_RIGHT || (k >= BUY_SPEED_FIRST && k < BUY_RIGHT))
                step = k - g.buyChosenFigure();
        }
        if (step == 0) return false;
        tap(step > 0 ? kRight : kLeft);
        return true;
    }
    if (row != BUY_COLOUR_LABEL) return false;
    const int c = channelAt(g, e.x, e.y);
    if (!wheel || c != 0 || g.m_iBuyTrainClr != 0) yesNoRowTo(g, w, -1);
    if (c != 0 && c != g.m_iBuyTrainClr) {
        g.m_iBuyTrainClr = c;
        g.m_bRepaint = 1;
    }
    if (!wheel || g.m_iBuyTrainClr == 0) return false;
    tap(e.notches > 0 ? kUp : kDown);
    return true;
}

}  // namespace

namespace {

// Whether the cursor is the far end of a plan: a track's end, or a land region's opposite corner.
bool planFollowsPointer(const MainCanvas& g) {
    return g.m_world.m_iFY != -1 &&
           (g.m_iCmdNow == CMD_LAY_TRACK_END || g.m_iCmdNow == CMD_BUY_LAND_END ||
            g.m_iCmdNow == CMD_SELL_LAND_END);
}

// The map under the pointer. A left or middle button held there drags the view once it moves;
// a left click (let go where it went down) walks the cursor to the cell and selects in 2D, and
// in 3D moves the cursor to the cell, or selects on the cursor's own cell. The wheel zooms, in
// 2D about the cell under the pointer. Returns whether it pressed a key.
bool mapEvent(MainCanvas& g, const PointerEvent& e) {
    PointerHold& h = g.m_hold;
    const bool flat = g.m_world.m_sba[SB_3D] == 0;
    switch (e.kind) {
        case PointerEvent::Move:
            if (h.button != 0 && h.target == PointerTarget::Map && h.moved(e.x, e.y)) {
                const int B = g.m_iBlockSize > 0 ? g.m_iBlockSize : 1;
                if (flat) {
                    // The map follows the pointer a whole cell at a time.
                    g.scrollView2D(h.a + roundDiv(e.y - h.y, B), h.b + roundDiv(h.x - e.x, B));
                } else {
                    // The ground under the pointer stays under it: the cursor point, which the
                    // view is centred on, moves against the pointer's way over the ground.
                    int r = 0, c = 0, fy0 = 0, fx0 = 0, fy = 0, fx = 0;
                    g.groundUnder(h.x, h.y, r, c, fy0, fx0);
                    g.groundUnder(e.x, e.y, r, c, fy, fx);
                    g.moveCursor3D(h.a - (fy - fy0), h.b - (fx - fx0));
                }
            }
            if (flat) hoverAt(g, e.x, e.y);
            // Once a plan's first end is chosen, its other end follows the pointer as it would
            // follow the arrow keys, and the plan with its cost is drawn as they would draw it.
            if (flat && h.button == 0 && planFollowsPointer(g)) {
                int row = 0, col = 0;
                if (mapCellAt(g, e.x, e.y, row, col)) {
                    walkCursorTo(g, row, col);
                    g.m_bRepaint = 1;
                }
            }
            return false;
        case PointerEvent::Wheel: {
            int row = 0, col = 0;
            const bool over = flat && g.cellUnder(e.x, e.y, row, col);
            g.zoomStep(e.notches > 0);
            if (over) {
                const int B = g.m_iBlockSize;
                g.scrollView2D(row - (g.getHeight() - 1 - e.y) / B, col - e.x / B);
                hoverAt(g, e.x, e.y);
            }
            return false;
        }
        case PointerEvent::Press:
            h = PointerHold();
            h.button = e.button;
            h.target = PointerTarget::Map;
            h.x = e.x;
            h.y = e.y;
            h.a = flat ? g.m_world.m_swa[SW_SCROLL_Y] : g.m_world.m_swa[SW_FINE_Y];
            h.b = flat ? g.m_world.m_swa[SW_SCROLL_X] : g.m_world.m_swa[SW_FINE_X];
            return false;
        case PointerEvent::Release:
            break;
    }
    const PointerHold was = h;
    h = PointerHold();
    if (was.button != PointerEvent::LEFT || was.target != PointerTarget::Map || was.dragging) {
        return false;
    }
    int row = 0, col = 0;
    if (flat) {
        if (!mapCellAt(g, was.x, was.y, row, col)) return false;
        walkCursorTo(g, row, col);
        tap(kSelect);
        return true;
    }
    int fy = 0, fx = 0;
    if (!g.groundUnder(was.x, was.y, row, col, fy, fx)) return false;
    if (row == g.m_world.m_swa[SW_CURSOR_Y] && col == g.m_world.m_swa[SW_CURSOR_X]) {
        tap(kSelect);
        return true;
    }
    g.moveCursor3D(row * 16 + 8, col * 16 + 8);
    return false;
}

// The half-hour of the strip at pixel column x, the nearer end's beyond the strip.
int slotAtColumn(const MainCanvas& g, int x) {
    int x0 = 0, y0 = 0;
    g.diaStripOrigin(x0, y0);
    const int D = g.m_iDiaSize > 0 ? g.m_iDiaSize : 1;
    return x < x0 ? 0 : std::min((x - x0) / D, 47);
}

// A timetable under the pointer, whose command window is `window`. Resting on a command lights
// it and a click chooses it, neither of which selects. A left press on the strip first steps
// back out of any range as cancel does, then walks the slot cursor there and selects; while
// the button is held the cursor follows the pointer along the strip, and letting go selects
// again: the keys' select, move, select, writing the chosen command over exactly the
// half-hours between. A station then steps back out of the blocks that select left, so the
// next stroke, or one right click, starts from nothing selected. The wheel walks the strip.
// Returns whether it acted as a key would.
bool timetableEvent(MainCanvas& g, int window, const PointerEvent& e) {
    PointerHold& h = g.m_hold;
    const bool stroke = h.button == PointerEvent::LEFT && h.target == PointerTarget::Timetable;
    const int r = g.m_tuw.cmdPos(window) + 1;
    switch (e.kind) {
        case PointerEvent::Move: {
            if (stroke) walkSlotTo(g, slotAtColumn(g, e.x));
            const int k = g.itemAt(window, e.x, e.y, true);
            if (k != g.m_iHoverCmd) {
                g.m_iHoverCmd = k;
                g.m_bRepaint = 1;
            }
            return false;
        }
        case PointerEvent::Wheel:
            tap(e.notches > 0 ? kRight : kLeft);
            return true;
        case PointerEvent::Press: {
            if (e.button != PointerEvent::LEFT) return false;
            const int slot = g.slotAt(e.x, e.y);
            if (slot < 0) {
                const int k = g.itemAt(window, e.x, e.y, true);
                if (k >= 0) menuCursorTo(g, window, k);
                return false;
            }
            h = PointerHold();
            h.button = e.button;
            h.target = PointerTarget::Timetable;
            h.x = e.x;
            h.y = e.y;
            dropSlotRange(g);
            walkSlotTo(g, slot);
            g.selectDia(r);
            return true;
        }
        case PointerEvent::Release:
            h = PointerHold();
            // A key that dropped the stroke's range or wrote it meanwhile has ended the stroke.
            if (!stroke || g.m_iDiaPF == -1 || g.m_iDiaPS != 1) return false;
            walkSlotTo(g, slotAtColumn(g, e.x));
            g.selectDia(r);
            dropSlotRange(g);
            return true;
    }
    return false;
}

// One pointer event on the screen as it stands. Returns whether it pressed a key, which ends
// the frame's share of events.
bool pointerEvent(MainCanvas& g, const PointerEvent& e) {
    // The right button is the cancel key everywhere, and lets go of what the left one held.
    if (e.kind == PointerEvent::Press && e.button == PointerEvent::RIGHT) {
        g.m_hold = PointerHold();
        tap(kCancel);
        return true;
    }
    // While the service is asked only cancel counts.
    if (g.exchangeBusy()) return false;
    // The toolbar takes the pointer before the map or the window under it.
    bool pressed = false;
    if (g.toolbarPointer(e, pressed)) return pressed;
    const PointerTarget t =
        MainCanvas::m_b2IME != 0 ? PointerTarget{} : screenRow(g.m_iState).pointer(g);
    if (t.kind == PointerTarget::Map) return mapEvent(g, e);
    if (t.kind == PointerTarget::Timetable) return timetableEvent(g, t.window, e);
    // Elsewhere a button acts as it goes down.
    if (e.kind == PointerEvent::Release) {
        g.m_hold = PointerHold();
        return false;
    }
    if (e.kind == PointerEvent::Press && e.button != PointerEvent::LEFT) return false;
    const bool click = e.kind == PointerEvent::Press;
    const bool wheel = e.kind == PointerEvent::Wheel;
    switch (t.kind) {
        case PointerTarget::Menu: {
            if (wheel) {
                // The wheel walks a menu's items.
                tap(e.notches > 0 ? kUp : kDown);
                return true;
            }
            const int k = g.itemAt(t.window, e.x, e.y, true);
            if (k >= 0 && k != g.m_tuw.cmdPos(t.window)) menuCursorTo(g, t.window, k);
            if (!click) return false;
            if (k >= 0) {
                tap(kSelect);
                return true;
            }
            // A click beside an open menu puts it away, as cancel does.
            if (!g.onWindow(t.window, e.x, e.y)) {
                tap(kCancel);
                return true;
            }
            return false;
        }
        case PointerTarget::YesNo: {
            // The purchase window's rows have clicks and a wheel of their own.
            if (t.bSub == 1 && g.itemAt(t.window, e.x, e.y, true) >= 0) return buyRowEvent(g, e);
            if (wheel) return false;
            const int a = g.itemAt(g.m_iWndYesNo, e.x, e.y, false);
            if (a >= 0 && a < 2) {
                if (click) yesNoRowTo(g, t.window, 0);
                answerTo(g, a);
                if (!click) return false;
                tap(kSelect);
                return true;
            }
            // The rows above the answers: a click takes the selector there; in the login form
            // it also selects the row, which opens its entry when "yes" is chosen.
            const int r = t.window != 0 ? g.itemAt(t.window, e.x, e.y, true) : -1;
            if (!click || r < 0 || r > 1) return false;
            yesNoRowTo(g, t.window, r - 2);
            if (t.bSub == 0 && g.m_iYesNoPos == 0) {
                tap(kSelect);
                return true;
            }
            return false;
        }
        case PointerTarget::Dismiss:
        case PointerTarget::Follow:
        case PointerTarget::Arrow:
            if (!click) {
                // Choosing a direction, the wheel turns the arrow as the arrow keys do.
                if (wheel && t.kind == PointerTarget::Arrow) {
                    tap(kRight);
                    return true;
                }
                return false;
            }
            tap(kSelect);
            return true;
        case PointerTarget::Cost: {
            // The question "... 決定？" takes a click on one of its answers, or on itself for
            // the answer chosen.
            const int a = g.itemAt(g.m_iWndYesNo, e.x, e.y, false);
            if (a >= 0 && a < 2) answerTo(g, a);
            if (!click || (a < 0 && !g.onWindow(t.window, e.x, e.y))) return false;
            tap(kSelect);
            return true;
        }
        case PointerTarget::Map:
        case PointerTarget::Timetable:
            break;
        case PointerTarget::TrainList: {
            if (wheel) {
                tap(e.notches > 0 ? kUp : kDown);
                return true;
            }
            const int r = g.itemAt(t.window, e.x, e.y, true);
            if (r >= 0) trainRowTo(g, r);
            if (!click || r < 0) return false;
            tap(kSelect);
            return true;
        }
        case PointerTarget::None:
            break;
    }
    return false;
}

}  // namespace

void MainCanvas::pointerFrame() {
    // A key pressed puts the pointer's outline away: the player has gone back to the keys.
    for (int i = 0; i < KEYS && (m_bHover != 0 || m_iHoverCmd != -1); i++) {
        if (m_sbaKey[i] == 1) {
            m_bHover = 0;
            m_iHoverCell = -1;
            m_iInfoRest = 0;
            m_iHoverCmd = -1;
            m_bRepaint = 1;
        }
    }
    PointerEvent e;
    while (m_pointer.take(e)) {
        if (pointerEvent(*this, e)) break;
    }
    // A window that closed under a still pointer leaves it over another cell than the one it
    // last moved onto: the outline and the information follow the cell it stands on now.
    if (m_bHover != 0 && m_b2IME == 0 &&
        screenRow(m_iState).pointer(*this).kind == PointerTarget::Map) {
        hoverAt(*this, m_pointer.x(), m_pointer.y());
    }
}

// A light frame on the cell under the pointer, where the cursor has its dark one.
void MainCanvas::putHover(Graphics& g) {
    int row = 0, col = 0;
    if (m_bHover == 0 || m_world.m_sba[SB_3D] != 0 ||
        !cellUnder(m_pointer.x(), m_pointer.y(), row, col)) {
        return;
    }
    const int B = m_iBlockSize;
    m_tug.setColor(kWhite);
    g.drawRect((col - m_world.m_swa[SW_SCROLL_X]) * B,
               getHeight() - (row - m_world.m_swa[SW_SCROLL_Y] + 1) * B, B, B);
}

// The timetable's command under the resting pointer, other than the one chosen, on a grey box:
// lit, where the chosen one shows its colours swapped.
void MainCanvas::putLitCommand(int window) {
    const int k = m_iHoverCmd;
    if (k < 0 || k == m_tuw.cmdPos(window) ||
        itemAt(window, m_pointer.x(), m_pointer.y(), true) != k) {
        return;
    }
    const int item = m_tuw.getText(window, k);
    const int bc = m_tuw.m_t.m_iaBC[item];
    m_tuw.m_t.setBC(item, kLit);
    m_tuw.m_t.put(item, m_tuw.m_iaY[window], m_tuw.m_iaX[window]);
    m_tuw.m_t.setBC(item, bc);
}
