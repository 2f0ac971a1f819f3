// The timetable editors of a junction and of a station: a strip of the day's 48 half-hours,
// a slot cursor with a range anchor, and the commands painted onto the chosen range.
#include <algorithm>

#include "game/MainCanvas.h"
#include "screens/ui.h"
#include "texts/JText.h"

namespace {

constexpr int kRepeat = 10;
constexpr int kSlots = 48;
constexpr int kMark = kBlack;
// Colour of each command code in the strip and on its label: straight or stop, curve or turn
// back, ten-minute stop, pass.
constexpr int kCodeColor[4] = {0x00FFFF, 0xFF00FF, 0xFFFF00, 0x99FF99};

}  // namespace

// Moves the slot cursor with left and right, then reads the command window's keys.
int MainCanvas::checkDiaKey(int iWnd) {
    if (keyRepeats(kLeft, kRepeat)) stepDia(-1);
    if (keyRepeats(kRight, kRepeat)) stepDia(1);
    return checkWndKey(iWnd);
}

void MainCanvas::stepDia(int dir) {
    int& P = m_iDiaPos;
    const int F = m_iDiaPF;
    const int S = m_iDiaPS;
    if (dir < 0) {
        // Without a block step the cursor wraps round the day; in block mode it never goes
        // before the anchor.
        P -= S;
        if (S > 1 && P < F) P += S;
        if (S == 1 && P < 0) P = kSlots - 1;
    } else {
        // With an anchor the range may run up to a whole day past it, across midnight.
        P += S;
        if (F == -1 && P == kSlots) P = 0;
        if (S > 1 && F != -1 && F <= P - kSlots) {
            P -= S;
        } else if (F + kSlots < P) {
            P -= S;
        }
    }
    m_bRepaint = 1;
}

// The strip starts four units in from the chart's left edge, below its title row.
void MainCanvas::diaStripOrigin(int& x0, int& y0) const {
    const int D = m_iDiaSize;
    x0 = m_tuw.m_iaX[m_iWndDia] + D * 4;
    y0 = m_tuw.m_iaY[m_iWndDia] + chartStripTop(D, m_fontM ? m_fontM->getHeight() : 0);
}

// One frame of the junction editor: select sets the anchor, then writes straight or curve
// over the range; cancel closes the editor at once.
void MainCanvas::pointDiaFrame() {
    const int r = checkDiaKey(m_iWndPointCmd);
    if (r > 0) {
        selectDia(r);
    } else if (r < 0) {
        m_bPointDia = 0;
        repaint();
        m_world.m_sba[SB_HOLD] = static_cast<int8_t>(m_world.m_sba[SB_HOLD] - kHold);
    }
}

// One frame of the station editor: select sets the anchor, then writes the command over the
// range in blocks of the range's length and selects the next block; cancel steps back one
// stage at a time and finally closes the editor.
void MainCanvas::stationDiaFrame() {
    const int r = checkDiaKey(m_iWndStationCmd);
    if (r > 0) {
        selectDia(r);
    } else if (r < 0) {
        if (!stepBackDia()) {
            m_bStationDia = 0;
            m_world.m_sba[SB_HOLD] = static_cast<int8_t>(m_world.m_sba[SB_HOLD] - kHold);
        }
        repaint();
    }
}

