// The top-down map of the game screens: a coloured square per cell, track as lines, trains as
// coloured bars, the cursor with its coordinates, previews of planned track and land, the
// direction arrow, and the cell size that the zoom keys change.
#include <algorithm>

#include "game/MainCanvas.h"
#include "screens/ui.h"
#include "texts/JText.h"

namespace {

constexpr int kBackground = 0x000066;
constexpr int kGrid = 0xBBAA44;
constexpr int kTrack = 0xFFFFFF;
constexpr int kPlan = 0xFFFF00;
constexpr int kRegion = 0x666666;
constexpr int kArrow = 0xFF0000;

// Fill colour of each cell kind: own land, vacant lot, field, forest, track, station, then
// residential and office buildings growing darker with their level.
constexpr int kCellColor[20] = {
    0xDDCC66,
    0xAA9933,
    0x66EE33,
    0x449955,
    0xDDCC66,
    0x999999,
    0xCCCCFF - 0 * 0x222200,
    0xCCCCFF - 1 * 0x222200,
    0xCCCCFF - 2 * 0x222200,
    0xCCCCFF - 3 * 0x222200,
    0xCCCCFF - 4 * 0x222200,
    0xCCCCFF - 5 * 0x222200,
    0xCCCCFF - 6 * 0x222200,
    0xFFCCCC - 0 * 0x002222,
    0xFFCCCC - 1 * 0x002222,
    0xFFCCCC - 2 * 0x002222,
    0xFFCCCC - 3 * 0x002222,
    0xFFCCCC - 4 * 0x002222,
    0xFFCCCC - 5 * 0x002222,
    0xFFCCCC - 6 * 0x002222,
};

// Pixel offset of a track segment's end from the cell centre, per direction, in half cells;
// y grows downwards on the screen while map rows grow upwards.
constexpr int kSegX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kSegY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

}  // namespace

// Draws the map into g: the background, every visible cell with its grid, the track, then the
// trains. When the view follows a train it is first centred on that train.
void MainCanvas::putMap(Graphics& g) {
    World& w = m_world;
    m_tug.m_g = &g;
    const int H = getHeight();
    const int W = getWidth();
    const int F = m_fontM ? m_fontM->getHeight() : 0;
    const int B = m_iBlockSize;

    // Centre the view and both cursors on the followed train; a train that is not on the
    // map (or no train at all) leaves the view where it is, so the cursor stays on the map.
    if (B > 0 && m_bTrainLock != 0 && m_iTrainNo >= 0 && m_iTrainNo < World::TRAINS &&
        w.TrainY[m_iTrainNo] >= 0) {
        w.m_swa[SW_CURSOR_Y] = w.TrainY[m_iTrainNo];
        w.m_swa[SW_CURSOR_X] = w.TrainX[m_iTrainNo];
        w.m_swa[SW_SCREEN_Y] = static_cast<int16_t>(H / B / 2);
        w.m_swa[SW_SCREEN_X] = static_cast<int16_t>(W / B / 2);
        w.m_swa[SW_SCROLL_Y] = static_cast<int16_t>(w.m_swa[SW_CURSOR_Y] - w.m_swa[SW_SCREEN_Y]);
        w.m_swa[SW_SCROLL_X] = static_cast<int16_t>(w.m_swa[SW_CURSOR_X] - w.m_swa[SW_SCREEN_X]);
        w.m_swa[SW_FINE_Y] = static_cast<int16_t>(w.m_swa[SW_CURSOR_Y] * 16 + 8);
        w.m_swa[SW_FINE_X] = static_cast<int16_t>(w.m_swa[SW_CURSOR_X] * 16 + 8);
    }

    // While the 3D view is on, its scene takes the map's place.
    if (w.m_sba[SB_3D] != 0) {
        putMap3D(g);
        return;
    }

    // Space beyond the map edge shows as the background.
    m_tug.setColor(kBackground);
    g.fillRect(0, 0, W, H);
    // Without a cell size (before the first game starts) there are no cells to place.
    if (B < 1) return;

    // Only screen cells that show a map cell are visited: rows and columns clipped to the map.
    const int oy = w.m_swa[SW_SCROLL_Y];
    const int ox = w.m_swa[SW_SCROLL_X];
    const int rowFirst = std::max(0, -oy);
    const int rowEnd = std::min((H + B - 1) / B, World::MAP - oy);
    const int colFirst = std::max(0, -ox);
    const int colEnd = std::min((W + B - 1) / B, World::MAP - ox);

    // Pass 1: cells. Above 6 pixels a cell shows its top and left grid lines and a fill
    // inset by one; smaller cells have no grid and their fill still starts one pixel in.
    const int inset = B > 6 ? 1 : 0;
    for (int sr = rowFirst; sr < rowEnd; sr++) {
        const int y = H - (sr + 1) * B;
        const int base = (sr + oy) * World::MAP;
        for (int sc = colFirst; sc < colEnd; sc++) {
            const int x = sc * B;
            if (inset != 0) {
                m_tug.setColor(kGrid);
                g.fillRect(x, y, B, 1);
                g.fillRect(x, y, 1, B);
            }
            const int t = w.m_sbaMapTyp[base + sc + ox];
            if (t < 0 || t > 19) continue;
            m_tug.setColor(kCellColor[t]);
            g.fillRect(x + 1, y + 1, B - inset, B - inset);
        }
    }

    // Pass 2: track, leaving out the rows under the date bar at the top.
    for (int sr = rowFirst; sr < rowEnd && sr * B + F < H; sr++) {
        const int base = (sr + oy) * World::MAP;
        for (int sc = colFirst; sc < colEnd; sc++) {
            if (w.m_sbaMapTyp[base + sc + ox] == CELL_TRACK) {
                putRail(sr, sc, w.m_sbaMapPrm[base + sc + ox], kTrack);
            }
        }
    }

    // Pass 3: trains on the map, each shaped by its heading, none under the date bar.
    const int t = B / 3;
    const int s = B / 6;
    for (int n = 0; n < World::TRAINS; n++) {
        if (w.TrainY[n] < 0) continue;
        const int px = (w.TrainX[n] - ox) * B;
        const int py = H - (w.TrainY[n] - oy + 1) * B;
        if (py < F || py >= H || px < 0 || px >= W) continue;
        m_tug.setColor(w.TrainClr[n]);
        switch (w.TrainV[n] & 3) {
            case 0:  // up or down: a bar standing upright
                g.fillRect(px + 1 + s, py + 1, B - 1 - t, B - 1);
                break;
            case 2:  // right or left: a bar lying flat
                g.fillRect(px + 1, py + 1 + s, B - 1, B - 1 - t);
                break;
            case 1: {  // up-right or down-left: a bar along the rising diagonal
                const int xs[4] = {px + B - 1 - t, px + B, px + 1 + t, px};
                const int ys[4] = {py, py + 1 + t, py + B, py + B - 1 - t};
                g.fillPolygon(xs, ys, 4);
                break;
            }
            default: {  // down-right or up-left: a bar along the falling diagonal
                const int xs[4] = {px, px + 1 + t, px + B, px + B - 1 - t};
                const int ys[4] = {py + 1 + t, py, py + B - 1 - t, py + B};
                g.fillPolygon(xs, ys, 4);
                break;
            }
        }
        // The train's number, 01 to 40, black over a white copy one pixel down and right.
        if (m_bPutTNo != 0) {
            const J_String number = IntToString(n + 1, 2, '0');
            m_tug.setColor(kWhite);
            g.drawString(number, px + 1, py + 1);
            m_tug.setColor(kBlack);
            g.drawString(number, px, py);
        }
    }
}

