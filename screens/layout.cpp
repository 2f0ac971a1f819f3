// The fonts and the windows of every screen: where each window sits as a
// formula of the drawing size and the font height, its background, and its items
// with their places, colours and first texts.
#include <algorithm>
#include <cstring>
#include <memory>

#include "device/Settings.h"
#include "game/MainCanvas.h"
#include "screens/legend.h"
#include "screens/ui.h"
#include "texts/JText.h"

namespace {

constexpr int kNone = -1;
constexpr int kShadow = 0x1000000;  // a black drop shadow
constexpr int kDarkBlue = 153;
constexpr int kDeepBlue = 102;
constexpr int kGreen = 0x00FF00;
constexpr int kYellow = 0xFFFF00;
constexpr int kCyan = 0x00FFFF;
constexpr int kMagenta = 0xFF00FF;
constexpr int kLightGreen = 0x99FF99;

// The widest of some texts in a language, in half-width cells (a byte each).
int widest(std::initializer_list<Text> ids, Language lang) {
    int cells = 0;
    for (const Text id : ids)
        cells = std::max(cells, static_cast<int>(std::strlen(texts::get(id, lang))));
    return cells;
}

// The width of a menu laid out `japanese` wide for its Japanese words, in the language on
// screen: as much wider as its widest text is longer, so that longer words get a wider menu;
// with `fit`, as much narrower as it is shorter too. In Japanese it is the width it was laid
// out with, at every size.
int menuWidth(int japanese, std::initializer_list<Text> ids, bool fit = false) {
    const int ja = std::max(1, widest(ids, Language::Japanese));
    const int own = widest(ids, texts::language());
    return japanese * (fit ? own : std::max(own, ja)) / ja;
}

}  // namespace

// Makes the three fonts for the shorter side of the canvas, unless they were
// already made for that side; a game object without fonts always gets them.
void MainCanvas::initFont() {
    const int side = std::min(getWidth(), getHeight());
    if (side == DJFont::m_iScr && m_fontM && m_fontS && m_fontT) return;
    DJFont::m_iScr = side;
    m_fontM = DJFont::getFont(DJFont::SIZE_MEDIUM);
    m_fontS = DJFont::getFont(DJFont::SIZE_SMALL);
    m_fontT = DJFont::getFont(DJFont::SIZE_TINY);
}

// Creates every window of the game, once, for the size the canvas has now.
void MainCanvas::setScreen() {
    buildScreen(m_tuw);
}

// Lays every window out again for the size the canvas has now, after the player resized the
// window: places and sizes follow the new size and font, while texts, colours, highlights and
// command cursors stay as the game left them.
void MainCanvas::resizeScreen() {
    initFont();
    m_iDiaSize = chartUnit();
    if (m_iWndTitleBG < 0) return;  // not booted yet: the boot lays the screen out
    auto fresh = std::make_unique<UxWnd2>();
    buildScreen(*fresh);
    takePlaces(*fresh);
    renewBlockSize(0);
    m_lPaintedClock = -1;  // the back buffer holds a picture of the old size
    m_bRepaint = 1;
}

void MainCanvas::takePlaces(const UxWnd2& fresh) {
    UxWnd2& t = m_tuw;
    for (int n = 0; n < UxWnd::MAX; n++) {
        if (fresh.m_iaC[n] == -2 || t.m_iaC[n] == -2) continue;
        t.m_iaY[n] = fresh.m_iaY[n];
        t.m_iaX[n] = fresh.m_iaX[n];
        t.m_iaW[n] = fresh.m_iaW[n];
        t.m_iaV[n] = fresh.m_iaV[n];
        const int items = std::min(t.getTextCount(n), fresh.getTextCount(n));
        for (int i = 0; i < items; i++) {
            const int to = t.getText(n, i);
            const int from = fresh.getText(n, i);
            t.m_t.m_iaY[to] = fresh.m_t.m_iaY[from];
            t.m_t.m_iaX[to] = fresh.m_t.m_iaX[from];
            t.m_t.m_iaW[to] = fresh.m_t.m_iaW[from];
            t.m_t.m_iaV[to] = fresh.m_t.m_iaV[from];
        }
    }
}