// Select in the open editor: the anchor first, then the command written over the range.
void MainCanvas::selectDia(int r) {
    if (m_iDiaPF == -1) {
        m_iDiaPF = m_iDiaPos;
        m_iDiaPS = 1;
    } else if (m_bPointDia == 1) {
        // A junction writes its switch over the range and is back at a single half-hour.
        const int lo = std::min(m_iDiaPos, m_iDiaPF);
        const int hi = std::max(m_iDiaPos, m_iDiaPF);
        for (int s = lo; s <= hi; s++)
            m_world.apply(cmd::SetSwitch{viewCell(), s % kSlots, r - 1});
        m_iDiaPos %= kSlots;
        m_iDiaPF = -1;
    } else {
        if (m_iDiaPS == 1) m_iDiaPS = World::abs(m_iDiaPos - m_iDiaPF) + 1;
        const int lo = std::min(m_iDiaPos, m_iDiaPF);
        const int hi = std::max(m_iDiaPos, m_iDiaPF);
        // Stop and turn back put the departure mark on the last slot of every block. Command r
        // (1 the first) is rule r - 1.
        const int rule = r - 1;
        for (int s = lo, j = 0; s <= hi; s++, j++) {
            const bool mark = rule <= RULE_TURN_BACK && (j + 1) % m_iDiaPS == 0;
            m_world.apply(
                cmd::SetStopRule{viewCell(), s % kSlots, mark ? rule | RULE_DEPARTS : rule});
        }
        // The next block of the same length is selected, so select again repeats the pattern.
        m_iDiaPF = std::max(m_iDiaPos, m_iDiaPF) + 1;
        if (m_iDiaPF >= kSlots) m_iDiaPF -= kSlots;
        m_iDiaPos = m_iDiaPF + m_iDiaPS - 1;
    }
    repaint();
}

// Cancel's step back through a range, short of closing the editor.
bool MainCanvas::stepBackDia() {
    if (m_iDiaPS > 1) {
        // From the blocks back to a single half-hour range at the anchor.
        m_iDiaPS = 1;
        m_iDiaPos = m_iDiaPF;
    } else if (m_iDiaPF != -1) {
        // From a range back to the half-hour where it started.
        m_iDiaPos = m_iDiaPF;
        m_iDiaPF = -1;
    } else {
        return false;
    }
    m_bRepaint = 1;
    return true;
}

// Shows the chart window and its grid.
void MainCanvas::putDiaMain() {
    m_tuw.put(m_iWndDia);
    putDiaGraduation();
}

// Draws the chart's frame lines and a vertical line every two hours.
void MainCanvas::putDiaGraduation() {
    Graphics* g = m_tug.m_g;
    if (!g || m_iWndDia < 0) return;
    const int D = m_iDiaSize;
    int x0 = 0, y0 = 0;
    diaStripOrigin(x0, y0);
    // The ticks end a pixel above the hour labels under them.
    const int y1 = y0 + D * 5 - 1;
    m_tug.setColor(kWhite);
    g->drawLine(x0, y0, x0 + D * kSlots, y0);
    g->drawLine(x0, y1, x0 + D * kSlots, y1);
    for (int k = 0; k <= 12; k++)
        g->drawLine(x0 + D * 4 * k, y0, x0 + D * 4 * k, y1);
}