// Draws the track of screen cell (sr, sc): a segment from the centre toward each direction in
// the mask, and a black marker on a track end.
void MainCanvas::putRail(int sr, int sc, int mask, int color) {
    if (!m_tug.m_g) return;
    const int B = m_iBlockSize;
    const int h = B / 2;
    const int cx = sc * B + h;
    const int cy = getHeight() - (sr * B + h);
    mask &= 0xFF;
    for (int d = 0; d < 8; d++) {
        if (mask & (1 << d)) putRail_main(cy, cx, kSegY[d] * h, kSegX[d] * h, color);
    }
    if (World::countBitByte(mask) == 1) {
        m_tug.setColor(kBlack);
        m_tug.m_g->fillRect(cx - 2, cy - 2, 5, 5);
    }
}

// Draws one track segment three pixels wide from (x, y) to (x + dx, y + dy): two black side
// lines shifted off the segment, then the centre line in the given colour.
void MainCanvas::putRail_main(int y, int x, int dy, int dx, int color) {
    Graphics* g = m_tug.m_g;
    if (!g) return;
    // The side lines sit across the segment: left and right of a vertical one, above and below
    // a horizontal one, and below or above plus right of a diagonal, by its slope.
    int ax = 0, ay = 0, bx = 0, by = 0;
    if (dx == 0) {
        ax = -1;
        bx = 1;
    } else if (dy == 0) {
        ay = -1;
        by = 1;
    } else if (dx * dy > 0) {
        ay = 1;
        bx = 1;
    } else {
        ay = -1;
        bx = 1;
    }
    m_tug.setColor(kBlack);
    g->drawLine(x + ax, y + ay, x + dx + ax, y + dy + ay);
    g->drawLine(x + bx, y + by, x + dx + bx, y + dy + by);
    m_tug.setColor(color);
    g->drawLine(x, y, x + dx, y + dy);
}