void MainCanvas::switchLanguage() {
    const Language from = texts::language();
    const Language to = from == Language::Japanese ? Language::English : Language::Japanese;
    // Every item that still shows the text the layout gave it takes that text in the new
    // language; the texts the game writes (the date, amounts, messages) follow at their next
    // refresh. The windows then take the places and sizes of the new language's layout.
    auto before = std::make_unique<UxWnd2>();
    auto after = std::make_unique<UxWnd2>();
    buildScreen(*before);
    texts::setLanguage(to);
    buildScreen(*after);
    UxWnd2& t = m_tuw;
    for (int n = 0; n < UxWnd::MAX; n++) {
        if (t.m_iaC[n] == -2 || before->m_iaC[n] == -2 || after->m_iaC[n] == -2) continue;
        const int items =
            std::min({t.getTextCount(n), before->getTextCount(n), after->getTextCount(n)});
        for (int i = 0; i < items; i++) {
            if (t.m_t.m_sa[t.getText(n, i)] == before->m_t.m_sa[before->getText(n, i)])
                t.setString(n, i, after->m_t.m_sa[after->getText(n, i)]);
        }
    }
    takePlaces(*after);
    m_bRepaint = 1;
    // Should the file not be written, the language holds until the program ends.
    device::writeSetting(device::SETTINGS_FILE, "lang", texts::languageName(to));
}

int MainCanvas::msgRow() const {
    const int h = m_fontM ? m_fontM->getHeight() : 0;
    return getHeight() / 2 - h / 3 * 2;
}

// A message is centred across, as wide as its layout or as its text needs, up to the whole
// width: a text too wide for its margins keeps its line between the edges, and only a text
// wider than the screen wraps, inside the box, which grows a line at a time.
void MainCanvas::putMsgWindow(int y) {
    placeMsgWindow(y);
    m_tuw.put(m_iWndMsg);
}

// Lays the message window out at row y for its text, as putMsgWindow shows it.
void MainCanvas::placeMsgWindow(int y) {
    const int n = m_iWndMsg;
    const int item = m_tuw.getText(n, 0);
    const int h = m_fontM ? m_fontM->getHeight() : 0;
    if (item < 0 || h <= 0) return;
    const int W = getWidth();
    const int pad = h / 6;
    const J_String& text = m_tuw.m_t.m_sa[item];
    const int textWidth = text.byteLength() * h / 2;
    const int width = std::min(W, std::max(h * 10, textWidth + pad * 2));
    const int left = textWidth > width ? pad : std::min(pad, (width - textWidth) / 2);
    const int inner = width - left * 2;
    m_tuw.m_iaY[n] = y;
    m_tuw.m_iaX[n] = (W - width) / 2;
    m_tuw.m_iaV[n] = width;
    m_tuw.m_iaW[n] = UxGrph::countLines(text, inner, h) * h + pad * 2;
    m_tuw.m_t.m_iaX[item] = left;
    m_tuw.m_t.m_iaV[item] = inner;
}

void MainCanvas::fitEntryComment() {
    const int item = m_tuw.getText(m_iWndEntryMain, 1);
    const int below = m_tuw.getText(m_iWndEntryCmd, 1);
    if (item < 0 || below < 0 || !m_fontM) return;
    const int h = m_fontM->getHeight();
    UxW_Text& t = m_tuw.m_t;
    // Half a row of margin at the right, and a sixth of a row above the commands.
    const int width = getWidth() - m_tuw.m_iaX[m_iWndEntryMain] - t.m_iaX[item] - h / 2;
    const int room = m_tuw.m_iaY[m_iWndEntryCmd] + t.m_iaY[below] - h / 6 -
                     (m_tuw.m_iaY[m_iWndEntryMain] + t.m_iaY[item]);
    std::shared_ptr<DJFont> font = m_fontT;
    for (const auto& f : {m_fontM, m_fontS, m_fontT}) {
        if (f && UxGrph::countLines(t.m_sa[item], width, f->getHeight()) * f->getHeight() <= room) {
            font = f;
            break;
        }
    }
    t.m_iaV[item] = width;
    t.m_fa[item] = font == m_fontM ? nullptr : font;
}

// The timetable chart's unit: a sixtieth of the width, made smaller where the chart would not
// fit between the station editor's windows and the foot of the screen.
int MainCanvas::chartUnit() const {
    const int H = getHeight();
    const int h = m_fontM ? m_fontM->getHeight() : 0;
    int D = getWidth() / 60;
    const int s = m_fontS ? m_fontS->getHeight() : 0;
    while (D > 1 && H / 6 + h * 9 / 2 > H - chartHeight(D, h, s))
        D--;
    return D;
}

