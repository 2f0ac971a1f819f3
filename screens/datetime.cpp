// The date and time windows.
#include "base/Calendar.h"
#include "game/MainCanvas.h"
#include "texts/JText.h"

// Refreshes the date and time windows from the game clock (and rolls the month over, where a
// window showed the game before its clock ran).
void MainCanvas::putDT() {
    Calendar c = Calendar::getInstance();
    c.setTimeInMillis(m_world.m_la[LA_CLOCK]);
    int hour = c.get(Calendar::HOUR_OF_DAY);
    int month = c.get(Calendar::MONTH) + 1;
    m_tuw.setString(m_iWndTime, 0, getTimeString_main(c));
    m_tuw.setString(
        m_iWndDate, 0,
        jformat(Text::Date, {IntToString(c.get(Calendar::YEAR) - 1969, 2, ' '),
                             jtext(monthName(month)), IntToString(c.get(Calendar::DATE), 2, ' ')}));
    if (hour != m_iBeforeHour) m_bRepaint = 1;
    m_world.turnMonth();
    m_iBeforeHour = hour;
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