// Draws the cursor frame, the coordinate window, and an open plan with its anchor frame. Every
// call prices the plan anew, so m_sqwCost always holds the cost of the plan on screen.
void MainCanvas::putCursor(Graphics& g) {
    World& w = m_world;
    m_tug.m_g = &g;
    const int H = getHeight();
    const int W = getWidth();
    const int F = m_fontM ? m_fontM->getHeight() : 0;
    const int B = m_iBlockSize;

    // A white frame around a black one marks the cursor cell in the 2D view.
    if (w.m_sba[SB_3D] == 0) {
        const int cx = w.m_swa[SW_SCREEN_X] * B;
        const int cy = H - (w.m_swa[SW_SCREEN_Y] + 1) * B;
        m_tug.setColor(kWhite);
        g.drawRect(cx - 1, cy - 1, B + 2, B + 2);
        m_tug.setColor(kBlack);
        g.drawRect(cx, cy, B, B);
    }

    if (w.m_iFY != -1) {
        // A yellow frame inside a black one marks the plan's anchor cell.
        const int ax = (w.m_iFX - w.m_swa[SW_SCROLL_X]) * B;
        const int ay = H - (w.m_iFY - w.m_swa[SW_SCROLL_Y] + 1) * B;
        m_tug.setColor(kBlack);
        g.drawRect(ax - 1, ay - 1, B + 2, B + 2);
        m_tug.setColor(kPlan);
        g.drawRect(ax, ay, B, B);

        if (w.m_iFT == 0) {
            putPlan();
        } else if (w.m_iFT == 1 || w.m_iFT == 2) {
            // The land region between anchor and cursor: grey frames on the cells that buying (or
            // selling) would take.
            w.selectRegion(w.m_iFY - w.m_swa[SW_SCROLL_Y], w.m_iFX - w.m_swa[SW_SCROLL_X],
                           w.m_swa[SW_SCREEN_Y], w.m_swa[SW_SCREEN_X], w.m_iFT == 1 ? -1 : -2);
            m_tug.setColor(kRegion);
            for (int i = 0; i < w.m_iPlanCount; i++) {
                const int yx = w.m_swaPlanYX[i];
                g.drawRect((yx % World::MAP - w.m_swa[SW_SCROLL_X]) * B,
                           H - (yx / World::MAP - w.m_swa[SW_SCROLL_Y] + 1) * B, B, B);
            }
        }
    }

    // The cursor's map cell as (column,row), each right-aligned in two characters, in the
    // lower right corner, lifted above the fund window while that is shown and above the
    // toolbar where the toolbar reaches under it; under it, while a plan follows the cursor,
    // what carrying it out would cost (or a sale bring). Lifted under the money panel it makes
    // way for the panel, and it makes way for a question's answers and for a tooltip over the
    // toolbar for the moment.
    J_String text("(");
    text += IntToString(w.m_swa[SW_CURSOR_X], 2, ' ');
    text += ",";
    text += IntToString(w.m_swa[SW_CURSOR_Y], 2, ' ');
    text += ")";
    m_tuw.setString(m_iWndCoordinate, 0, text);
    const J_String cost = planCostText();
    m_tuw.setString(m_iWndCoordinate, 1, cost);
    int width = F * 15 / 4;
    if (m_iWndCoordinate >= 0 && m_iWndCoordinate < UxWnd::MAX) {
        width = std::max(width, cost.byteLength() * F / 2 + F / 3);
        m_tuw.m_iaX[m_iWndCoordinate] = W - F / 4 - width;
        m_tuw.m_iaV[m_iWndCoordinate] = width;
        m_tuw.m_iaW[m_iWndCoordinate] = F * 4 / 3 + (cost.length() > 0 ? F : 0);
        const int item = m_tuw.getText(m_iWndCoordinate, 1);
        if (item >= 0) m_tuw.m_t.m_iaV[item] = width - F / 6;
    }
    const int lift = toolbarWidth() > W - F / 4 - width ? toolbarSide() : 0;
    const int y =
        (fundShown() ? H - F * 10 / 3 : H - F * 4 / 3) - (cost.length() > 0 ? F : 0) - lift;
    m_tuw.setY(m_iWndCoordinate, y);
    const bool underMoney = lift > 0 && moneyShown() &&
                            y + F / 6 < m_tuw.m_iaY[moneyWindow()] + m_tuw.m_iaW[moneyWindow()];
    // A timetable editor's chart takes the foot of the screen.
    if (m_bPointDia == 0 && m_bStationDia == 0 && m_bYesNo == 0 && !underMoney && !toolTipDue())
        m_tuw.put(m_iWndCoordinate);
}

