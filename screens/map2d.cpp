// The top-down map of the game screens: a coloured square per cell, track as lines, trains as
// coloured bars, the cursor with its coordinates, previews of planned track and land, the
// direction arrow, and the cell size that the zoom keys change.
#include <algorithm>
#include <cstdlib>

#include "game/MainCanvas.h"
#include "screens/palette.h"
#include "screens/ui.h"
#include "texts/JText.h"

namespace {

constexpr int kGrid = 0xBBAA44;
constexpr int kPlan = 0xFFFF00;
constexpr int kRegion = 0x666666;
constexpr int kArrow = 0xFF0000;
constexpr int kReach = 0xFFFF99;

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
    m_tug.setColor(kMapSea);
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

    // Pass 2: track with the way each junction is set now, and the stations' platforms,
    // leaving out the rows under the date bar at the top.
    const int platform = std::max(3, B / 2);
    for (int sr = rowFirst; sr < rowEnd && sr * B + F < H; sr++) {
        const int base = (sr + oy) * World::MAP;
        for (int sc = colFirst; sc < colEnd; sc++) {
            const int kind = w.m_sbaMapTyp[base + sc + ox];
            const int mask = w.m_sbaMapPrm[base + sc + ox] & 0xFF;
            if (kind == CELL_TRACK) {
                putRail(sr, sc, mask, kTrack);
                putJunctionWay(sr, sc, sr + oy, sc + ox, mask);
            } else if (kind == CELL_STATION) {
                // A solid block in the middle, unlike the cursor's hollow frames.
                m_tug.setColor(kStationMark);
                g.fillRect(sc * B + (B - platform) / 2, H - (sr + 1) * B + (B - platform) / 2,
                           platform, platform);
            }
        }
    }

    // Pass 3: trains on the map, each shaped by its heading with its front marked, none under
    // the date bar. On small cells a train keeps a size that shows, centred on its cell.
    const int S = std::max(B, kMinMark);
    const int t = S / 3;
    const int s = S / 6;
    const int front = std::max(2, S / 5);
    for (int n = 0; n < World::TRAINS; n++) {
        if (w.TrainY[n] < 0) continue;
        const int px = (w.TrainX[n] - ox) * B;
        const int py = H - (w.TrainY[n] - oy + 1) * B;
        if (py < F || py >= H || px < 0 || px >= W) continue;
        const int qx = px + (B - S) / 2;
        const int qy = py + (B - S) / 2;
        m_tug.setColor(w.TrainClr[n]);
        switch (w.TrainV[n] & 3) {
            case 0:  // up or down: a bar standing upright
                g.fillRect(qx + 1 + s, qy + 1, S - 1 - t, S - 1);
                break;
            case 2:  // right or left: a bar lying flat
                g.fillRect(qx + 1, qy + 1 + s, S - 1, S - 1 - t);
                break;
            case 1: {  // up-right or down-left: a bar along the rising diagonal
                const int xs[4] = {qx + S - 1 - t, qx + S, qx + 1 + t, qx};
                const int ys[4] = {qy, qy + 1 + t, qy + S, qy + S - 1 - t};
                g.fillPolygon(xs, ys, 4);
                break;
            }
            default: {  // down-right or up-left: a bar along the falling diagonal
                const int xs[4] = {qx, qx + 1 + t, qx + S, qx + S - 1 - t};
                const int ys[4] = {qy + 1 + t, qy, qy + S - 1 - t, qy + S};
                g.fillPolygon(xs, ys, 4);
                break;
            }
        }
        // The front: a dark square at the end of the bar the train heads for.
        const int v = w.TrainV[n] & 7;
        const int reach = S / 2 - front / 2 - 1 - (v & 1) * S / 8;
        m_tug.setColor(kTrainFront);
        g.fillRect(qx + S / 2 + World::getVX(v) * reach - front / 2,
                   qy + S / 2 - World::getVY(v) * reach - front / 2, front, front);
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
// the mask, and a black stop on a track end, as wide as the track with its edges.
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
        const int e = railWidth(B) + 2;
        m_tug.setColor(kBlack);
        m_tug.m_g->fillRect(cx - e / 2, cy - e / 2, e, e);
    }
}

