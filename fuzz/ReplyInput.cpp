#include "fuzz/ReplyInput.h"

#include <algorithm>

#include "game/MainCanvas.h"

namespace {

// The part of a text reply the game reads.
constexpr size_t kTextReplyBytes = 1024;
// Where the login fields sit in a save record.
constexpr size_t kLoginOffset = 7;
constexpr size_t kLoginBytes = 30;

}  // namespace

ReplyInput::ReplyInput() : m_game(std::make_unique<MainCanvas>()) {
    MainCanvas& g = *m_game;
    g._wm_size(480, 480);
    g.wm_timer();
    g.m_world.newGame();
    MainCanvas::setSByteA(g.m_world.LoginID.data(), 15, J_String("player-1"));
    MainCanvas::setSByteA(g.m_world.LoginPass.data(), 15, J_String("pa55word"));
    // Saved once, so the record's header says a whole game follows and can be taken back.
    g.saveGame(1, 0);
    m_record = g.m_world.getSaveRecord(1);
}

ReplyInput::~ReplyInput() = default;

std::string ReplyInput::run(const uint8_t* data, size_t size) {
    if (size == 0) return "";
    const std::vector<int8_t> reply(data + 1, data + size);
    switch (data[0] % EXCHANGES) {
        case Login:
            return login(reply);
        case Score:
            return score(reply);
        default:
            return download(reply);
    }
}

void ReplyInput::paintState(int state) {
    MainCanvas& g = *m_game;
    const int was = g.m_iState;
    g.m_iState = state;
    g.paint(g.m_g);
    g.m_iState = was;
}

// A login takes "0" as success and the nickname from the third byte up to the 1,024th; any
// other reply leaves the player logged out, "1" as a refusal and the rest as no answer. The
// nickname is then shown on the entry screen.
std::string ReplyInput::login(const std::vector<int8_t>& reply) {
    MainCanvas& g = *m_game;
    const int taken = g.authReply(reply);
    const bool ok = !reply.empty() && reply[0] == '0';
    // "1" is the service refusing the ID and password; anything else is no answer of it.
    const int expected = ok                                  ? MainCanvas::ANSWER_TAKEN
                         : !reply.empty() && reply[0] == '1' ? MainCanvas::ANSWER_REFUSED
                                                             : MainCanvas::ANSWER_NONE;
    std::string fault;
    if (taken != expected) {
        fault = "login reply taken wrongly";
    } else if (!ok && (g.m_bLogin != 0 || g.m_sNickName)) {
        fault = "a refused login logged in";
    } else if (ok) {
        const size_t end = std::min(reply.size(), kTextReplyBytes);
        const std::vector<int8_t> nick(reply.begin() + std::min<size_t>(2, end),
                                       reply.begin() + end);
        if (g.m_bLogin != 1 || !g.m_sNickName || g.m_sNickName->getBytes() != nick)
            fault = "the nickname is not the reply's";
    }
    if (g.m_sNickName) {
        g.m_tuw.setString(g.m_iWndEntryMain, 0, *g.m_sNickName);
        paintState(12);
    }
    g.m_bLogin = 0;
    g.m_sNickName.reset();
    return fault;
}

// A score reply fills the result window; only a success records the score as sent.
std::string ReplyInput::score(const std::vector<int8_t>& reply) {
    MainCanvas& g = *m_game;
    const int64_t score = g.m_world.m_la[LA_FUNDS] + g.m_world.m_la[LA_ASSETS];
    const int8_t sent = g.m_world.m_sba[SB_RANK_SENT];
    const int64_t best = g.m_world.m_la[LA_SENT];
    g.rankReply(reply, score);
    const bool ok = !reply.empty() && reply[0] == '0';
    std::string fault;
    if (ok && (g.m_world.m_sba[SB_RANK_SENT] != 1 || g.m_world.m_la[LA_SENT] != score))
        fault = "a taken score is not recorded";
    if (!ok && (g.m_world.m_sba[SB_RANK_SENT] != sent || g.m_world.m_la[LA_SENT] != best))
        fault = "a refused score is recorded";
    paintState(14);
    g.m_world.m_sba[SB_RANK_SENT] = sent;
    g.m_world.m_la[LA_SENT] = best;
    return fault;
}

// A download takes the record after the status "0\n" when it is whole and loads, and keeps
// this machine's login fields; anything else leaves the game as it was. A taken game is drawn.
std::string ReplyInput::download(const std::vector<int8_t>& reply) {
    MainCanvas& g = *m_game;
    const int taken = g.downloadReply(reply);
    const std::vector<int8_t> now = g.m_world.getSaveRecord(1);
    std::string fault;
    if (taken == 1 && reply.size() < static_cast<size_t>(2 + World::SAVE_RECORD_BYTES)) {
        fault = "a short download reply was taken";
    } else if (taken == 1 && (reply[0] != '0' || reply[1] != '\n')) {
        fault = "a download reply without the success status was taken";
    } else if (taken == 1) {
        std::vector<int8_t> expected(reply.begin() + 2,
                                     reply.begin() + 2 + World::SAVE_RECORD_BYTES);
        std::copy_n(m_record.begin() + kLoginOffset, kLoginBytes, expected.begin() + kLoginOffset);
        if (now != expected) fault = "the game taken is not the record downloaded";
        paintState(10);
        if (g.setSaveRecord(m_record, 1) != 1) fault = "the game could not be put back";
    } else if (taken != 0) {
        fault = "download reply taken wrongly";
    } else if (now != m_record) {
        fault = "a refused download changed the game";
    }
    return fault;
}
