// The map cursor, the direction choice and the function keys (pause, game speed, zoom, view).
#include <algorithm>

#include "game/MainCanvas.h"
#include "screens/ui.h"
#include "texts/JText.h"

namespace {

constexpr int kRepeat = 10;  // the map cursor and the zoom keys repeat above this count
constexpr int kFine = 1023;  // the largest 3D cursor coordinate, in sixteenths of a cell

int16_t clampFine(int v) {
    return static_cast<int16_t>(v < 0 ? 0 : (v > kFine ? kFine : v));
}

}  // namespace

cmd::Cell MainCanvas::viewCell() const {
    return {m_world.m_swa[SW_SCREEN_Y] + m_world.m_swa[SW_SCROLL_Y],
            m_world.m_swa[SW_SCREEN_X] + m_world.m_swa[SW_SCROLL_X]};
}

// Moves the map cursor with the arrow keys, scrolling the view at the screen edges, and
// reports select (1) or cancel (-1); otherwise it runs the function keys and returns 0.
int MainCanvas::checkCursorKey() {
    World& w = m_world;
    if (w.m_sba[SB_3D] == 0) {
        // 2D: each arrow key moves the screen cursor or scrolls the map by one cell.
        for (int k = kUp; k <= kRight; k++) {
            if (keyRepeats(k, kRepeat)) stepCursor2D(k);
        }
        w.m_swa[SW_CURSOR_Y] = static_cast<int16_t>(w.m_swa[SW_SCREEN_Y] + w.m_swa[SW_SCROLL_Y]);
        w.m_swa[SW_CURSOR_X] = static_cast<int16_t>(w.m_swa[SW_SCREEN_X] + w.m_swa[SW_SCROLL_X]);
    } else {
        // 3D: a fine cursor in sixteenths of a cell, moved along the view's diagonal every
        // frame a key is held, at full step once the key has been held for a while.
        for (int k = kUp; k <= kRight; k++) {
            const int state = m_sbaKey[k];
            if (state <= 0) continue;
            const int step = state > kRepeat ? w.m_swa[SW_SCALE] : w.m_swa[SW_SCALE] / 2;
            const int dy = k == kUp || k == kLeft ? step : -step;
            const int dx = k == kUp || k == kRight ? step : -step;
            w.m_swa[SW_FINE_Y] = static_cast<int16_t>(w.m_swa[SW_FINE_Y] + dy);
            w.m_swa[SW_FINE_X] = static_cast<int16_t>(w.m_swa[SW_FINE_X] + dx);
            m_iMsgWait = 0;
            m_bRepaint = 1;
        }
        w.m_swa[SW_FINE_Y] = clampFine(w.m_swa[SW_FINE_Y]);
        w.m_swa[SW_FINE_X] = clampFine(w.m_swa[SW_FINE_X]);
        w.m_swa[SW_CURSOR_Y] = static_cast<int16_t>(w.m_swa[SW_FINE_Y] / 16);
        w.m_swa[SW_CURSOR_X] = static_cast<int16_t>(w.m_swa[SW_FINE_X] / 16);
    }
    if (m_sbaKey[kSelect] == 1) {
        m_iMsgWait = 0;
        return 1;
    }
    if (m_sbaKey[kCancel] == 1) {
        m_iMsgWait = 0;
        return -1;
    }
    checkFunctionKey();
    return 0;
}

