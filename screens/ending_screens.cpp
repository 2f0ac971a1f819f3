// The end of a game: the result over the map with the offer to send the score, the entry of
// the nickname and comment, the score on its way, and the place it took in the ranking.
#include "device/TextEntry.h"
#include "game/MainCanvas.h"
#include "screens/screens.h"
#include "screens/ui.h"
#include "texts/JText.h"

namespace {

// Whether the score is better than the one last sent, so that sending it is offered.
bool scoreToSend(const MainCanvas& g) {
    const World& w = g.m_world;
    return w.m_la[LA_FUNDS] + w.m_la[LA_ASSETS] > w.m_la[LA_SENT];
}

// Back to the title menu.
void toTitle(MainCanvas& g) {
    g.m_tuw.startCmd(g.m_iWndTitleMenu);
    g.m_iState = SCREEN_TITLE;
    g.repaint();
}

// Ten years over: yes opens the score entry (after fetching the nickname once logged in), no
// or a dismissed result goes back to the title.
void tickGameOver(MainCanvas& g, int) {
    if (!scoreToSend(g)) {
        if (g.m_sbaKey[kSelect] == 1 || g.m_sbaKey[kCancel] == 1) toTitle(g);
        return;
    }
    const int r = g.checkYesNoKey(0, 0);
    if (r == 1 && !g.m_sNickName && g.m_world.LoginID[0] != 0) {
        // The entry screen shows the nickname: a login fetches it first.
        g.m_tuw.setString(g.m_iWndRank, 5, jtext(Text::LoggingIn));
        g.startExchange(MainCanvas::Exchange::Nickname, "personal/auth.php",
                        g.getPostHed().getBytes());
        g.repaint();
    } else if (r == 1) {
        g.openScoreEntry();
    } else if (r == 2) {
        toTitle(g);
    }
}

// The map as the game ended, its date and time, and the result.
void paintResult(MainCanvas& g, Graphics& out) {
    g.putMap(out);
    g.m_tuw.put(g.m_iWndDate);
    g.m_tuw.put(g.m_iWndTime);
    g.m_tuw.put(g.m_iWndRank);
}

void paintGameOver(MainCanvas& g, Graphics& out) {
    paintResult(g, out);
    // No answer to choose while the nickname is fetched.
    if (scoreToSend(g) && !g.exchangeBusy()) {
        g.m_tuw.setY(g.m_iWndYesNo, g.getHeight() / 2 + g.fontHeight() * 6 / 2);
        g.m_tuw.put(g.m_iWndYesNo);
    }
}

PointerTarget pointGameOver(const MainCanvas& g) {
    if (scoreToSend(g)) return {PointerTarget::YesNo, 0, 0};
    return {PointerTarget::Dismiss, -1, 0};
}

// The nickname and comment: the comment row opens the entry box, send sends, back returns to
// the offer.
void tickScoreEntry(MainCanvas& g, int) {
    if (MainCanvas::m_b2IME == 3) {
        g.m_tuw.setString(g.m_iWndEntryMain, 1, MainCanvas::m_sIME);
        MainCanvas::m_b2IME = 0;
        g.repaint();
        return;
    }
    const int r = g.checkWndKey(g.m_iWndEntryCmd);
    if (r == 1) {
        MainCanvas::m_b2IME = 1;
        g.m_iIMEDisplay = MainCanvas::ENTRY_PLAIN;
        g.m_iIMEInput = device::ENTRY_TEXT;
    } else if (r == 2) {
        g.m_tuw.setString(g.m_iWndRank, 5, jtext(Text::Sending));
        g.m_iState = SCREEN_SENDING_SCORE;
        g.repaint();
    } else if (r == 3 || r < 0) {
        g.m_tuw.startCmd(g.m_iWndEntryCmd);
        g.m_iState = SCREEN_GAME_OVER;
        g.openYesNo();
        g.repaint();
    }
}

void paintScoreEntry(MainCanvas& g, Graphics&) {
    g.fitEntryComment();
    g.m_tuw.put(g.m_iWndEntryMain);
    g.m_tuw.put(g.m_iWndEntryCmd);
}

PointerTarget pointScoreEntry(const MainCanvas& g) {
    return menuTarget(g.m_iWndEntryCmd);
}

// The result screen follows the reply (rankDone).
void tickSendingScore(MainCanvas& g, int) {
    g.sendRank();
}

// The place in the ranking: play on, open the ranking list, or go back to the title.
void tickRankResult(MainCanvas& g, int) {
    const int r = g.checkWndKey(g.m_iWndRankResultCmd);
    if (r == 1) {
        g.m_iState = SCREEN_GAME;
        g.m_tuw.endCmd(g.m_iWndRankResultCmd);
        g.repaint();
    } else if (r == 2) {
        g.openBrowser("personal/putrank.php?ap=tarvo");
    } else if (r == 3) {
        g.m_iState = SCREEN_TITLE;
        g.m_tuw.startCmd(g.m_iWndTitleMenu);
        g.m_tuw.endCmd(g.m_iWndRankResultCmd);
        g.repaint();
    }
}

void paintRankResult(MainCanvas& g, Graphics&) {
    g.m_tuw.put(g.m_iWndRankResultMain);
    g.m_tuw.put(g.m_iWndRankResultCmd);
    // A save that failed, or a ranking list that could not be opened, under the result's lines
    // and above the commands.
    if (g.m_iMsgWait != 0) {
        const int h = g.fontHeight();
        const int item = g.m_tuw.getText(g.m_iWndRankResultMain, 0);
        const int lines =
            item < 0 ? 1 : UxGrph::countLines(g.m_tuw.m_t.m_sa[item], g.m_tuw.m_t.m_iaV[item], h);
        g.putMsgWindow(h * 14 / 12 + lines * h + h / 6);
    }
}

PointerTarget pointRankResult(const MainCanvas& g) {
    return menuTarget(g.m_iWndRankResultCmd);
}

}  // namespace

extern const ScreenRow kGameOverScreen, kScoreEntryScreen, kSendingScoreScreen, kRankResultScreen;
const ScreenRow kGameOverScreen = {.state = SCREEN_GAME_OVER,
                                   .shown = true,
                                   .inGame = true,
                                   .showsMap = true,
                                   .tick = tickGameOver,
                                   .paint = paintGameOver,
                                   .pointer = pointGameOver};
const ScreenRow kScoreEntryScreen = {.state = SCREEN_SCORE_ENTRY,
                                     .shown = true,
                                     .inGame = true,
                                     .showsMap = false,
                                     .tick = tickScoreEntry,
                                     .paint = paintScoreEntry,
                                     .pointer = pointScoreEntry};
const ScreenRow kSendingScoreScreen = {.state = SCREEN_SENDING_SCORE,
                                       .shown = true,
                                       .inGame = true,
                                       .showsMap = true,
                                       .tick = tickSendingScore,
                                       .paint = paintResult,
                                       .pointer = noTarget};
const ScreenRow kRankResultScreen = {.state = SCREEN_RANK_RESULT,
                                     .shown = true,
                                     .inGame = true,
                                     .showsMap = false,
                                     .tick = tickRankResult,
                                     .paint = paintRankResult,
                                     .pointer = pointRankResult};
