// The month history's chart, the money key's last page.
#include <gtest/gtest.h>

#include "frame_colours.h"
#include "in_game.h"
#include "screens/ui.h"

namespace {

class MoneyChart : public InGame {
protected:
    void pressMoney(int times) {
        for (int i = 0; i < times; i++)
            press(keycode::kMoney);
    }
};

// Each month's row stacks what brought money to the right of zero and what cost money to the
// left, each kind in its colour, on one scale for the months shown; the funds at the month's
// end stand right of their own zero, or left of it in debt.
TEST_F(MoneyChart, StacksEachKindEitherSideOfZero) {
    World& w = g->m_world;
    // Flows on a scale of 2,100 (month 2's costs), funds on one of 5,000.
    w.m_vMonths = {{1970 * 12 + 3, {1000, -500, 0, 0, 0}, 5000},
                   {1970 * 12 + 4, {0, 0, -1000, 500, -1100}, -3000}};
    pressMoney(5);
    ASSERT_EQ(g->m_bMoney, MainCanvas::MONEY_CHART);
    paint();
    const int n = g->m_iWndMoneyHistory;
    const int t = g->m_fontT->getHeight();
    const int half = t / 2 * kHistoryDigits / 2 - 1;
    // The middle of month row r, `step` pixels right (or left) of figure column c's zero.
    auto at = [&](int c, int r, int step) {
        const int item = g->m_tuw.getText(n, 4 + c);
        const int zero = g->m_tuw.m_iaX[n] + g->m_tuw.m_t.m_iaX[item] + half + 1;
        const int y = g->m_tuw.m_iaY[n] + t / 6 + t * (r + 1) + t / 2;
        return g->m_g.getPixel(zero + step, y);
    };
    const struct {
        const char* what;
        int column, row, step, colour;
    } cases[] = {
        {"fares on the income side", 0, 0, half / 4, kChartKind[0]},
        {"nothing past the fares", 0, 0, half * 3 / 4, kBlack},
        {"running costs on the cost side", 0, 0, -half / 8, kChartKind[1]},
        {"nothing past the running costs", 0, 0, -half / 2, kBlack},
        {"construction from zero on the cost side", 0, 1, -half / 4, kChartKind[2]},
        {"the debt charge after it, to the scale's end", 0, 1, -half * 3 / 4, kChartKind[4]},
        {"sales on the income side", 0, 1, half / 8, kChartKind[3]},
        {"funds to the right, to the scale's end", 1, 0, half - 1, kChartFunds},
        {"a debt to the left", 1, 1, -half / 2, kChartDebt},
        {"no debt on the right", 1, 1, half / 2, kBlack},
    };
    for (const auto& c : cases)
        EXPECT_EQ(at(c.column, c.row, c.step), packed(c.colour)) << c.what;
    // The table's pages name the kinds in the chart's colours.
    pressMoney(4);
    ASSERT_EQ(g->m_bMoney, MainCanvas::MONEY_HISTORY);
    paint();
    EXPECT_EQ(g->m_tuw.m_t.m_iaFC[g->m_tuw.getText(n, 1)], kChartKind[World::BOOK_FARES]);
}

// After the chart the money key shows the trains the player owns, twelve a page, each with what
// it earned less what it cost this month and last; after the last page the panels go.
TEST_F(MoneyChart, TrainPagesShowEachTrainsFaresLessRunningCost) {
    World& w = g->m_world;
    for (int n = 0; n < 13; n++)
        w.TrainY[n * 2] = -1;  // thirteen trains in every other slot
    w.m_aTrainNow[0] = {5000, 1200 * World::RUNNING_UNIT + 5};
    w.m_aTrainLast[0] = {100, 900 * World::RUNNING_UNIT};
    w.m_aTrainNow[24] = {7, 0};
    pressMoney(6);
    ASSERT_EQ(g->m_bMoney, MainCanvas::MONEY_TRAINS);
    paint();
    const int n = g->m_iWndMoneyHistory;
    // Row r's label (c = 0), this month's figure (1) and last month's (2).
    auto row = [&](int r, int c) { return text(n, 3 + r * 3 + c); };
    EXPECT_EQ(text(n, 0), sjis("列車 1/2"));
    EXPECT_EQ(row(0, 0), sjis("列車01"));
    EXPECT_EQ(row(0, 1), sjis("     3,800"));
    EXPECT_EQ(row(0, 2), sjis("      -800"));
    EXPECT_EQ(g->m_tuw.m_t.m_iaFC[g->m_tuw.getText(n, 3 + 2)], kChartDebt);
    EXPECT_EQ(row(11, 0), sjis("列車23"));
    pressMoney(1);
    paint();
    EXPECT_EQ(text(n, 0), sjis("列車 2/2"));
    EXPECT_EQ(row(0, 0), sjis("列車25"));
    EXPECT_EQ(row(0, 1), sjis("         7"));
    EXPECT_EQ(row(1, 0), " ");
    pressMoney(1);
    EXPECT_EQ(g->m_bMoney, MainCanvas::MONEY_OFF);

    // Without trains one page says so.
    w.TrainY.fill(-2);
    pressMoney(6);
    paint();
    EXPECT_EQ(text(n, 0), sjis("列車 1/1"));
    EXPECT_EQ(row(0, 0), sjis("列車なし"));
}

}  // namespace