// Moves the 2D cursor one cell as arrow key `key` does: a screen cursor over a scrolled map,
// kept clear of the date bar at the top, of the fund window at the bottom and of the left
// edge. The message is cleared even when the map edge stops the move.
void MainCanvas::stepCursor2D(int key) {
    World& w = m_world;
    const int B = m_iBlockSize > 0 ? m_iBlockSize : 1;
    const int H = getHeight();
    const int W = getWidth();
    const int F = m_fontM ? m_fontM->getHeight() : 0;
    if (key == kUp) {
        if (w.m_swa[SW_SCROLL_Y] + w.m_swa[SW_SCREEN_Y] + 1 < World::MAP) {
            if ((w.m_swa[SW_SCREEN_Y] + 2) * B < H - F) {
                w.m_swa[SW_SCREEN_Y]++;
            } else {
                w.m_swa[SW_SCROLL_Y]++;
            }
        }
    } else if (key == kDown) {
        if (w.m_swa[SW_SCROLL_Y] + w.m_swa[SW_SCREEN_Y] > 0) {
            const int M = (w.m_sba[SB_FUND] & 1) * (F * 2 / B);
            if (w.m_swa[SW_SCREEN_Y] >= M + 3) {
                w.m_swa[SW_SCREEN_Y]--;
            } else if (w.m_swa[SW_SCROLL_Y] >= -M - 1) {
                w.m_swa[SW_SCROLL_Y]--;
            }
        }
    } else if (key == kLeft) {
        // The map's first column ends the way left, whatever the screen column.
        if (w.m_swa[SW_SCROLL_X] + w.m_swa[SW_SCREEN_X] > 0) {
            if (w.m_swa[SW_SCREEN_X] >= 2) {
                w.m_swa[SW_SCREEN_X]--;
            } else if (w.m_swa[SW_SCROLL_X] >= 0) {
                w.m_swa[SW_SCROLL_X]--;
            }
        }
    } else if (key == kRight) {
        if (w.m_swa[SW_SCROLL_X] + w.m_swa[SW_SCREEN_X] + 1 < World::MAP) {
            if ((w.m_swa[SW_SCREEN_X] + 2) * B < W) {
                w.m_swa[SW_SCREEN_X]++;
            } else {
                w.m_swa[SW_SCROLL_X]++;
            }
        }
    }
    m_iMsgWait = 0;
    m_bRepaint = 1;
}

// Turns the direction being chosen to the next one in which the track leaves the cursor cell,
// on any arrow key; reports select (1) or cancel (-1).
int MainCanvas::checkArrowKey() {
    if (m_sbaKey[kUp] == 1 || m_sbaKey[kDown] == 1 || m_sbaKey[kLeft] == 1 ||
        m_sbaKey[kRight] == 1) {
        const cmd::Cell c = viewCell();
        // A cell without track offers no direction, so the arrow stays where it points.
        const int mask =
            m_world.getMapTyp(c.y, c.x) == CELL_TRACK ? m_world.getMapPrm(c.y, c.x) & 0xFF : 0;
        m_iArrow = World::nextVector(mask, m_iArrow);
        m_bRepaint = 1;
    }
    if (m_sbaKey[kSelect] == 1) return 1;
    if (m_sbaKey[kCancel] == 1) return -1;
    return 0;
}

// The function keys: pause and resume, game speed, zoom, and the view switch.
void MainCanvas::checkFunctionKey() {
    World& w = m_world;
    if (m_sbaKey[kPause] == 1) {
        // A window that holds the clock keeps it held; only the pause bit toggles.
        if (w.m_sba[SB_HOLD] == 0) {
            w.m_sba[SB_HOLD] = 1;
            putMsg(Text::MsgPaused, 100);
            m_bRepaint = 1;
        } else if (w.m_sba[SB_HOLD] == 1) {
            w.m_sba[SB_HOLD] = 0;
            putMsg(Text::MsgResumed, 100);
            m_bRepaint = 1;
        }
    }
    if (m_sbaKey[kSlower] == 1 && w.m_sba[SB_SPEED] > 1) {
        w.m_sba[SB_SPEED]--;
        J_String speed;
        speed += static_cast<int32_t>(w.m_sba[SB_SPEED]);
        putMsg(jformat(Text::MsgSpeed, {speed, speedText()}), 100);
        m_bRepaint = 1;
    }
    if (m_sbaKey[kFaster] == 1 && w.m_sba[SB_SPEED] < 25) {
        w.m_sba[SB_SPEED]++;
        J_String speed;
        speed += static_cast<int32_t>(w.m_sba[SB_SPEED]);
        putMsg(jformat(Text::MsgSpeed, {speed, speedText()}), 100);
        m_bRepaint = 1;
    }
    if (keyRepeats(kZoomIn, kRepeat)) zoomStep(true);
    if (keyRepeats(kZoomOut, kRepeat)) zoomStep(false);
    if (m_sbaKey[kView] == 1) {
        // The 3D view opens from the free map cursor, with its fine cursor on the centre of the
        // cursor cell. Without an OpenGL context there is nothing to show it with, so the key
        // keeps the 2D view and says so; a game saved in the 3D view still comes back to 2D.
        if (w.m_sba[SB_3D] == 0) {
            if (m_iCmdNow == CMD_NONE && m_gl.m_bContext) {
                w.m_sba[SB_3D] = 1;
                w.m_swa[SW_FINE_Y] = static_cast<int16_t>(w.m_swa[SW_CURSOR_Y] * 16 + 8);
                w.m_swa[SW_FINE_X] = static_cast<int16_t>(w.m_swa[SW_CURSOR_X] * 16 + 8);
            } else if (m_iCmdNow == CMD_NONE) {
                putMsg(Text::MsgNo3D, 100);
            }
        } else {
            to2D();
        }
        m_bRepaint = 1;
    }
}

