// The date and time windows, and the month roll-over that charges debt interest
// and turns the stations' monthly counts over.
#include <algorithm>

#include "device/Calendar.h"
#include "game/MainCanvas.h"
#include "texts/JText.h"

// Refreshes the date and time windows from the game clock and rolls the month over.
void MainCanvas::putDT() {
    Calendar c = Calendar::getInstance();
    c.setTimeInMillis(m_la[LA_CLOCK]);
    int hour = c.get(Calendar::HOUR_OF_DAY);
    int month = c.get(Calendar::MONTH) + 1;
    m_tuw.setString(m_iWndTime, 0, getTimeString_main(c));
    m_tuw.setString(
        m_iWndDate, 0,
        jformat(Text::Date, {IntToString(c.get(Calendar::YEAR) - 1969, 2, ' '),
                             jtext(monthName(month)), IntToString(c.get(Calendar::DATE), 2, ' ')}));
    if (hour != m_iBeforeHour) m_bRepaint = 1;
    if (m_iBeforeMonth != 0 && m_iBeforeMonth != month) {
        // The money book turns over first: the month's debt charge is the new month's first
        // entry.
        turnBook();
        // A debt grows by 1 % a month; the charge stops at a floor far beyond any debt a game
        // runs up, so the funds never leave 64 bits.
        if (m_la[LA_FUNDS] < 0 && m_la[LA_FUNDS] > DEBT_FLOOR) {
            const int64_t before = m_la[LA_FUNDS];
            m_la[LA_FUNDS] = std::max(m_la[LA_FUNDS] + m_la[LA_FUNDS] / 100, DEBT_FLOOR);
            book(BOOK_INTEREST, m_la[LA_FUNDS] - before);
        }
        for (int i = 0; i < STATIONS; i++) {
            StationPLM[i] = StationPTM[i];
            StationPTM[i] = 0;
        }
    }
    m_iBeforeHour = hour;
    m_iBeforeMonth = month;
}

// The time of day of a game instant, as "hh:mm".
J_String MainCanvas::getTimeString(int64_t t) const {
    Calendar c = Calendar::getInstance();
    c.setTimeInMillis(t);
    return getTimeString_main(c);
}

J_String MainCanvas::getTimeString_main(const Calendar& c) {
    return createTimeString(c.get(Calendar::HOUR_OF_DAY), c.get(Calendar::MINUTE));
}

// Two two-digit numbers joined by a colon: 07:05.
J_String MainCanvas::createTimeString(int h, int m) {
    J_String s = IntToString(h, 2, '0');
    s += ":";
    s += IntToString(m, 2, '0');
    return s;
}