namespace {

// Fills a band `width` pixels across, centred on the segment from (x, y) to (x + dx, y + dy):
// a rectangle along a row or column, a slanted strip along a diagonal, widened by half again
// across the row so that it keeps its width measured square to the segment.
void fillBand(Graphics& g, int x, int y, int dx, int dy, int width) {
    if (dx == 0) {
        g.fillRect(x - width / 2, std::min(y, y + dy), width, std::abs(dy) + 1);
    } else if (dy == 0) {
        g.fillRect(std::min(x, x + dx), y - width / 2, std::abs(dx) + 1, width);
    } else {
        // A row's pixels count as inside by their centres, half a pixel down the row: a rising
        // strip is moved one pixel right to stay centred on its segment.
        const int a = (width * 3 / 2) / 2;
        const int m = dx * dy < 0 ? 1 : 0;
        const int xs[4] = {x - a + m, x + a + 1 + m, x + dx + a + 1 + m, x + dx - a + m};
        const int ys[4] = {y, y, y + dy, y + dy};
        g.fillPolygon(xs, ys, 4);
    }
}

}  // namespace

// Draws one track segment from (x, y) to (x + dx, y + dy): a line railWidth pixels wide in the
// given colour, over black edges one pixel wider on each side where the cells have room.
void MainCanvas::putRail_main(int y, int x, int dy, int dx, int color) {
    Graphics* g = m_tug.m_g;
    if (!g) return;
    const int width = railWidth(m_iBlockSize);
    if (m_iBlockSize > 8) {
        m_tug.setColor(kBlack);
        fillBand(*g, x, y, dx, dy, width + 2);
    }
    m_tug.setColor(color);
    fillBand(*g, x, y, dx, dy, width);
}

int MainCanvas::junctionWay(int y, int x, int mask) const {
    // The branch is the bit without its opposite; the straight track beside it is 45 degrees
    // off it.
    mask &= 0xFF;
    if (World::countBitByte(mask) != 3) return -1;
    int branch = -1;
    for (int d = 0; d < 8; d++) {
        if ((mask & (1 << d)) != 0 && (mask & (1 << ((d + 4) & 7))) == 0) branch = d;
    }
    if (branch < 0) return -1;
    const int beside =
        (mask & (1 << ((branch + 1) & 7))) != 0 ? (branch + 1) & 7 : (branch + 7) & 7;
    return m_world.getPointExit(y, x, mask, beside, 0);
}

// Marks the way junction cell (sr, sc), map cell (y, x), is set now: its segment drawn again
// in the junction's colour.
void MainCanvas::putJunctionWay(int sr, int sc, int y, int x, int mask) {
    const int way = junctionWay(y, x, mask);
    if (!m_tug.m_g || way < 0) return;
    const int B = m_iBlockSize;
    const int h = B / 2;
    m_tug.setColor(kJunctionWay);
    fillBand(*m_tug.m_g, sc * B + h, getHeight() - (sr * B + h), kSegX[way] * h, kSegY[way] * h,
             railWidth(B));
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
            w.selectRegion({w.m_iFY, w.m_iFX}, viewCell(), w.m_iFT == 1 ? -1 : -2);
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
    // way for the panel, and it makes way for a question's answers, for a tooltip over the
    // toolbar, for the map information (which names the cell too) and for the first steps for
    // the moment.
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
    // A message long enough to reach down over the corner takes its place for the moment.
    bool underMsg = false;
    if (m_iMsgWait != 0 && m_bYesNo == 0) {
        placeMsgWindow(msgRow());
        const int n = m_iWndMsg;
        underMsg = m_tuw.m_iaY[n] + m_tuw.m_iaW[n] > y &&
                   m_tuw.m_iaX[n] + m_tuw.m_iaV[n] > W - F / 4 - width;
    }
    // A timetable editor's chart takes the foot of the screen.
    if (m_bPointDia == 0 && m_bStationDia == 0 && m_bYesNo == 0 && !underMoney && !underMsg &&
        !toolTipDue() && !infoShown() && m_bGuide == 0)
        m_tuw.put(m_iWndCoordinate);
}