// One step of the zoom keys. In 2D one step always changes the cell size on screen, unless
// the scale limit is reached first; in 3D it is one step of the view scale.
void MainCanvas::zoomStep(bool in) {
    if (in) {
        while (m_world.m_swa[SW_SCALE] > 3) {
            if (renewBlockSize(-1) != 0 || m_world.m_sba[SB_3D] != 0) break;
        }
    } else {
        while (m_world.m_swa[SW_SCALE] < 48) {
            if (renewBlockSize(1) != 0 || m_world.m_sba[SB_3D] != 0) break;
        }
    }
    m_bRepaint = 1;
}

// Moves the 2D view so that map row `bottom` is its lowest screen row and column `left` its
// first column, no further than the arrow keys can scroll it (nor further out than it is
// already). The cursor keeps its map cell while that cell stays where the keys can hold the
// cursor on screen; otherwise it is carried along at that edge, as the keys carry it.
void MainCanvas::scrollView2D(int bottom, int left) {
    World& w = m_world;
    const int B = m_iBlockSize > 0 ? m_iBlockSize : 1;
    const int H = getHeight();
    const int W = getWidth();
    const int F = m_fontM ? m_fontM->getHeight() : 0;
    // The screen rows and columns the keys move the cursor over before the view scrolls: above
    // the fund window and clear of the date bar, and right of the first column.
    const int M = (w.m_sba[SB_FUND] & 1) * (F * 2 / B);
    const int rowHi = std::max(0, (H - F - 1) / B - 1);
    const int rowLo = std::min(M + 2, rowHi);
    const int colHi = std::max(1, (W - 1) / B - 1);
    const int colLo = 1;
    auto within = [](int v, int lo, int hi, int now) {
        return std::clamp(v, std::min(lo, now), std::max(hi, now));
    };
    const int row = w.m_swa[SW_SCREEN_Y] + w.m_swa[SW_SCROLL_Y];
    const int col = w.m_swa[SW_SCREEN_X] + w.m_swa[SW_SCROLL_X];
    bottom = within(bottom, -M - 2, World::MAP - 1 - rowHi, w.m_swa[SW_SCROLL_Y]);
    left = within(left, -1, World::MAP - 1 - colHi, w.m_swa[SW_SCROLL_X]);
    int sr = within(row - bottom, rowLo, rowHi, w.m_swa[SW_SCREEN_Y]);
    int sc = within(col - left, colLo, colHi, w.m_swa[SW_SCREEN_X]);
    // The cursor never leaves the map.
    sr = std::clamp(sr, -bottom, World::MAP - 1 - bottom);
    sc = std::clamp(sc, -left, World::MAP - 1 - left);
    if (bottom == w.m_swa[SW_SCROLL_Y] && left == w.m_swa[SW_SCROLL_X] &&
        sr == w.m_swa[SW_SCREEN_Y] && sc == w.m_swa[SW_SCREEN_X])
        return;
    w.m_swa[SW_SCROLL_Y] = static_cast<int16_t>(bottom);
    w.m_swa[SW_SCROLL_X] = static_cast<int16_t>(left);
    w.m_swa[SW_SCREEN_Y] = static_cast<int16_t>(sr);
    w.m_swa[SW_SCREEN_X] = static_cast<int16_t>(sc);
    w.m_swa[SW_CURSOR_Y] = static_cast<int16_t>(sr + bottom);
    w.m_swa[SW_CURSOR_X] = static_cast<int16_t>(sc + left);
    m_iMsgWait = 0;
    m_bRepaint = 1;
}

