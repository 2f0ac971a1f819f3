// The train list, the train and station state windows and the purchase window: their texts
// and colours, and the keys of the train list.
#include <algorithm>
#include <vector>

#include "game/MainCanvas.h"
#include "screens/ui.h"
#include "texts/JText.h"

namespace {

constexpr int kRepeat = 10;
constexpr int kDim = 0x000066;
constexpr int kChosen = 0xFFFF99;
constexpr int kRows = 6;
constexpr int kLoss = 0xFF3333;  // the colour of debt in the fund window

}  // namespace

// Rewrites the six rows of the train list from the slot shown in row 0: the slot number and
// where its train is, off the map or that the slot is empty.
void MainCanvas::putTrainList() {
    for (int r = 0; r < kRows; r++) {
        const int n = m_iTrainS + r;
        J_String s = IntToString(n + 1, 2, '0');
        s += " ";
        if (n < 0 || n >= World::TRAINS || m_world.TrainY[n] == -2) {
            s += " -----";
        } else if (m_world.TrainY[n] == -1) {
            s += jtext(Text::TrainOffMap);
        } else {
            s += "(";
            s += IntToString(m_world.TrainX[n], 2, ' ');
            s += ",";
            s += IntToString(m_world.TrainY[n], 2, ' ');
            s += ")";
        }
        m_tuw.setString(m_iWndTrainList, r, s);
    }
}

// Moves the highlighted row of the train list, scrolling through the 40 slots at its ends;
// reports select (1) or cancel (-1).
int MainCanvas::checkTrainListKey() {
    if (keyRepeats(kUp, kRepeat)) {
        m_tuw.swapTextColor(m_iWndTrainList, m_iTrainC);
        if (m_iTrainC == 0) {
            if (m_iTrainS > 0) {
                m_iTrainS--;
                putTrainList();
            }
        } else {
            m_iTrainC--;
        }
        m_tuw.swapTextColor(m_iWndTrainList, m_iTrainC);
        m_bRepaint = 1;
    }
    if (keyRepeats(kDown, kRepeat)) {
        m_tuw.swapTextColor(m_iWndTrainList, m_iTrainC);
        m_iTrainC++;
        const int last = m_tuw.getTextCount(m_iWndTrainList) - 1;
        if (m_iTrainC > last) {
            m_iTrainC = last;
            if (m_iTrainS + m_iTrainC < World::TRAINS - 1) {
                m_iTrainS++;
                putTrainList();
            }
        }
        m_tuw.swapTextColor(m_iWndTrainList, m_iTrainC);
        m_bRepaint = 1;
    }
    if (keyRepeats(kLeft, kRepeat) || keyRepeats(kRight, kRepeat)) m_bRepaint = 1;
    if (m_sbaKey[kSelect] == 1) return 1;
    if (m_sbaKey[kCancel] == 1) return -1;
    return 0;
}

// Rewrites the train state window for the train chosen on the map: when its stop ends, or
// its passengers and its cell (column first) while it runs.
void MainCanvas::putTrainState() {
    const int n = m_iTrainNo;
    if (n < 0 || n >= World::TRAINS) return;
    if (m_world.TrainSP[n] < 0) {
        m_tuw.setString(m_iWndTrainState, 0, jtext(Text::TrainStopped));
        m_tuw.setString(m_iWndTrainState, 1,
                        getTimeString(m_world.m_la[LA_CLOCK] - m_world.TrainSP[n]));
    } else {
        m_tuw.setString(
            m_iWndTrainState, 0,
            jformat(Text::TrainPassengers, {IntToString(m_world.getTrainP(n), 3, ' ')}));
        J_String at = IntToString(m_world.TrainX[n], 2, ' ');
        at += ",";
        at += IntToString(m_world.TrainY[n], 2, ' ');
        m_tuw.setString(m_iWndTrainState, 1, at);
    }
}