J_String MainCanvas::planCostText() const {
    const World& w = m_world;
    if (w.m_iFY == -1) return J_String("");
    switch (m_iCmdNow) {
        case CMD_LAY_TRACK_END:
        case CMD_BUY_LAND_END:
            return jformat(Text::PlanCost, {LongToFundString(w.m_sqwCost, 0)});
        case CMD_SELL_LAND_END:
            // A sale brings 95% of the land's price, as its question says.
            return jformat(Text::PlanPrice, {LongToFundString(w.m_sqwCost * 95 / 100, 0)});
        default:
            return J_String("");
    }
}

// Draws and prices the track run planned from the anchor toward the cursor, in the plan
// colour. Only a track plan has a run to show; a land region draws nothing here.
void MainCanvas::putPlan() {
    if (m_world.m_iFY == -1 || m_world.m_iFT != 0) return;
    m_world.extendRail(World::getDirection(m_world.m_swa[SW_SCREEN_Y] + m_world.m_swa[SW_SCROLL_Y],
                                           m_world.m_swa[SW_SCREEN_X] + m_world.m_swa[SW_SCROLL_X],
                                           m_world.m_iFY, m_world.m_iFX),
                       0);
    // Cells come in drawing order; a junction shows its new bit first, then its full mask.
    for (int i = 0; i < m_world.m_iPlanCount; i++) {
        const int yx = m_world.m_swaPlanYX[i];
        putRail(yx / World::MAP - m_world.m_swa[SW_SCROLL_Y],
                yx % World::MAP - m_world.m_swa[SW_SCROLL_X], m_world.m_baPlanBits[i], kPlan);
    }
}

// Draws a red triangle on the cursor cell pointing in direction m_iArrow, for placing or
// turning a train. It fills the cell, and is never shorter than two thirds of the font height
// however far the map is zoomed out, so small cells still show it. Diagonal arrows are
// shortened by a third.
void MainCanvas::drawArrow() {
    if (!m_tug.m_g || m_iArrow < 0 || m_iArrow > 7) return;
    const int B = m_iBlockSize;
    const int F = m_fontM ? m_fontM->getHeight() : 0;
    const int dy = World::getVY(m_iArrow);
    const int dx = World::getVX(m_iArrow);
    const int cy = getHeight() - m_world.m_swa[SW_SCREEN_Y] * B - B / 2;
    const int cx = m_world.m_swa[SW_SCREEN_X] * B + B / 2;
    int h = std::max(B / 2, F / 3);
    if (World::abs(dy) + World::abs(dx) == 2) h = h * 2 / 3;
    const int bx = cx - dx * (h - 1);
    const int by = cy + dy * (h - 1);
    const int xs[3] = {cx + dx * h, bx + dy * h / 2, bx - dy * h / 2};
    const int ys[3] = {cy - dy * h, by + dx * h / 2, by - dx * h / 2};
    m_tug.setColor(kArrow);
    m_tug.m_g->fillPolygon(xs, ys, 3);
}

// Changes the view scale by step and recomputes the cell size from the shorter side of the
// canvas, then pulls the cursor back onto the screen. Returns 1 when the cell size changed, or
// when it is already the smallest and the step zooms out; the zoom keys repeat until then.
int MainCanvas::renewBlockSize(int step) {
    World& w = m_world;
    const int H = getHeight();
    const int W = getWidth();
    const int F = m_fontM ? m_fontM->getHeight() : 0;
    m_tuw.setY(m_iWndFund, H - F * 13 / 6);

    w.m_swa[SW_SCALE] = static_cast<int16_t>(w.m_swa[SW_SCALE] + step);
    if (w.m_swa[SW_SCALE] < 1) w.m_swa[SW_SCALE] = 7;
    const int S = std::min(W, H);
    const int Bmin = std::max(3, S / 64);
    const int B = std::max(Bmin, S * 8 / w.m_swa[SW_SCALE] / 20);
    const int before = m_iBlockSize;
    m_iBlockSize = B;

    // The cursor moves down (or left) on the map until its cell fits below the date bar (or
    // inside the width). On the map's first row or column the view scrolls instead, so the
    // cursor never leaves the map.
    while (H < (w.m_swa[SW_SCREEN_Y] + 1) * B + F) {
        w.m_swa[SW_SCREEN_Y]--;
        if (w.m_swa[SW_CURSOR_Y] > 0) {
            w.m_swa[SW_CURSOR_Y]--;
        } else {
            w.m_swa[SW_SCROLL_Y]++;
        }
    }
    while (W < (w.m_swa[SW_SCREEN_X] + 1) * B) {
        w.m_swa[SW_SCREEN_X]--;
        if (w.m_swa[SW_CURSOR_X] > 0) {
            w.m_swa[SW_CURSOR_X]--;
        } else {
            w.m_swa[SW_SCROLL_X]++;
        }
    }
    keep3dCursorCell();
    return B != before || (B == Bmin && step > 0) ? 1 : 0;
}