void MainCanvas::moveCursor3D(int fy, int fx) {
    m_world.m_swa[SW_FINE_Y] = clampFine(fy);
    m_world.m_swa[SW_FINE_X] = clampFine(fx);
    m_world.m_swa[SW_CURSOR_Y] = static_cast<int16_t>(m_world.m_swa[SW_FINE_Y] / 16);
    m_world.m_swa[SW_CURSOR_X] = static_cast<int16_t>(m_world.m_swa[SW_FINE_X] / 16);
    m_iMsgWait = 0;
    m_bRepaint = 1;
}

// In the 3D view the cursor cell is the one under the fine cursor: a new cell size (zoom, a
// resized window) may have moved the 2D screen cursor, which the 3D view does not show.
void MainCanvas::keep3dCursorCell() {
    if (m_world.m_sba[SB_3D] == 0) return;
    m_world.m_swa[SW_CURSOR_Y] = static_cast<int16_t>(m_world.m_swa[SW_FINE_Y] / 16);
    m_world.m_swa[SW_CURSOR_X] = static_cast<int16_t>(m_world.m_swa[SW_FINE_X] / 16);
}

// Leaves the 3D view: the 2D view is centred on the cursor cell, kept on the map.
void MainCanvas::to2D() {
    World& w = m_world;
    if (w.m_sba[SB_3D] == 0) return;
    w.m_sba[SB_3D] = 0;
    const int B = m_iBlockSize > 0 ? m_iBlockSize : 1;
    w.m_swa[SW_SCREEN_Y] = static_cast<int16_t>(getHeight() / B / 2);
    w.m_swa[SW_SCREEN_X] = static_cast<int16_t>(getWidth() / B / 2);
    w.m_swa[SW_SCROLL_Y] = static_cast<int16_t>(w.m_swa[SW_CURSOR_Y] - w.m_swa[SW_SCREEN_Y]);
    w.m_swa[SW_SCROLL_X] = static_cast<int16_t>(w.m_swa[SW_CURSOR_X] - w.m_swa[SW_SCREEN_X]);
    while (w.m_swa[SW_SCREEN_Y] + w.m_swa[SW_SCROLL_Y] < 0)
        w.m_swa[SW_SCROLL_Y]++;
    while (w.m_swa[SW_SCREEN_X] + w.m_swa[SW_SCROLL_X] < 0)
        w.m_swa[SW_SCROLL_X]++;
    while (w.m_swa[SW_SCREEN_Y] + w.m_swa[SW_SCROLL_Y] >= World::MAP)
        w.m_swa[SW_SCROLL_Y]--;
    while (w.m_swa[SW_SCREEN_X] + w.m_swa[SW_SCROLL_X] >= World::MAP)
        w.m_swa[SW_SCROLL_X]--;
    w.m_swa[SW_CURSOR_Y] = static_cast<int16_t>(w.m_swa[SW_SCREEN_Y] + w.m_swa[SW_SCROLL_Y]);
    w.m_swa[SW_CURSOR_X] = static_cast<int16_t>(w.m_swa[SW_SCREEN_X] + w.m_swa[SW_SCROLL_X]);
}
