// Screen composition: which windows each screen state shows, in drawing order.
#include <algorithm>
#include <vector>

#include "game/MainCanvas.h"
#include "screens/screens.h"

// Composes the screen of the current state into g, one whole frame between
// lock and unlock. Nothing is drawn before boot or while text entry is open.
void MainCanvas::paint(Graphics& g) {
    if (!screenRow(m_iState).shown || m_b2IME != 0) return;
    m_bPaint = 1;
    g.lock();
    m_tuw.beginFrame();
    m_tug.m_g = &g;
    m_tuw.m_tug = &m_tug;
    m_tuw.m_t.m_tug = &m_tug;
    m_tug.setFont(m_fontM);
    screenRow(m_iState).paint(*this, g);

    g.unlock(1);
    m_bRepaint = 0;
    m_bPaint = 0;
}

namespace {

// The rows of pixels a map cell covers on screen, top and bottom exclusive.
struct Span {
    int top, bottom;
};

}  // namespace

void MainCanvas::keepQuestionOffPlan(int& y, int& yesNoY, int foot) {
    const World& w = m_world;
    const int B = m_iBlockSize;
    const int H = getHeight();
    const int h = m_fontM ? m_fontM->getHeight() : 0;
    const int s = m_fontS ? m_fontS->getHeight() : 0;
    if (B < 1) return;
    // What the question is about: the planned cells with the anchor, or the cursor's cell.
    std::vector<Span> cells;
    const auto add = [&](int yx) {
        const int top = H - (yx / World::MAP - w.m_swa[SW_SCROLL_Y] + 1) * B;
        if (top + B > 0 && top < H) cells.push_back({top, top + B});
    };
    if (w.m_iFY != -1) {
        for (int i = 0; i < w.m_iPlanCount; i++)
            add(w.m_swaPlanYX[i]);
        add(w.m_iFY * World::MAP + w.m_iFX);
    }
    add(w.m_swa[SW_CURSOR_Y] * World::MAP + w.m_swa[SW_CURSOR_X]);
    const int msgH = m_tuw.m_iaW[m_iWndMsg];
    const int yesNoH = m_tuw.m_iaW[m_iWndYesNo];
    // How many of those cells a question from row y0 with its answers at y1 would cover.
    const auto covered = [&](int y0, int y1) {
        int n = 0;
        for (const Span& c : cells)
            n += c.top < y1 + yesNoH && y0 < c.bottom ? 1 : 0;
        return n;
    };
    // Where it stands now, right under the prompt line, or down at the foot: the first place
    // that covers fewest.
    const int topY = h + s + h / 12;
    const int places[3][2] = {
        {y, yesNoY}, {topY, topY + msgH}, {foot - yesNoH - msgH, foot - yesNoH}};
    int best = 0;
    for (int i = 1; i < 3; i++) {
        if (covered(places[i][0], places[i][1]) < covered(places[best][0], places[best][1]))
            best = i;
    }
    y = places[best][0];
    yesNoY = places[best][1];
}

bool MainCanvas::panelsHaveRoom() const {
    return m_bCmd == 0 && m_bTrain == 0 && m_bTrainCmd == 0 && m_bPointDia == 0 &&
           m_bStationDia == 0 && m_bBuyTrain == 0 && m_bYesNo == 0 && m_iMsgWait == 0 &&
           m_bGuide == 0;
}

bool MainCanvas::moneyAsked() const {
    return m_bMoney != MONEY_OFF && panelsHaveRoom();
}

bool MainCanvas::moneyShown() const {
    // Where the legend is on and the two would overlap, the legend asked for keeps the place.
    const bool crowded =
        legendShown() && m_tuw.m_iaX[m_iWndLegend] + legendWidth() > m_tuw.m_iaX[moneyWindow()];
    return moneyAsked() && !crowded;
}