// Rewrites the passenger counts of last month and this month of the station at the cursor.
void MainCanvas::putStationState() {
    const int i = m_world.searchStationIndex(viewCell().y, viewCell().x);
    if (i < 0) return;
    m_tuw.setString(m_iWndStationState, 1, LongToFundString(m_world.StationPLM[i], 9));
    m_tuw.setString(m_iWndStationState, 3, LongToFundString(m_world.StationPTM[i], 9));
}

// Rewrites the purchase window for the model on offer: the arrows, three speed numbers with
// the model's own picked out, its colour as three hexadecimal values, its price, its pace in
// cells a game hour and its running cost a game hour.
void MainCanvas::putBuyTrain() {
    const int w = m_iWndBuyTrain;
    const int t = offeredModel();
    m_tuw.setTextFC(w, BUY_LEFT, t > 0 ? kWhite : kDim);
    m_tuw.setTextFC(w, BUY_RIGHT, t < World::MODELS - 1 ? kWhite : kDim);

    // Three speed numbers around the model's own, which stays inside 3..30.
    const int chosen = buyChosenFigure();
    for (int k = 0; k < 3; k++) {
        const int item = BUY_SPEED_FIRST + k;
        m_tuw.setString(w, item, IntToString(World::getTrainSpeed(t) + item - chosen, 2, ' '));
        m_tuw.setTextFC(w, item, item == chosen ? kChosen : kGrey);
    }

    // The colour values, each drawn in the colour itself; the channel being edited swapped.
    const int k = m_world.BuyTrainClr[t];
    const int channels[3] = {World::getClrR(k), World::getClrG(k), World::getClrB(k)};
    for (int c = 0; c < 3; c++) {
        m_tuw.setString(w, BUY_RED + c, IntToHex(channels[c], 2, '0'));
        m_tuw.setTextFC(w, BUY_RED + c, k);
        m_tuw.setTextBC(w, BUY_RED + c, kBlack);
    }
    if (m_iYesNoY == -1 && m_iBuyTrainClr >= 1 && m_iBuyTrainClr <= 3) {
        m_tuw.setTextFC(w, BUY_RED - 1 + m_iBuyTrainClr, kBlack);
        m_tuw.setTextBC(w, BUY_RED - 1 + m_iBuyTrainClr, k);
    }
    m_tuw.setString(w, BUY_PRICE, LongToFundString(World::getTrainPrice(t), 0));
    m_tuw.setString(
        w, BUY_PACE,
        jformat(Text::BuyPaceValue, {IntToString(World::getTrainCellsPerHour(t), 0, ' ')}));
    m_tuw.setString(
        w, BUY_UPKEEP,
        jformat(Text::BuyUpkeepValue, {LongToFundString(World::getTrainRunningCostPerHour(t), 0)}));
}

// A square of the offered model's colour a quarter font height past the strip of its values,
// framed in white so that every colour, the window's own blue too, shows.
void MainCanvas::putBuySwatch(Graphics& g) {
    const int w = m_iWndBuyTrain;
    const int h = m_fontM ? m_fontM->getHeight() : 0;
    const int strip = m_tuw.getText(w, BUY_STRIP);
    if (h < 1 || strip < 0) return;
    const int side = h * 3 / 4;
    // A text's box is half a font height a byte wide.
    const int x = m_tuw.m_iaX[w] + m_tuw.m_t.m_iaX[strip] +
                  h * m_tuw.m_t.m_sa[strip].byteLength() / 2 + h / 4;
    const int y = m_tuw.m_iaY[w] + m_tuw.m_t.m_iaY[strip] + (h - side) / 2;
    m_tug.setColor(m_world.BuyTrainClr[offeredModel()]);
    g.fillRect(x, y, side, side);
    m_tug.setColor(kWhite);
    g.drawRect(x, y, side, side);
}

