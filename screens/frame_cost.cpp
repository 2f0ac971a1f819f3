// What the game costs the machine, under F12: the last second's paint, the ticks' work and the
// game hours the clock ran, in one line at the top right of the game screen.
#include <algorithm>

#include "device/Platform.h"
#include "game/MainCanvas.h"
#include "screens/ui.h"
#include "texts/JText.h"

namespace {

// A number of hundredths with its two decimals: "1.23".
J_String hundredths(int64_t n) {
    J_String s;
    s += static_cast<int32_t>(n / 100);
    s += ".";
    const int64_t rest = n % 100;
    if (rest < 10) s += "0";
    s += static_cast<int32_t>(rest);
    return s;
}

// Milliseconds with two decimals, from microseconds.
J_String milliseconds(int64_t us) {
    return hundredths(us / 10);
}

// Game hours a second: two decimals at the slow speeds, whole hours with separators from 100.
J_String gameHours(int64_t centihours) {
    return centihours < 10000 ? hundredths(centihours)
                              : MainCanvas::LongToFundString(centihours / 100, 0);
}

}  // namespace

void MainCanvas::frameMeasured(int64_t tickUs, int64_t paintUs) {
    // New figures are shown at once, even while the clock is held and nothing else moves.
    if (m_frameMeter.add(tickUs, paintUs, timeGetTime(), m_world.m_la[LA_CLOCK]) &&
        m_bFrameCost == 1)
        repaint();
}

void MainCanvas::putFrameCost() {
    const FrameMeter::Figures& f = m_frameMeter.figures();
    const int t = m_fontT ? m_fontT->getHeight() : 0;
    const int h = fontHeight();
    if (m_bFrameCost == 0 || !f.ready || t <= 0) return;
    const J_String text =
        jformat(Text::FrameCost, {milliseconds(f.paintUs), milliseconds(f.worstPaintUs),
                                  milliseconds(f.workUs), gameHours(f.gameCentihoursPerS)});
    // Right-aligned under the date and time, in the tiny font on a dark box. A screen too narrow
    // for the line wraps it, and the box stands behind every line it takes.
    const int x = std::max(0, getWidth() - text.byteLength() * t / 2 - t / 2);
    const int s = getWidth() - x;
    const int y = h + t / 4;
    m_tug.setFont(m_fontT);
    m_tug.setColor(0x202020);
    m_tug.m_g->fillRect(x, y, s, UxGrph::countLines(text, s, t) * t);
    m_tug.drawStringEx(text, x, y, s, kWhite, -1);
    m_tug.setFont(m_fontM);
}