bool MainCanvas::reachShown(int& y, int& x) const {
    const World& w = m_world;
    if (m_iState != SCREEN_GAME || w.m_sba[SB_3D] != 0) return false;
    // Placing a station: the cursor's cell, also while its cost is asked.
    if (m_iCmdNow == CMD_BUILD_STATION || m_iCmdNow == CMD_BUILD_STATION_ASK) {
        y = w.m_swa[SW_CURSOR_Y];
        x = w.m_swa[SW_CURSOR_X];
        return true;
    }
    // The pointer on a station of the map, while the map has the player's attention.
    const bool busy = m_bCmd != 0 || m_bTrain != 0 || m_bTrainCmd != 0 || m_bPointDia != 0 ||
                      m_bStationDia != 0 || m_bBuyTrain != 0 || m_iTrainNo != -1 || m_iMsgWait != 0;
    if (m_iCursor == 0 || busy || m_bHover == 0 || m_iHoverCell < 0) return false;
    y = m_iHoverCell / World::MAP;
    x = m_iHoverCell % World::MAP;
    return w.getMapTyp(y, x) == CELL_STATION;
}

// Shades the cells the shown station reaches with one diagonal stroke each; side by side the
// strokes run on as a hatch over the whole reach.
void MainCanvas::putReachCells(Graphics& g) {
    int sy = 0, sx = 0;
    if (!reachShown(sy, sx)) return;
    const World::Reach r = m_world.stationReach(sy, sx);
    const int B = m_iBlockSize;
    const int H = getHeight();
    const int W = getWidth();
    m_tug.setColor(kReach);
    for (int i = 0; i < r.count; i++) {
        const int px = (r.cell[i] % World::MAP - m_world.m_swa[SW_SCROLL_X]) * B;
        const int py = H - (r.cell[i] / World::MAP - m_world.m_swa[SW_SCROLL_Y] + 1) * B;
        if (px + B <= 0 || px >= W || py + B <= 0 || py >= H) continue;
        g.drawLine(px, py + B - 1, px + B - 1, py);
    }
}

// The numbers of homes and offices the shown station reaches, in the small font at the left
// under the prompt line, or under the money panel while that shows; not while a message shows.
void MainCanvas::putReachCounts() {
    int sy = 0, sx = 0;
    const int n = m_iWndReach;
    const int s = m_fontS ? m_fontS->getHeight() : 0;
    // A question or message in the middle of the screen may reach up to the counts; they wait.
    if (n < 0 || s <= 0 || m_iMsgWait != 0 || !reachShown(sy, sx)) return;
    const World::Reach r = m_world.stationReach(sy, sx);
    const J_String text =
        jformat(Text::ReachCounts, {IntToString(r.homes, 0, ' '), IntToString(r.offices, 0, ' ')});
    const int below = moneyShown() ? m_tuw.m_iaY[m_iWndMoney] + m_tuw.m_iaW[m_iWndMoney]
                                   : m_tuw.m_iaY[m_iWndPrompt] + m_tuw.m_iaW[m_iWndPrompt];
    const int width = std::min(getWidth(), text.byteLength() * s / 2 + s / 2);
    m_tuw.m_iaY[n] = below;
    m_tuw.m_iaX[n] = 0;
    m_tuw.m_iaV[n] = width;
    m_tuw.setString(n, 0, text);
    const int item = m_tuw.getText(n, 0);
    if (item >= 0) m_tuw.m_t.m_iaV[item] = width - s / 2;
    m_tuw.put(n);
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
    m_world.extendRail({m_world.m_iFY, m_world.m_iFX}, viewCell(), 0);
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
