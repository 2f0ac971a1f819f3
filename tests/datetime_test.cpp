#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/MainCanvas.h"
#include "text_helpers.h"

namespace {

class DateTime : public ::testing::Test {
protected:
    std::unique_ptr<MainCanvas> g = std::make_unique<MainCanvas>();
    void SetUp() override {
        g->m_iWndDate = g->m_tuw.add(0, 0, 48, 312);
        g->m_tuw.addText(g->m_iWndDate, 0, 0, 0xFFFFFF, J_String("x"));
        g->m_iWndTime = g->m_tuw.add(0, 336, 48, 120);
        g->m_tuw.addText(g->m_iWndTime, 0, 0, 0xFFFFFF, J_String("x"));
    }
    std::string date() { return bytes(g->m_tuw.m_t.m_sa[g->m_tuw.getText(g->m_iWndDate, 0)]); }
    std::string time() { return bytes(g->m_tuw.m_t.m_sa[g->m_tuw.getText(g->m_iWndTime, 0)]); }
};

TEST_F(DateTime, ShowsGameYearsFromAprilOfYearOne) {
    struct Case {
        int64_t clock;
        const char* date;  // Shift_JIS: 年 94 4E, 月 8C 8E, 日 93 FA
        const char* time;
    } cases[] = {
        {7776000000LL, " 1\x94\x4E 4\x8C\x8E 1\x93\xFA", "00:00"},
        {323395200000LL, "11\x94\x4E 4\x8C\x8E 1\x93\xFA", "00:00"},
        {68169600000LL + 7 * 3600000LL + 5 * 60000LL,
         " 3\x94\x4E 2\x8C\x8E"
         "29\x93\xFA",
         "07:05"},
        {7776000000LL + 86399999LL, " 1\x94\x4E 4\x8C\x8E 1\x93\xFA", "23:59"},
    };
    for (const auto& c : cases) {
        g->m_world.m_la[LA_CLOCK] = c.clock;
        g->putDT();
        EXPECT_EQ(date(), c.date) << c.clock;
        EXPECT_EQ(time(), c.time) << c.clock;
    }
}

TEST_F(DateTime, HourChangeAsksForARepaint) {
    g->m_world.m_la[LA_CLOCK] = 7776000000LL;
    g->putDT();
    g->m_bRepaint = 0;
    g->m_world.m_la[LA_CLOCK] += 60000;
    g->putDT();
    EXPECT_EQ(g->m_bRepaint, 0);
    g->m_world.m_la[LA_CLOCK] += 3600000;
    g->putDT();
    EXPECT_EQ(g->m_bRepaint, 1);
}

TEST_F(DateTime, MonthRollOverChargesDebtAndTurnsCountsOver) {
    g->m_world.StationPTM[0] = 12;
    g->m_world.StationPTM[79] = 7;
    g->m_world.StationPLM[0] = 99;
    g->m_world.m_la[LA_FUNDS] = -12345;
    g->m_world.m_la[LA_CLOCK] =
        7776000000LL + 29LL * 86400000LL + 23 * 3600000LL;  // April 30, 23:00
    g->m_world.m_iBeforeMonth = 0;  // a game just started: never a roll-over
    g->putDT();
    EXPECT_EQ(g->m_world.m_la[LA_FUNDS], -12345);
    EXPECT_EQ(g->m_world.StationPLM[0], 99);
    g->m_world.m_la[LA_CLOCK] += 3600000;  // May 1
    g->putDT();
    EXPECT_EQ(g->m_world.m_la[LA_FUNDS], -12345 + -123);
    EXPECT_EQ(g->m_world.StationPLM[0], 12);
    EXPECT_EQ(g->m_world.StationPTM[0], 0);
    EXPECT_EQ(g->m_world.StationPLM[79], 7);
    g->m_world.m_la[LA_CLOCK] += 3600000;  // the same month again: nothing more
    g->putDT();
    EXPECT_EQ(g->m_world.m_la[LA_FUNDS], -12468);
    EXPECT_EQ(g->m_world.StationPLM[0], 12);
}

TEST_F(DateTime, DebtChargeStopsAtTheFloor) {
    const int64_t floor = World::DEBT_FLOOR;
    struct Case {
        int64_t funds, after;
    } cases[] = {
        {-99, -99},                            // too small a debt to charge
        {-1000, -1010},                        // the ordinary 1 %
        {floor / 2, floor / 2 + floor / 200},  // charged in full
        {floor + 1, floor},                    // charged up to the floor
        {floor, floor},                        // at the floor: nothing more
        {INT64_MIN, INT64_MIN},                // below it too; no overflow
    };
    for (const Case& c : cases) {
        g->m_world.m_la[LA_FUNDS] = c.funds;
        g->m_world.m_la[LA_CLOCK] = 7776000000LL;
        g->m_world.m_iBeforeMonth = 0;
        g->putDT();
        g->m_world.m_la[LA_CLOCK] += 30LL * 86400000LL;  // May 1
        g->putDT();
        EXPECT_EQ(g->m_world.m_la[LA_FUNDS], c.after) << c.funds;
    }
    // Ten years of charges on the deepest debt a saved game may hold stay far above the floor.
    g->m_world.m_la[LA_FUNDS] = -World::MONEY_LIMIT;
    for (int month = 0; month < 120; month++)
        g->m_world.m_la[LA_FUNDS] += g->m_world.m_la[LA_FUNDS] / 100;
    EXPECT_GT(g->m_world.m_la[LA_FUNDS], floor / 1000);
}

// The player hears of a debt when the funds fall below zero and at every month's end while they
// stay there, with what the month's charge cost; never while the funds stay at zero or above.
TEST_F(DateTime, DebtIsToldWhenItBeginsAndAtEachMonthsEnd) {
    g->m_iWndMsg = g->m_tuw.add(0, 0, 48, 480);
    g->m_tuw.addText(g->m_iWndMsg, 0, 0, 0xFFFFFF, J_String("x"));
    auto message = [&]() {
        const std::string shown = bytes(g->m_tuw.m_t.m_sa[g->m_tuw.getText(g->m_iWndMsg, 0)]);
        return g->m_iMsgWait == 0 ? std::string() : shown;
    };
    auto endMonth = [&](int64_t funds) {
        g->m_world.m_la[LA_FUNDS] = funds;
        g->m_iMsgWait = 0;
        g->m_world.m_la[LA_CLOCK] = 7776000000LL;
        g->m_world.m_iBeforeMonth = 0;
        g->putDT();
        g->m_world.m_la[LA_CLOCK] += 30LL * 86400000LL;  // May 1
        g->putDT();
        return message();
    };
    struct Case {
        int64_t funds;
        const char* heard;  // UTF-8; empty for no message
    } cases[] = {
        {-12345, "借入利息 123を支払いました"},
        {-123456789, "借入利息 1,234,567を支払いました"},
        {-99, "借入利息 0を支払いました"},  // still in debt, though too small to charge
        {0, ""},
        {5000, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(endMonth(c.funds), sjis(c.heard)) << c.funds;
    EXPECT_EQ(g->m_iMsgWait, 0);

    // Falling below zero is told once, however deep the debt goes after; climbing out and
    // falling again is told again.
    const char* begins = "資金がマイナスです 毎月1%の利息";
    g->m_world.setFund(100);
    g->m_iMsgWait = 0;
    const struct {
        int64_t funds;
        bool told;
    } steps[] = {{0, false}, {-1, true}, {-5000, false}, {10, false}, {-10, true}};
    for (const auto& s : steps) {
        g->m_iMsgWait = 0;
        g->m_world.setFund(s.funds);
        EXPECT_EQ(message(), s.told ? sjis(begins) : "") << s.funds;
    }
}

TEST_F(DateTime, PositiveFundsEarnNoInterest) {
    g->m_world.m_la[LA_FUNDS] = 5000;
    g->m_world.m_la[LA_CLOCK] = 7776000000LL;
    g->putDT();
    g->m_world.m_la[LA_CLOCK] += 31LL * 86400000LL;
    g->putDT();
    EXPECT_EQ(g->m_world.m_la[LA_FUNDS], 5000);
}

}  // namespace
