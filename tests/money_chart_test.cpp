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
    pressMoney(3);
    ASSERT_EQ(g->m_bMoney, MainCanvas::MONEY_HISTORY);
    paint();
    EXPECT_EQ(g->m_tuw.m_t.m_iaFC[g->m_tuw.getText(n, 1)], kChartKind[World::BOOK_FARES]);
}

}  // namespace
