// The month history's chart: where the funds went, month by month, as bars the eye can compare
// before it reads a figure.
#include <algorithm>
#include <vector>

#include "game/MainCanvas.h"
#include "screens/ui.h"

namespace {

// A bar from `from` to `to` of `scale` (both counted from zero, either sign) across a half of
// `half` pixels either side of the centre column cx, in row y..y+h.
void bar(MainCanvas& c, Graphics& g, int colour, int cx, int half, int64_t scale, int64_t from,
         int64_t to, int y, int h) {
    if (scale <= 0 || from == to) return;
    const int a = cx + static_cast<int>(from * half / scale);
    const int b = cx + static_cast<int>(to * half / scale);
    // Every movement at least a pixel wide, so that a small one still shows.
    const int x0 = std::min(a, b), x1 = std::max({a, b, x0 + 1});
    c.m_tug.setColor(colour);
    g.fillRect(x0, y, x1 - x0, h);
}

}  // namespace

// Each month's row: in the first column the kinds that brought money stacked to the right of
// zero and those that cost money to the left, on one scale for the twelve months; in the
// second the funds at the month's end, right of zero or, in debt, left of it, on a scale of
// their own. A grey line marks zero in each.
void MainCanvas::putMoneyChart(Graphics& g) {
    const int w = m_iWndMoneyHistory;
    const int t = m_fontT ? m_fontT->getHeight() : 0;
    if (w < 0 || t <= 0) return;
    const std::vector<World::MonthMoney>& months = m_world.m_vMonths;
    const size_t first = months.size() > kHistoryMonths ? months.size() - kHistoryMonths : 0;
    int64_t flows = 0, funds = 0;
    for (size_t i = first; i < months.size(); i++) {
        int64_t in = 0, out = 0;
        for (int64_t v : months[i].book)
            (v > 0 ? in : out) += v;
        flows = std::max({flows, in, -out});
        funds = std::max(funds, months[i].funds < 0 ? -months[i].funds : months[i].funds);
    }
    const int top = m_tuw.m_iaY[w] + t / 6 + t;
    for (int c = 0; c < kHistoryFigures; c++) {
        const int item = m_tuw.getText(w, 1 + kHistoryFigures + 1 + c);
        if (item < 0) return;
        const int half = t / 2 * kHistoryDigits / 2 - 1;
        const int cx = m_tuw.m_iaX[w] + m_tuw.m_t.m_iaX[item] + half + 1;
        m_tug.setColor(kGrey);
        g.fillRect(cx, top, 1, t * kHistoryMonths);
        for (int r = 0; r < kHistoryMonths; r++) {
            const size_t i = first + static_cast<size_t>(r);
            if (i >= months.size()) break;
            const World::MonthMoney& m = months[i];
            const int y = top + r * t + t / 6;
            const int h = t - t / 3;
            if (c == 1) {
                bar(*this, g, m.funds < 0 ? kChartDebt : kChartFunds, cx, half, funds, 0, m.funds,
                    y, h);
                continue;
            }
            int64_t in = 0, out = 0;
            for (int k = 0; k < World::BOOKS; k++) {
                const int64_t v = m.book[k];
                int64_t& end = v > 0 ? in : out;
                bar(*this, g, kChartKind[k], cx, half, flows, end, end + v, y, h);
                end += v;
            }
        }
    }
}