// The map and the windows of the game screen, later ones over earlier ones.
void MainCanvas::paintGame() {
    // A repaint for a cursor move inside the command menu or a timetable editor
    // keeps the map picture the back buffer already holds, unless the clock moved since that
    // picture was drawn: the date and time windows have no background of their own, so the
    // old time would show through the new one. A 3D frame starts from a swapped buffer, which
    // holds nothing to keep, so its scene is always rendered.
    // The picture is kept only within the mode it was drawn in: opening an editor hides windows
    // the last picture shows.
    const int mode = m_bCmd | m_bPointDia << 1 | m_bStationDia << 2;
    const bool keepMap = mode != 0 && mode == m_iPaintedMode && m_bRepaint == 1;
    if (!keepMap || m_lPaintedClock != m_world.m_la[LA_CLOCK] || m_world.m_sba[SB_3D] != 0) {
        putMap(*m_tug.m_g);
        m_lPaintedClock = m_world.m_la[LA_CLOCK];
    }
    putReachCells(*m_tug.m_g);
    m_iPaintedMode = mode;
    m_tuw.put(m_iWndDate);
    m_tuw.put(m_iWndTime);
    // The fund window makes room for a timetable editor, which holds the clock.
    const bool editor = m_bPointDia == 1 || m_bStationDia == 1;
    if (fundShown() && !editor) m_tuw.put(m_iWndFund);
    if (m_iCursor != 0) {
        putHover(*m_tug.m_g);
        putCursor(*m_tug.m_g);
    } else if (m_world.m_iFY != -1) {
        putPlan();
    }
    // Under the date bar, in the small font: what is being done and what select does next, or
    // which timetable is open.
    m_tug.setFont(m_fontS);
    const J_String prompt = editor ? diaTitle() : commandPrompt();
    if (prompt.length() > 0) {
        m_tuw.setString(m_iWndPrompt, 0, prompt);
        m_tuw.put(m_iWndPrompt);
    }
    // The money panel over the map while no other window or message is on screen: it makes
    // way for the menus, the train's windows, the editors, the questions and the messages.
    if (moneyShown() && m_bMoney == MONEY_MONTHS) {
        putMoney();
        m_tuw.put(m_iWndMoney);
    }
    // The legend beside it at the left, in the same place in the order of windows.
    if (legendShown()) {
        m_tug.setFont(m_fontT);
        putLegend(*m_tug.m_g);
    }
    putReachCounts();
    if (moneyShown() && m_bMoney >= MONEY_HISTORY) {
        m_tug.setFont(m_fontT);
        putMoneyHistory();
        m_tuw.put(m_iWndMoneyHistory);
        if (m_bMoney == MONEY_CHART) putMoneyChart(*m_tug.m_g);
    }
    // What the cell under the resting pointer, or the cursor's, holds: over the panels.
    putInfo();
    putFrameCost();
    m_tug.setFont(m_fontM);
    if (m_bCmd == 1) {
        m_tuw.put(m_iWndCmd);
        if (m_bCRail == 1) m_tuw.put(m_iWndCRail);
        if (m_bCTrain == 1) m_tuw.put(m_iWndCTrain);
        if (m_bCStation == 1) m_tuw.put(m_iWndCStation);
        if (m_bCTochi == 1) m_tuw.put(m_iWndCTochi);
        if (m_bCFunc == 1) m_tuw.put(m_iWndCFunc);
    }
    // The purchase window takes the place of the train list until it closes.
    if (m_bTrain == 1 && m_bBuyTrain == 0) m_tuw.put(m_iWndTrainList);
    // The train sub-menu also opens from the train list, where the command menu is closed.
    if (m_bCTrain == 1) m_tuw.put(m_iWndCTrain);
    if (m_iArrow != -1) drawArrow();
    if (m_bPointDia == 1) putPointDia();
    if (m_bStationDia == 1) putStationDia();
    if (m_bTrainCmd == 1) m_tuw.put(m_iWndTrainCmd);
    if (m_iTrainNo != -1) {
        putTrainState();
        m_tuw.put(m_iWndTrainState);
    }
    if (m_bBuyTrain == 1) {
        putBuyTrain();
        m_tuw.put(m_iWndBuyTrain);
        putBuySwatch(*m_tug.m_g);
    }
    // A message during a purchase waits for a key in the place of the yes/no question.
    const bool askBuy = m_bBuyTrain == 1 && m_iMsgWait != 0;
    const int H = getHeight();
    // A purchase's answers stand right under its window, the other questions' three fifths down.
    int yesNoY =
        m_bBuyTrain == 1 ? m_tuw.m_iaY[m_iWndBuyTrain] + m_tuw.m_iaW[m_iWndBuyTrain] : H * 3 / 5;
    if (m_iMsgWait != 0) {
        int y = askBuy ? yesNoY : msgRow();
        if (m_bYesNo == 1 && m_bBuyTrain == 0) {
            // A cost question's answers stand below it, and both stay above the fund window.
            placeMsgWindow(y);
            const int msgH = m_tuw.m_iaW[m_iWndMsg];
            const int yesNoH = m_tuw.m_iaW[m_iWndYesNo];
            const int h = m_fontM ? m_fontM->getHeight() : 0;
            const int foot = fundShown() && !editor ? H - h * 13 / 6 : H;
            yesNoY = std::min(std::max(yesNoY, y + msgH), foot - yesNoH);
            y = std::min(y, yesNoY - msgH);
            keepQuestionOffPlan(y, yesNoY, foot);
        }
        putMsgWindow(y);
    }
    if (m_bYesNo == 1 && !askBuy) {
        m_tuw.setY(m_iWndYesNo, yesNoY);
        m_tuw.put(m_iWndYesNo);
    }
    if (m_bGuide == 1) {
        m_tug.setFont(m_fontT);
        m_tuw.put(m_iWndGuide);
        m_tug.setFont(m_fontM);
    }
    putToolbar();
}