// Where the chart's strip starts below the chart's top: under the line of the chosen times.
int MainCanvas::chartStripTop(int D, int h) {
    return std::max(D * 7, h * 7 / 6);
}

// The chart window's height: the times, the strip with its ticks, the hour labels under the
// ticks, and a line of the small font (s high) for the key hint.
int MainCanvas::chartHeight(int D, int h, int s) {
    return chartStripTop(D, h) + D * 5 + h + s * 7 / 6;
}

// Adds every window of the game to t, in the order that numbers them, laid out for the size
// the canvas has now; the window numbers go to the m_iWnd fields.
void MainCanvas::buildScreen(UxWnd2& t) {
    const int H = getHeight();
    const int W = getWidth();
    const int h = m_fontM ? m_fontM->getHeight() : 0;
    const int D = m_iDiaSize;

    // Title screens.
    m_iWndTitleBG = t.add(0, 0, H, W, kBlack);
    t.addText(m_iWndTitleBG, H / 6, W / 2 - h * 16 / 4, kGreen, "Valmore");
    // The credit line keeps its distance from the foot, below a message under the menu.
    t.addText(m_iWndTitleBG, H - h * 5 / 3, W / 2 - h * 18 / 4, kYellow, "(C)VALMORE PROJECT");

    // The three-item menus are three items high, so each item stands on its menu's box.
    m_iWndTitleMenu = t.add(H / 2 - h, W / 2 - h * 2, h * 3, h * 4, kBlack);
    t.addText(m_iWndTitleMenu, 0, 0, kWhite, kBlack, jtext(Text::TitleNew));
    t.addText(m_iWndTitleMenu, h, 0, kWhite, kBlack, jtext(Text::TitleContinue));
    t.addText(m_iWndTitleMenu, h * 2, 0, kWhite, kBlack, jtext(Text::TitleMore));

    // The "more" menus end with the language switch, a fourth item; they stand a row higher
    // than the title menu, so a message under them keeps its place.
    m_iWndTitleSonotaA = t.add(H / 2 - h * 2, W / 2 - h * 5 / 2, h * 4, h * 5, kBlack);
    t.addText(m_iWndTitleSonotaA, 0, 0, kBlack, kWhite, jtext(Text::MoreLogin));
    t.addText(m_iWndTitleSonotaA, h, 0, kWhite, kBlack, jtext(Text::MoreNewId));
    t.addText(m_iWndTitleSonotaA, h * 2, 0, kWhite, kBlack, jtext(Text::MoreSite));
    t.addText(m_iWndTitleSonotaA, h * 3, 0, kWhite, kBlack, jtext(Text::MoreLanguage));

    m_iWndTitleSonotaB = t.add(H / 2 - h * 2, W / 2 - h * 5 / 2, h * 4, h * 5, kBlack);
    t.addText(m_iWndTitleSonotaB, 0, 0, kBlack, kWhite, jtext(Text::MoreSend));
    t.addText(m_iWndTitleSonotaB, h, 0, kWhite, kBlack, jtext(Text::MoreReceive));
    t.addText(m_iWndTitleSonotaB, h * 2, 0, kWhite, kBlack, jtext(Text::MoreSite));
    t.addText(m_iWndTitleSonotaB, h * 3, 0, kWhite, kBlack, jtext(Text::MoreLanguage));

    m_iWndTitleLogin = t.add(H / 2 - h, W / 2 - h * 10 / 2, h * 2, h * 10, kDarkBlue);
    t.addText(m_iWndTitleLogin, 0, 0, kWhite, kDarkBlue, "ID  ");
    t.addText(m_iWndTitleLogin, h, 0, kWhite, kDarkBlue, "PASS");
    t.addText(m_iWndTitleLogin, 0, h * 4 / 2, kWhite, ":");
    t.addText(m_iWndTitleLogin, h, h * 4 / 2, kWhite, ":");
    t.addText(m_iWndTitleLogin, 0, h * 5 / 2, kWhite, " ");
    t.addText(m_iWndTitleLogin, h, h * 5 / 2, kWhite, " ");

    // The command menu and its sub-menus, level with the command that opens them; the
    // sub-menus stand as far right of the menu as its width grows.
    const int cmdW = menuWidth(h * 5 / 2, {Text::CmdTrack, Text::CmdStation, Text::CmdTrains,
                                           Text::CmdLand, Text::CmdFunctions});
    const int subX = h * 9 / 3 + cmdW - h * 5 / 2;
    const int subW = menuWidth(h * 5 / 2, {Text::TrackLay, Text::TrackRemove, Text::StationBuild,
                                           Text::StationRemove, Text::LandBuy, Text::LandSell});
    m_iWndCmd = t.add(h * 2 / 2, h * 2 / 3, h * 69 / 12, cmdW, kBlack);
    t.addText(m_iWndCmd, h * 2 / 12, h / 4, kBlack, kWhite, jtext(Text::CmdTrack));
    t.addText(m_iWndCmd, h * 15 / 12, h / 4, kWhite, kBlack, jtext(Text::CmdStation));
    t.addText(m_iWndCmd, h * 28 / 12, h / 4, kWhite, kBlack, jtext(Text::CmdTrains));
    t.addText(m_iWndCmd, h * 41 / 12, h / 4, kWhite, kBlack, jtext(Text::CmdLand));
    t.addText(m_iWndCmd, h * 54 / 12, h / 4, kWhite, kBlack, jtext(Text::CmdFunctions));

    m_iWndCRail = t.add(h * 12 / 12, subX, h * 14 / 6, subW, kBlack);
    t.addText(m_iWndCRail, h * 2 / 12, h / 4, kWhite, kBlack, jtext(Text::TrackLay));
    t.addText(m_iWndCRail, h * 15 / 12, h / 4, kWhite, kBlack, jtext(Text::TrackRemove));

    m_iWndCStation = t.add(h * 25 / 12, subX, h * 14 / 6, subW, kBlack);
    t.addText(m_iWndCStation, h * 2 / 12, h / 4, kWhite, kBlack, jtext(Text::StationBuild));
    t.addText(m_iWndCStation, h * 15 / 12, h / 4, kWhite, kBlack, jtext(Text::StationRemove));

    // The train sub-menu opens from the train list: beside the list's texts, a quarter font
    // height in from the right edge.
    const int trainW = menuWidth(h * 5 / 2, {Text::TrainPlace, Text::TrainSell});
    const int trainSubX = std::min(W / 5 + h * 11 / 2, W - trainW - h / 4);
    m_iWndCTrain = t.add(h * 2 / 2, trainSubX, h * 14 / 6, trainW, kBlack);
    t.addText(m_iWndCTrain, h * 2 / 12, h / 4, kWhite, kBlack, jtext(Text::TrainPlace));
    t.addText(m_iWndCTrain, h * 15 / 12, h / 4, kWhite, kBlack, jtext(Text::TrainSell));

    m_iWndCTochi = t.add(h * 51 / 12, subX, h * 14 / 6, subW, kBlack);
    t.addText(m_iWndCTochi, h * 2 / 12, h / 4, kWhite, kBlack, jtext(Text::LandBuy));
    t.addText(m_iWndCTochi, h * 15 / 12, h / 4, kWhite, kBlack, jtext(Text::LandSell));

    m_iWndCFunc =
        t.add(h * 64 / 12, subX, h * 14 / 6,
              menuWidth(h * 13 / 2, {Text::FuncTrainNumbers, Text::FuncGuide}, true), kBlack);
    t.addText(m_iWndCFunc, h * 2 / 12, h / 4, kWhite, kBlack, jtext(Text::FuncTrainNumbers));
    t.addText(m_iWndCFunc, h * 15 / 12, h / 4, kWhite, kBlack, jtext(Text::FuncGuide));

    // Message, map coordinates and funds.
    m_iWndMsg = t.add(H / 2 - h / 3 * 2, 0, h * 4 / 3, h * 10, kBlack);
    t.addText(m_iWndMsg, h / 6, h / 6, kWhite, " ");

    m_iWndCoordinate = t.add(h * 15 / 2, h * 11 / 2, h * 4 / 3, h * 15 / 4, kNone);
    t.addText(m_iWndCoordinate, h / 6, h / 6, kWhite, kShadow, " ");
    t.addText(m_iWndCoordinate, h / 6 + h, h / 6, kWhite, kShadow, "");

    m_iWndFund = t.add(H - h * 13 / 6, 0, h * 13 / 6, h * 10, kBlack);
    t.addText(m_iWndFund, h / 6, h / 6, kWhite, jtext(Text::FundFunds));
    t.addText(m_iWndFund, h / 6, h / 6 + h * 5 / 2, kWhite, "99,999,999,999");
    t.addText(m_iWndFund, h * 7 / 6, h / 6, kWhite, jtext(Text::FundAssets));
    t.addText(m_iWndFund, h * 7 / 6, h / 6 + h * 5 / 2, kWhite, "         0");

    m_iWndTrainList = t.add(h * 2 / 2, W / 5, h * 19 / 3, h * 11 / 2, kBlack);
    for (int k = 0; k < 6; k++) {
        t.addText(m_iWndTrainList, h / 6 + h * k, h / 5, kWhite, kBlack, "00 (99,99)");
    }

    // Timetable chart, at two thirds of the height or lifted to keep its foot on the screen:
    // the hour of every second tick centred under it.
    const int diaH = chartHeight(D, h, m_fontS ? m_fontS->getHeight() : 0);
    const int diaY = std::min(H * 2 / 3, H - diaH);
    const int diaX = D == W / 60 ? D * 2 : (W - D * 56) / 2;
    m_iWndDia = t.add(diaY, diaX, diaH, D * 56, kBlack);
    const char* const diaHours[] = {"0", "4", "8", "12", "16", "20", "24"};
    const int labelY = chartStripTop(D, h) + D * 5;
    for (int k = 0; k < 7; k++) {
        const int width = static_cast<int>(std::strlen(diaHours[k])) * h / 2;
        t.addText(m_iWndDia, labelY, D * 4 + D * 8 * k - width / 2, kWhite, kBlack, diaHours[k]);
    }

    m_iWndDiaTime = t.add(diaY, diaX, diaH, D * 56, kNone);
    t.addText(m_iWndDiaTime, h / 6, D * 10 / 2, kWhite, kBlack, "00:00");
    t.addText(m_iWndDiaTime, h / 6, D * 45 / 2, kWhite, kBlack, jtext(Text::RangeTo));
    t.addText(m_iWndDiaTime, h / 6, D * 61 / 2, kWhite, kBlack, "00:00");

    // Junction and station commands and the station's passenger counts.
    m_iWndPointCmd = t.add(H / 6, W / 16, h * 5 / 2,
                           menuWidth(h * 7 / 2, {Text::PointStraight, Text::PointCurve}), kBlack);
    t.addText(m_iWndPointCmd, h / 6, h / 5, kBlack, kCyan, jtext(Text::PointStraight));
    t.addText(m_iWndPointCmd, h / 6 + h, h / 5, kMagenta, kBlack, jtext(Text::PointCurve));

    m_iWndStationCmd = t.add(H / 6, D * 2, h * 9 / 2, h * 9 / 2, kBlack);
    t.addText(m_iWndStationCmd, h / 6, h / 5, kBlack, kCyan, jtext(Text::StationStop));
    t.addText(m_iWndStationCmd, h / 6 + h, h / 5, kMagenta, kBlack, jtext(Text::StationTurnBack));
    t.addText(m_iWndStationCmd, h / 6 + h * 2, h / 5, kYellow, kBlack, jtext(Text::StationStop10));
    t.addText(m_iWndStationCmd, h / 6 + h * 3, h / 5, kLightGreen, kBlack,
              jtext(Text::StationPass));

    m_iWndStationState = t.add(H / 6, W / 2, h * 9 / 2, h * 19 / 4, kDeepBlue);
    t.addText(m_iWndStationState, h / 6, h / 5, kWhite, jtext(Text::StationLastMonth));
    t.addText(m_iWndStationState, h / 6 + h, h / 8, kWhite, "        0");
    t.addText(m_iWndStationState, h / 6 + h * 2, h / 5, kWhite, jtext(Text::StationThisMonth));
    t.addText(m_iWndStationState, h / 6 + h * 3, h / 8, kWhite, "        0");

    // A train's commands and state.
    m_iWndTrainCmd = t.add(
        H / 6, W / 16, h * 7 / 2,
        menuWidth(h * 7 / 2, {Text::TrainLock, Text::TrainDirection, Text::TrainRemove}), kBlack);
    t.addText(m_iWndTrainCmd, h / 6, h / 5, kBlack, kWhite, jtext(Text::TrainLock));
    t.addText(m_iWndTrainCmd, h / 6 + h, h / 5, kWhite, kBlack, jtext(Text::TrainDirection));
    t.addText(m_iWndTrainCmd, h / 6 + h * 2, h / 5, kWhite, kBlack, jtext(Text::TrainRemove));

    m_iWndTrainState = t.add(H * 4 / 7, W * 2 / 3, h * 9 / 4, h * 6 / 2, kBlack);
    t.addText(m_iWndTrainState, h / 6, h / 5, kWhite,
              jformat(Text::TrainPassengers, {J_String("999")}));
    t.addText(m_iWndTrainState, h / 6 + h, h / 5, kWhite, "10:10");

    // The date bar.
    m_iWndDate = t.add(0, 0, h, W * 13 / 20, kNone);
    t.addText(m_iWndDate, 0, 0, kWhite, kShadow,
              jformat(Text::Date, {J_String("01"), jtext(Text::MonthApr), J_String(" 1")}));

    m_iWndTime = t.add(0, W * 14 / 20, h, W * 5 / 20, kNone);
    t.addText(m_iWndTime, 0, 0, kWhite, kShadow, "99:99");

    // Game over and the yes/no question.
    m_iWndRank = t.add(H / 2 - h * 7 / 2, (W - h * 17 / 2) / 2, h * 13 / 2, h * 17 / 2, kDarkBlue);
    const J_String rankTexts[] = {
        jtext(Text::RankGameOver),  J_String(" HI-SCORE"), J_String("0"),
        jtext(Text::RankThisScore), J_String("0"),         jtext(Text::RankAskSend)};
    for (int k = 0; k < 6; k++)
        t.addText(m_iWndRank, h / 6 + h * k, h / 5, kWhite, rankTexts[k]);

    m_iWndYesNo = t.add(H / 2 + h * 6 / 2, (W - h * 18 / 2) / 2, h * 3 / 2, h * 18 / 2, kBlack);
    t.addText(m_iWndYesNo, h / 6, h / 5 + h, kWhite, kBlack, jtext(Text::Yes));
    t.addText(m_iWndYesNo, h / 6, h / 5 + h * 4, kWhite, kBlack, jtext(Text::No));

    // Buying a train: the model row, the colour row, then what the model costs to buy and to
    // run and how fast it goes, a row each, a font height apart. It stands from the date bar
    // down, with its answers right under it and the fund window under them.
    m_iWndBuyTrain = t.add(H / 2 - h * 4, (W - h * 18 / 2) / 2, h * 32 / 6, h * 18 / 2, kDarkBlue);
    const int value = h / 5 + h * 7 / 2;  // where the price, the pace and the running cost stand
    t.addText(m_iWndBuyTrain, h / 6, h / 5, kWhite, kDarkBlue, jtext(Text::BuySpeed));
    t.addText(m_iWndBuyTrain, h * 7 / 6, h / 5, kWhite, kDarkBlue, jtext(Text::BuyColour));
    t.addText(m_iWndBuyTrain, h * 13 / 6, h / 5, kWhite, jtext(Text::BuyCost));
    t.addText(m_iWndBuyTrain, h / 6, h / 5 + h * 5 / 2, kWhite, jtext(Text::ArrowLeft));
    t.addText(m_iWndBuyTrain, h / 6, h / 5 + h * 7 / 2, kWhite, " 3");
    t.addText(m_iWndBuyTrain, h / 6, h / 5 + h * 10 / 2, kWhite, " 4");
    t.addText(m_iWndBuyTrain, h / 6, h / 5 + h * 13 / 2, kWhite, " 5");
    t.addText(m_iWndBuyTrain, h / 6, h / 5 + h * 15 / 2, kWhite, jtext(Text::ArrowRight));
    t.addText(m_iWndBuyTrain, h * 7 / 6, h / 5 + h * 5 / 2, kWhite, kBlack, "          ");
    t.addText(m_iWndBuyTrain, h * 7 / 6, h / 5 + h * 6 / 2, kWhite, kBlack, "FF");
    t.addText(m_iWndBuyTrain, h * 7 / 6, h / 5 + h * 9 / 2, kWhite, kBlack, "FF");
    t.addText(m_iWndBuyTrain, h * 7 / 6, h / 5 + h * 12 / 2, kWhite, kBlack, "FF");
    t.addText(m_iWndBuyTrain, h * 13 / 6, value, kWhite, " ");
    t.addText(m_iWndBuyTrain, h * 19 / 6, h / 5, kWhite, jtext(Text::BuyPace));
    t.addText(m_iWndBuyTrain, h * 19 / 6, value, kWhite, " ");
    t.addText(m_iWndBuyTrain, h * 25 / 6, h / 5, kWhite, jtext(Text::MoneyRunning));
    t.addText(m_iWndBuyTrain, h * 25 / 6, value, kWhite, " ");

    // Score entry and the ranking result, full screen.
    m_iWndEntryMain = t.add(0, 0, H, W, kBlack);
    t.addText(m_iWndEntryMain, h * 14 / 12, h, kWhite, "NO-NAME");
    t.addText(m_iWndEntryMain, h * 40 / 12, h, kWhite, "");
    t.addText(m_iWndEntryMain, h / 12, h / 12, kWhite, jtext(Text::EntryNickname));

    m_iWndEntryCmd = t.add(0, 0, H, W, kNone);
    t.addText(m_iWndEntryCmd, h * 27 / 12, h / 12, kWhite, kGrey, jtext(Text::EntryComment));
    t.addText(m_iWndEntryCmd, h * 94 / 12, h / 12, kWhite, kGrey, jtext(Text::EntryConfirm));
    t.addText(m_iWndEntryCmd, h * 107 / 12, h / 12, kWhite, kGrey, jtext(Text::EntryCancel));

    m_iWndRankResultMain = t.add(0, 0, H, W, kBlack);
    t.addText(m_iWndRankResultMain, h * 14 / 12, h / 2, kWhite, "");

    m_iWndRankResultCmd = t.add(0, 0, H, W, kNone);
    t.addText(m_iWndRankResultCmd, h * 81 / 12, h / 12, kWhite, kGrey, jtext(Text::ResultContinue));
    t.addText(m_iWndRankResultCmd, h * 94 / 12, h / 12, kWhite, kGrey,
              jtext(Text::ResultRankingList));
    t.addText(m_iWndRankResultCmd, h * 107 / 12, h / 12, kWhite, kGrey, jtext(Text::ResultTitle));

    // Guidance on the game screen, in the small font (s high, its half-width characters s / 2
    // wide). The prompt line sits under the date bar, over the map like the date.
    const int s = m_fontS ? m_fontS->getHeight() : 0;
    m_iWndPrompt = t.add(h, 0, s, W, kNone);
    t.addText(m_iWndPrompt, 0, s / 4, kWhite, kShadow, " ");

    // The money panel under the prompt line at the right: a row per kind of money movement and
    // their sum, with this month's and last month's amounts; as wide as the screen where the
    // screen is no wider than its columns.
    const int lastColumn = kMoneyLabel + kMoneyDigits + 1;  // a blank between the amounts
    const int columns = lastColumn + kMoneyDigits;
    const int inner = s / 2 * columns;
    const int mw = std::min(W, inner + s);
    const int pad = (mw - inner) / 2;
    m_iWndMoney = t.add(h + s, W - mw, s * 7 + s / 3, mw, kBlack);
    t.addText(m_iWndMoney, s / 6, pad, kYellow, jtext(Text::MoneyTitle));
    t.addText(m_iWndMoney, s / 6, pad + s / 2 * (kMoneyLabel + kMoneyDigits - 4), kWhite,
              jtext(Text::MoneyThisMonth));
    t.addText(m_iWndMoney, s / 6, pad + s / 2 * (columns - 4), kWhite, jtext(Text::MoneyLastMonth));
    const Text kinds[] = {Text::MoneyFares, Text::MoneyRunning,  Text::MoneyBuilding,
                          Text::MoneySales, Text::MoneyInterest, Text::MoneyTotal};
    for (int k = 0; k < 6; k++) {
        const int y = s / 6 + s * (k + 1);
        t.addText(m_iWndMoney, y, pad, kWhite, jtext(kinds[k]));
        t.addText(m_iWndMoney, y, pad + s / 2 * kMoneyLabel, kWhite, "0");
        t.addText(m_iWndMoney, y, pad + s / 2 * lastColumn, kWhite, "0");
    }

    // The legend under the prompt line at the left, in the tiny font: its title, then a row
    // per thing the map shows, a swatch and a blank before each name. The legend places its
    // rows in columns when it is drawn, as the room above the toolbar changes.
    const int tl = m_fontT ? m_fontT->getHeight() : 0;
    m_iWndLegend =
        t.add(h + s, 0, tl * (kLegendRows + 1) + tl / 3, legendColumnWidth() + tl / 2, kBlack);
    t.addText(m_iWndLegend, tl / 6, tl / 2, kYellow, jtext(Text::LegendTitle));
    for (const LegendRow& row : kLegend)
        t.addText(m_iWndLegend, 0, 0, kWhite, jtext(row.name));
    // The homes and offices a station reaches, placed where it is drawn.
    m_iWndReach = t.add(h + s, 0, s + s / 3, W, kBlack);
    t.addText(m_iWndReach, s / 6, s / 4, kWhite, " ");
    // The month history under the prompt line at the right, in the tiny font (tf high): a title
    // with its page and the figures' names, then a row for each month; as wide as the screen
    // where the screen is no wider than its columns.
    const int tf = m_fontT ? m_fontT->getHeight() : 0;
    const int histColumns = kMoneyLabel + kHistoryFigures * (kHistoryDigits + 1);
    const int histInner = tf / 2 * histColumns;
    const int hw = std::min(W, histInner + tf);
    const int histPad = (hw - histInner) / 2;
    m_iWndMoneyHistory =
        t.add(h + s, W - hw, tf / 6 + tf * (kHistoryMonths + 1) + tf / 3, hw, kBlack);
    t.addText(m_iWndMoneyHistory, tf / 6, histPad, kYellow, " ");
    for (int c = 0; c < kHistoryFigures; c++) {
        t.addText(m_iWndMoneyHistory, tf / 6,
                  histPad + tf / 2 * (kMoneyLabel + c * (kHistoryDigits + 1) + 1), kWhite, " ");
    }
    for (int r = 0; r < kHistoryMonths; r++) {
        const int y = tf / 6 + tf * (r + 1);
        t.addText(m_iWndMoneyHistory, y, histPad, kWhite, " ");
        for (int c = 0; c < kHistoryFigures; c++) {
            t.addText(m_iWndMoneyHistory, y,
                      histPad + tf / 2 * (kMoneyLabel + c * (kHistoryDigits + 1) + 1), kWhite, " ");
        }
    }

    // The timetable editor's key hint, on the chart's last line.
    m_iWndDiaHint = t.add(t.m_iaY[m_iWndDia] + t.m_iaW[m_iWndDia] - s * 7 / 6, t.m_iaX[m_iWndDia],
                          s * 7 / 6, t.m_iaV[m_iWndDia], kBlack);
    t.addText(m_iWndDiaHint, s / 12, s / 4, kWhite, " ");

    // The toolbar across the foot of the map in the tiny font, its one text the game speed, and
    // the tooltip over it: both are placed where they are drawn, as the strip moves above the
    // fund window and the tooltip follows the pointer.
    m_iWndToolbar = t.add(H - tf - tf / 6, 0, tf + tf / 6, W, kBlack);
    t.addText(m_iWndToolbar, 0, 0, kWhite, " ");
    m_iWndToolTip = t.add(H - tf * 5 / 2, 0, tf + tf / 3, W, kBlack);
    t.addText(m_iWndToolTip, tf / 6, tf / 4, kWhite, " ");
    // The first steps in the middle of the screen, in the tiny font: the title, then its lines,
    // as wide as the widest in the language on screen.
    const int guideLines = static_cast<int>(Text::GuideLine10) - static_cast<int>(Text::GuideTitle);
    const int gw = std::min(W, guideCells() * tf / 2 + tf);
    const int gh = tf * (guideLines + 1) + tf / 3;
    m_iWndGuide = t.add(std::max(0, (H - gh) / 2), (W - gw) / 2, gh, gw, kDarkBlue);
    for (int i = 0; i <= guideLines; i++) {
        const Text line = static_cast<Text>(static_cast<int>(Text::GuideTitle) + i);
        t.addText(m_iWndGuide, tf / 6 + tf * i, tf / 2, i == 0 ? kYellow : kWhite, jtext(line));
    }
    // The map information in the tiny font, a line an item, placed and sized where it is drawn.
    m_iWndInfo = t.add(0, 0, tf, W, kBlack);
    for (int i = 0; i < kInfoLines; i++)
        t.addText(m_iWndInfo, 0, 0, kWhite, " ");
}
