// The map information's window: the lines of a cell's information beside the pointer that
// rested on it, or beside the cursor while the information key has it on.
#include <algorithm>

#include "game/MainCanvas.h"
#include "screens/cell_info.h"
#include "screens/ui.h"

bool MainCanvas::infoRoom() const {
    return m_iState == SCREEN_GAME && m_bQuitAsk == 0 && panelsHaveRoom();
}

bool MainCanvas::infoCell(int& y, int& x, int& px, int& py) const {
    if (!infoRoom()) return false;
    const bool flat = m_world.m_sba[SB_3D] == 0;
    // The pointer's cell first: the player is looking there.
    if (flat && m_iCursor != 0 && m_bHover != 0 && m_iHoverCell >= 0 &&
        m_iInfoRest >= kRestFrames) {
        y = m_iHoverCell / World::MAP;
        x = m_iHoverCell % World::MAP;
        px = m_pointer.x();
        py = m_pointer.y();
        return true;
    }
    if (m_bInfo == 0) return false;
    y = m_world.m_swa[SW_CURSOR_Y];
    x = m_world.m_swa[SW_CURSOR_X];
    if (flat) {
        // Beside the cursor's cell, at its lower right corner.
        const int B = m_iBlockSize;
        px = (x - m_world.m_swa[SW_SCROLL_X] + 1) * B;
        py = getHeight() - (y - m_world.m_swa[SW_SCROLL_Y]) * B;
    } else {
        // The 3D view is centred on the cursor.
        px = getWidth() / 2;
        py = getHeight() / 2;
    }
    return true;
}

void MainCanvas::restOnMap() {
    if (m_bHover == 0 || m_iHoverCell < 0 || m_iInfoRest >= kRestFrames) return;
    if (++m_iInfoRest == kRestFrames) m_bRepaint = 1;
}

void MainCanvas::putInfo() {
    const int n = m_iWndInfo;
    const int t = m_fontT ? m_fontT->getHeight() : 0;
    int y = 0, x = 0, px = 0, py = 0;
    if (n < 0 || t <= 0 || !infoCell(y, x, px, py)) return;
    const std::vector<J_String> lines = cellInfo(m_world, y, x);
    if (lines.empty()) return;
    const int W = getWidth();
    const int foot = toolbarTop();
    // As wide as the longest line, no wider than the screen; a line too long for it wraps onto
    // rows of its own.
    int widest = 0;
    for (const J_String& line : lines)
        widest = std::max(widest, line.byteLength() * t / 2);
    const int inner = std::max(t, std::min(widest, W - t / 2));
    int rows = 0;
    for (int i = 0; i < kInfoLines; i++) {
        const int item = m_tuw.getText(n, i);
        if (item < 0) continue;
        const bool used = i < static_cast<int>(lines.size());
        m_tuw.setString(n, i, used ? lines[i] : J_String(""));
        m_tuw.m_t.m_iaX[item] = t / 4;
        m_tuw.m_t.m_iaY[item] = t / 6 + rows * t;
        m_tuw.m_t.m_iaV[item] = inner;
        if (used) rows += UxGrph::countLines(lines[i], inner, t);
    }
    const int w = inner + t / 2;
    const int h = rows * t + t / 3;
    // Beside its point: below and to the right, else to the left, above, or above and to the
    // left, else in a corner of the map; the first place that covers none of the windows on
    // screen (the date bar, the panels, the coordinates), and never the toolbar.
    const int left = px - w - t / 2, above = py - h - t / 2;
    const int places[][2] = {{px + t, py + t}, {left, py + t}, {px + t, above}, {left, above},
                             {0, 0},           {W, 0},         {0, foot},       {W, foot}};
    bool found = false;
    for (const auto& p : places) {
        const int x0 = std::clamp(p[0], 0, std::max(0, W - w));
        const int y0 = std::clamp(p[1], 0, std::max(0, foot - h));
        bool clear = true;
        for (int k = 0; k < m_tuw.m_iDrawn && clear; k++) {
            const UxWnd::Drawn& d = m_tuw.m_aDrawn[k];
            clear = x0 >= d.x + d.w || d.x >= x0 + w || y0 >= d.y + d.h || d.y >= y0 + h;
        }
        if (clear || !found) {
            m_tuw.m_iaX[n] = x0;
            m_tuw.m_iaY[n] = y0;
            found = true;
        }
        if (clear) break;
    }
    m_tuw.m_iaV[n] = w;
    m_tuw.m_iaW[n] = h;
    m_tug.setFont(m_fontT);
    m_tuw.put(n);
}
