// The online service's exchanges: every one is a POST of raw Shift_JIS fields to a path below the
// service's address, run on a thread of its own while the game's frames go on, and login is the
// first of them.
#include <string>

#include "game/MainCanvas.h"
#include "http/Http.h"
#include "screens/ui.h"

namespace {

// Callers look at no more than this much of a text reply.
constexpr int kTextReplyBytes = 1024;

}  // namespace

// The body every exchange but the score starts with: the player's ID and password as typed,
// and the game's application id.
J_String MainCanvas::getPostHed() const {
    J_String s("id=");
    s += toString(m_world.LoginID.data(), static_cast<int>(m_world.LoginID.size()));
    s += "&pass=";
    s += toString(m_world.LoginPass.data(), static_cast<int>(m_world.LoginPass.size()));
    s += "&apl=";
    s += World::APPLICATION_ID;
    return s;
}

// An exchange still under way goes with the game object: its thread is stopped and waited for.
MainCanvas::~MainCanvas() = default;

// Starts an exchange on a thread of its own; the frames look for its end (exchangeFrame). The
// body is made here, on the game thread, so the thread never reads the game.
void MainCanvas::startExchange(Exchange kind, const char* path, std::vector<int8_t> body) {
    m_pExchange = std::make_unique<HttpExchange>(device::serviceUrl() + path, std::move(body));
    m_exchange = kind;
}

// While the service has not answered, the window goes on painting and cancel abandons the
// exchange; once it has, the flow that started it takes the reply.
void MainCanvas::exchangeFrame() {
    if (m_sbaKey[kCancel] == 1) {
        abandonExchange();
        return;
    }
    if (!m_pExchange->done()) return;
    const Exchange kind = m_exchange;
    std::unique_ptr<HttpExchange> ended = std::move(m_pExchange);
    m_exchange = Exchange::None;
    exchangeDone(kind, &ended->reply());
}

// Gives up the exchange under way, if any: the thread ends at once and the flow ends as after
// a failure, with nothing of the reply taken.
void MainCanvas::abandonExchange() {
    if (m_exchange == Exchange::None) return;
    const Exchange kind = m_exchange;
    m_pExchange.reset();
    m_exchange = Exchange::None;
    exchangeDone(kind, nullptr);
}

// The first bytes of a reply as text, as far as the callers read it.
J_String MainCanvas::textReply(const std::vector<int8_t>& reply) {
    const int n = static_cast<int>(reply.size()) < kTextReplyBytes ? static_cast<int>(reply.size())
                                                                   : kTextReplyBytes;
    return J_String(reply, 0, n);
}

// The service's own replies begin with "0" for a request it took and "1" for one it refused;
// anything else did not come from it.
int MainCanvas::answerOf(const std::vector<int8_t>& reply) {
    if (reply.empty()) return ANSWER_NONE;
    if (reply[0] == '0') return ANSWER_TAKEN;
    if (reply[0] == '1') return ANSWER_REFUSED;
    return ANSWER_NONE;
}

// Logs in: on "0" the player is logged in for this run and the nickname follows from the
// third byte. The reply is taken by the flow that waits for it (the login form, the entry
// screen).
void MainCanvas::auth() {
    startExchange(Exchange::Login, "personal/auth.php", getPostHed().getBytes());
}

// Takes the login reply: "0", one more byte, then the nickname. Any other reply, an empty one
// included, leaves an earlier login as it was.
int MainCanvas::authReply(const std::vector<int8_t>& bytes) {
    const int answer = answerOf(bytes);
    if (answer != ANSWER_TAKEN) return answer;
    J_String reply = textReply(bytes);
    m_bLogin = 1;
    m_sNickName = J_String(reply.getBytes(), 2, reply.byteLength() - 2);
    return ANSWER_TAKEN;
}