// The model the purchase window offers, kept inside the 28 models.
int MainCanvas::offeredModel() const {
    return m_iBuyTrain < 0 ? 0
                           : (m_iBuyTrain > World::MODELS - 1 ? World::MODELS - 1 : m_iBuyTrain);
}

// The item of the three speed figures that shows the offered model's own: the middle one, or
// the first for the slowest model and the last for the fastest.
int MainCanvas::buyChosenFigure() const {
    const int t = offeredModel();
    if (t == 0) return BUY_SPEED_FIRST;
    if (t == World::MODELS - 1) return BUY_SPEED_FIRST + 2;
    return BUY_SPEED_FIRST + 1;
}

// Rewrites the money panel: each kind of money movement of this month and of last month, and
// the sum of each month, which is what the funds gained (or, negative, lost) in it; losses in
// red like debt in the fund window.
void MainCanvas::putMoney() {
    const int w = m_iWndMoney;
    int64_t sumNow = 0, sumLast = 0;
    for (int k = 0; k <= World::BOOKS; k++) {
        const int64_t now = k < World::BOOKS ? m_world.m_laBookNow[k] : sumNow;
        const int64_t last = k < World::BOOKS ? m_world.m_laBookLast[k] : sumLast;
        if (k < World::BOOKS) {
            sumNow += now;
            sumLast += last;
        }
        const int item = 4 + k * 3;
        m_tuw.setString(w, item, LongToFundString(now, kMoneyDigits));
        m_tuw.setTextFC(w, item, now < 0 ? kLoss : kWhite);
        m_tuw.setString(w, item + 1, LongToFundString(last, kMoneyDigits));
        m_tuw.setTextFC(w, item + 1, last < 0 ? kLoss : kWhite);
    }
}

// Rewrites the month history for its page: the twelve months closed last, oldest at the top,
// each with two figures: fares and running costs on the first page, construction with
// purchases and sales on the second, the debt charge and the funds at the month's end on the
// third. Losses and debt in red.
void MainCanvas::putMoneyHistory() {
    const int w = m_iWndMoneyHistory;
    if (m_bMoney >= MONEY_TRAINS) {
        putTrainMoney();
        return;
    }
    const int page = m_bMoney - MONEY_HISTORY;
    constexpr int kPages = MONEY_TRAINS - MONEY_HISTORY;
    // The chart's page names its two columns: the month's movements and the funds at its end.
    const int figures[kPages][kHistoryFigures] = {{World::BOOK_FARES, World::BOOK_RUNNING},
                                                  {World::BOOK_BUILDING, World::BOOK_SALES},
                                                  {World::BOOK_INTEREST, World::BOOKS},
                                                  {World::BOOKS + 1, World::BOOKS}};
    const Text names[World::BOOKS + 2] = {
        Text::MoneyFares,    Text::MoneyRunning,  Text::MoneyBuilding, Text::MoneySales,
        Text::MoneyInterest, Text::MoneyFundsEnd, Text::MoneyTotal};
    if (page < 0 || page >= kPages) return;
    m_tuw.setString(w, 0,
                    jformat(Text::MoneyHistoryPage,
                            {IntToString(page + 1, 0, ' '), IntToString(kPages, 0, ' ')}));
    // Each kind's name in the colour the chart draws it with, so the table is the chart's key.
    for (int c = 0; c < kHistoryFigures; c++) {
        const int k = figures[page][c];
        m_tuw.setString(w, 1 + c, jtext(names[k]));
        m_tuw.setTextFC(w, 1 + c, k < World::BOOKS ? kChartKind[k] : kWhite);
    }
    const std::vector<World::MonthMoney>& months = m_world.m_vMonths;
    const size_t first = months.size() > kHistoryMonths ? months.size() - kHistoryMonths : 0;
    for (int r = 0; r < kHistoryMonths; r++) {
        const int item = 1 + kHistoryFigures + r * (kHistoryFigures + 1);
        const size_t i = first + static_cast<size_t>(r);
        if (i >= months.size()) {
            for (int c = 0; c <= kHistoryFigures; c++)
                m_tuw.setString(w, item + c, " ");
            continue;
        }
        const World::MonthMoney& m = months[i];
        m_tuw.setString(w, item,
                        jformat(Text::MoneyMonth, {IntToString(m.month / 12 - 1969, 2, ' '),
                                                   jtext(monthName(m.month % 12 + 1))}));
        for (int c = 0; c < kHistoryFigures; c++) {
            const int k = figures[page][c];
            const int64_t v = k < World::BOOKS ? m.book[k] : m.funds;
            // The chart draws its bars where the figures stand.
            const bool chart = m_bMoney == MONEY_CHART;
            m_tuw.setString(w, item + 1 + c,
                            chart ? J_String(" ") : LongToFundString(v, kHistoryDigits));
            m_tuw.setTextFC(w, item + 1 + c, v < 0 ? kLoss : kWhite);
        }
    }
}

