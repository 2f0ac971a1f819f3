// The ranking: the game-over panel with the best score sent so far and this game's score, and
// the score submission with its result.
#include "game/MainCanvas.h"
#include "texts/JText.h"

namespace {

constexpr int kWhite = 0xFFFFFF;
constexpr int kBlack = 0x000000;
// How long a failed save is shown on the result screen, in frames.
constexpr int kSaveFailFrames = 200;

}  // namespace

// Fills the result window and, for a new record, opens the yes/no question on "yes".
void MainCanvas::drawRank() {
    const int64_t score = m_world.m_la[LA_FUNDS] + m_world.m_la[LA_ASSETS];
    m_tuw.setString(m_iWndRank, 2, LongToFundString(m_world.m_la[LA_SENT], 14));
    m_tuw.setString(m_iWndRank, 4, LongToFundString(score, 14));
    if (score > m_world.m_la[LA_SENT]) {
        m_tuw.setString(m_iWndRank, 5, jtext(Text::RankAskSend));
        openYesNo();
    } else {
        m_tuw.setString(m_iWndRank, 5, jtext(Text::RankNotBest));
    }
}

// Opens the yes/no question on "yes". The answers' colours are set, not swapped: a question
// closed on another screen (the login form) may have left either answer highlighted.
void MainCanvas::openYesNo() {
    m_bYesNo = 1;
    m_iYesNoPos = 0;
    m_iYesNoY = 0;
    for (int i = 0; i < 2; i++) {
        m_tuw.setTextFC(m_iWndYesNo, i, i == 0 ? kBlack : kWhite);
        m_tuw.setTextBC(m_iWndYesNo, i, i == 0 ? kWhite : kBlack);
    }
}

// Sends this game's score with the player's comment; the result screen follows the reply.
void MainCanvas::sendRank() {
    if (m_bSend == 1) return;
    m_bSend = 1;
    const int64_t score = m_world.m_la[LA_FUNDS] + m_world.m_la[LA_ASSETS];
    J_String body("ap=");
    body += World::APPLICATION_ID;
    body += "&re=0&sc=";
    body += score;
    body += "&id=";
    body += toString(m_world.LoginID.data(), static_cast<int>(m_world.LoginID.size()));
    body += "&pa=";
    body += toString(m_world.LoginPass.data(), static_cast<int>(m_world.LoginPass.size()));
    body += "&v0=";
    body += m_sIME;
    startExchange(Exchange::Score, "personal/rank.php?", body.getBytes());
}

// Shows the rank the score got. Only a score the service took counts as sent: after a failure
// the score stays unsent, so the finished game offers sending it again. The game is saved after
// a reply; a score exchange the player abandoned leaves the save as it was.
void MainCanvas::rankDone(const std::vector<int8_t>* reply) {
    rankReply(reply != nullptr ? *reply : std::vector<int8_t>(),
              m_world.m_la[LA_FUNDS] + m_world.m_la[LA_ASSETS]);
    if (reply != nullptr && saveGame(1, 0) == 0) putSaveFailMsg(kSaveFailFrames);
    m_tuw.startCmd(m_iWndRankResultCmd);
    m_iState = SCREEN_RANK_RESULT;
    m_bSend = 0;
    repaint();
}

// Takes the score reply into the result window: "0", one more byte, the players ranked, a tab
// and this player's place. A reply the service gave as a success records the score as sent.
void MainCanvas::rankReply(const std::vector<int8_t>& bytes, int64_t score) {
    J_String reply = textReply(bytes);
    if (reply.charAt(0) == '0') {
        int tab = reply.indexOf("\t", 2);
        if (tab >= 0) {
            // "1234 人中 56 位": the players ranked, then this player's place.
            m_tuw.setString(
                m_iWndRankResultMain, 0,
                jformat(Text::RankPlace, {reply.substring(2, tab), reply.substring(tab + 1)}));
        } else {
            m_tuw.setString(m_iWndRankResultMain, 0, jtext(Text::RankRegistered));
        }
        m_world.m_sba[SB_RANK_SENT] = 1;
        m_world.m_la[LA_SENT] = score;
    } else {
        m_tuw.setString(m_iWndRankResultMain, 0, jtext(Text::CommFailed));
    }
}
