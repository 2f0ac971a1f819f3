// The clock routine: the game clock runs on in steps that never cross an hour, the hourly work
// running at each boundary before the trains move.
#include <algorithm>

#include "base/Calendar.h"
#include "world/World.h"

// The whole game hour the clock would stand in after ms more game milliseconds.
int World::getHour(int ms) const {
    return static_cast<int>((m_la[LA_CLOCK] + ms) / HOUR_MS);
}

// Advances the game clock by up to ms game milliseconds in steps that never cross an hour,
// running the hourly work at each boundary before the trains move, until the frame's budget of
// real time is spent.
bool World::runClock(int ms, FrameBudget budget) {
    if (ms <= 0 || m_sba[SB_HOLD] > 0) return false;
    int64_t left = ms;
    for (;;) {
        int64_t step = left < HOUR_MS ? left : HOUR_MS;
        int h = getHour(static_cast<int>(step));
        if (h != getHour()) {
            step = static_cast<int64_t>(h) * HOUR_MS - m_la[LA_CLOCK];
            renewPassenger(h % 24);
            develop();
        }
        int64_t adv = advanceTrain(step, budget);
        m_la[LA_CLOCK] += adv;
        left -= adv;
        if (m_la[LA_CLOCK] == GAME_END || adv != step || left <= 0) break;
    }
    turnMonth();
    return true;
}

// At the first instant seen in a new month the money book turns over, a debt grows by 1 % and
// the stations' monthly counts turn over; the month seen is kept.
void World::turnMonth() {
    Calendar c = Calendar::getInstance();
    c.setTimeInMillis(m_la[LA_CLOCK]);
    const int month = c.get(Calendar::MONTH) + 1;
    if (m_iBeforeMonth != 0 && m_iBeforeMonth != month) {
        // The money book turns over first, the month that ended going into the history: the
        // month's debt charge is the new month's first entry.
        turnBook(c.get(Calendar::YEAR) * 12 + month - 2);
        // A debt grows by 1 % a month; the charge stops at a floor far beyond any debt a game
        // runs up, so the funds never leave 64 bits. The player is told what it cost.
        if (m_la[LA_FUNDS] < 0) {
            const int64_t before = m_la[LA_FUNDS];
            if (before > DEBT_FLOOR) {
                m_la[LA_FUNDS] = std::max(before + before / 100, DEBT_FLOOR);
                book(BOOK_INTEREST, m_la[LA_FUNDS] - before);
            }
            if (m_pEvents)
                m_pEvents->message(Text::MsgDebtCharge, DEBT_MESSAGE_FRAMES,
                                   before - m_la[LA_FUNDS]);
        }
        for (int i = 0; i < STATIONS; i++) {
            StationPLM[i] = StationPTM[i];
            StationPTM[i] = 0;
        }
    }
    m_iBeforeMonth = month;
}