int MainCanvas::trainPages() const {
    int owned = 0;
    for (int n = 0; n < World::TRAINS; n++)
        owned += m_world.TrainY[n] != -2 ? 1 : 0;
    return std::max(1, (owned + kHistoryMonths - 1) / kHistoryMonths);
}

int MainCanvas::nextMoneyPanel() const {
    const int next = m_bMoney + 1;
    return next < MONEY_TRAINS + trainPages() ? next : MONEY_OFF;
}

// Rewrites the month history's window for a page of the trains: each train the player owns, by
// its number, with what it earned less what it cost this month and last month; losses in red.
// A page beyond the trains there are now (some were sold) shows the last.
void MainCanvas::putTrainMoney() {
    const int w = m_iWndMoneyHistory;
    std::vector<int> owned;
    for (int n = 0; n < World::TRAINS; n++)
        if (m_world.TrainY[n] != -2) owned.push_back(n);
    const int pages = trainPages();
    const int page = std::min(m_bMoney - MONEY_TRAINS, pages - 1);
    m_tuw.setString(w, 0,
                    jformat(Text::MoneyTrainsPage,
                            {IntToString(page + 1, 0, ' '), IntToString(pages, 0, ' ')}));
    // The months' names stand right-aligned over their figures.
    const Text months[] = {Text::MoneyThisMonth, Text::MoneyLastMonth};
    for (int c = 0; c < kHistoryFigures; c++) {
        const J_String name = jtext(months[c]);
        J_String header;
        for (int k = name.byteLength(); k < kHistoryDigits; k++)
            header += ' ';
        header += name;
        m_tuw.setString(w, 1 + c, header);
    }
    for (int c = 0; c < kHistoryFigures; c++)
        m_tuw.setTextFC(w, 1 + c, kWhite);
    for (int r = 0; r < kHistoryMonths; r++) {
        const int item = 1 + kHistoryFigures + r * (kHistoryFigures + 1);
        const size_t i = static_cast<size_t>(page * kHistoryMonths + r);
        for (int c = 0; c <= kHistoryFigures; c++)
            m_tuw.setString(w, item + c, " ");
        if (i >= owned.size()) {
            if (owned.empty() && r == 0) m_tuw.setString(w, item, jtext(Text::MoneyNoTrains));
            continue;
        }
        const int n = owned[i];
        m_tuw.setString(w, item, jformat(Text::MoneyTrainRow, {IntToString(n + 1, 2, '0')}));
        const World::TrainMoney* months[] = {&m_world.m_aTrainNow[n], &m_world.m_aTrainLast[n]};
        for (int c = 0; c < kHistoryFigures; c++) {
            const int64_t net = months[c]->fares - months[c]->running();
            m_tuw.setString(w, item + 1 + c, LongToFundString(net, kHistoryDigits));
            m_tuw.setTextFC(w, item + 1 + c, net < 0 ? kLoss : kWhite);
        }
    }
}