// Draws the 48 slots of asb from idx in the colours of their codes with the departure marks,
// then the cursor or the range in black, and writes the times of the cursor or range.
void MainCanvas::putDiaData(const int8_t* asb, int idx) {
    Graphics* g = m_tug.m_g;
    if (!g || !asb || m_iWndDia < 0) return;
    const int D = m_iDiaSize;
    int x0 = 0, y0 = 0;
    diaStripOrigin(x0, y0);
    for (int s = 0; s < kSlots; s++) {
        const int code = asb[idx + s];
        m_tug.setColor(kCodeColor[code & RULE_MASK]);
        g->fillRect(x0 + s * D, y0, D, D * 3);
        // The departure happens at the end of its slot, where a dark bar across the whole
        // strip stands out against the stop and turn-back colours.
        if ((code & RULE_MASK) <= RULE_TURN_BACK && (code & RULE_DEPARTS) != 0) {
            const int w = std::max(2, D / 4);
            m_tug.setColor(kMark);
            g->fillRect(x0 + s * D + D - w, y0, w, D * 3);
        }
    }
    m_tug.setColor(kBlack);
    if (m_iDiaPF == -1) {
        g->drawRect(x0 + m_iDiaPos * D + 1, y0 + 1, D - 2, D * 3 - 2);
        m_tuw.setString(m_iWndDiaTime, 0, createTimeString(m_iDiaPos / 2, (m_iDiaPos & 1) * 30));
        m_tuw.setString(m_iWndDiaTime, 1, J_String(""));
        m_tuw.setString(m_iWndDiaTime, 2, J_String(""));
    } else {
        const int lo = std::min(m_iDiaPos, m_iDiaPF);
        const int last = std::max(m_iDiaPos, m_iDiaPF);
        int hi = last;
        // The part of a range past midnight shows at the start of the strip.
        if (hi >= kSlots) {
            g->fillRect(x0 + 1, y0 + 1, D * (hi - (kSlots - 1)) - 2, D * 3 - 2);
            hi = kSlots - 1;
        }
        if (lo <= hi) g->fillRect(x0 + lo * D + 1, y0 + 1, D * (hi - lo + 1) - 2, D * 3 - 2);
        // The range runs from the start of its first half-hour to the end of its last, which
        // past midnight reads 24:00 and later.
        m_tuw.setString(m_iWndDiaTime, 0, createTimeString(lo / 2, (lo & 1) * 30));
        m_tuw.setString(m_iWndDiaTime, 1, jtext(Text::RangeTo));
        m_tuw.setString(m_iWndDiaTime, 2, createTimeString(last / 2, (last & 1) * 30 + 29));
    }
    m_tuw.put(m_iWndDiaTime);
}

// The junction editor on screen: the chart of its 48 switch settings and its commands.
void MainCanvas::putPointDia() {
    const int j = m_world.searchPointIndex(viewCell().y, viewCell().x);
    if (j < 0) return;
    putDiaMain();
    const std::vector<int8_t> bits = World::toASBFromABit(m_world.PointDD.data(), j * 6, 6);
    putDiaData(bits.data(), 0);
    if (m_bPointCmd == 1) {
        m_tuw.put(m_iWndPointCmd);
        putLitCommand(m_iWndPointCmd);
    }
    putDiaHint();
}

// The station editor on screen: the chart of its 48 stop rules, its passenger counts and its
// commands.
void MainCanvas::putStationDia() {
    const int i = m_world.searchStationIndex(viewCell().y, viewCell().x);
    if (i < 0) return;
    putDiaMain();
    putDiaData(m_world.StationDD.data(), i * kSlots);
    putStationState();
    if (m_bStationCmd == 1) {
        m_tuw.put(m_iWndStationCmd);
        putLitCommand(m_iWndStationCmd);
    }
    m_tuw.put(m_iWndStationState);
    putDiaHint();
}

// Shows above the chart, in the small font, what the keys do at the editor's step.
void MainCanvas::putDiaHint() {
    m_tuw.setString(m_iWndDiaHint, 0, diaHint());
    m_tug.setFont(m_fontS);
    m_tuw.put(m_iWndDiaHint);
    m_tug.setFont(m_fontM);
}

// What the open editor edits: a junction or a station, with its cell as (column, row) the way
// the coordinate window shows the cursor's.
J_String MainCanvas::diaTitle() const {
    return jformat(m_bStationDia == 1 ? Text::DiaTitleStation : Text::DiaTitleJunction,
                   {IntToString(m_world.m_swa[SW_CURSOR_X], 2, ' '),
                    IntToString(m_world.m_swa[SW_CURSOR_Y], 2, ' ')});
}

// What select does next: start a range at the cursor's half-hour, write the chosen command
// up to it, or (a station's block step) write the same blocks again further on.
J_String MainCanvas::diaHint() const {
    if (m_iDiaPF == -1) return jtext(Text::DiaHintFrom);
    if (m_iDiaPS == 1) return jtext(Text::DiaHintTo);
    return jtext(Text::DiaHintNext);
}
