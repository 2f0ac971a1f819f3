// The online service's exchanges: every one is a blocking POST of raw Shift_JIS fields to a
// path below the service's address, and login is the first of them.
#include <string>

#include "device/Http.h"
#include "game/MainCanvas.h"

namespace {

// Callers look at no more than this much of a text reply.
constexpr int kTextReplyBytes = 1024;

}  // namespace

// The body every exchange but the score starts with: the player's ID and password as typed,
// and the game's application id.
J_String MainCanvas::getPostHed() const {
    J_String s("id=");
    s += toString(LoginID.data(), static_cast<int>(LoginID.size()));
    s += "&pass=";
    s += toString(LoginPass.data(), static_cast<int>(LoginPass.size()));
    s += "&apl=";
    s += APPLICATION_ID;
    return s;
}

// Sends the body to the path below the service's address and returns the whole reply; the
// reply is empty when the service could not be reached or did not answer in time.
std::vector<int8_t> MainCanvas::postToService(const char* path, const std::vector<int8_t>& body) {
    const std::string url = device::serviceUrl() + path;
    std::unique_ptr<HttpConnection> c =
        Connector::open(J_String(url.c_str()), Connector::READ_WRITE, 1);
    c->setRequestMethod(HttpConnection::POST);
    c->setRequestProperty("Content-Type", "application/x-www-form-urlencoded");
    DataOutputStream& out = c->openDataOutputStream();
    out.write(body);
    out.close();
    c->connect();
    DataInputStream in = c->openDataInputStream();
    std::vector<int8_t> reply = in.m_ca ? *in.m_ca : std::vector<int8_t>();
    in.close();
    c->close();
    return reply;
}

// The first bytes of a reply as text, as far as the callers read it.
J_String MainCanvas::textReply(const std::vector<int8_t>& reply) {
    const int n = static_cast<int>(reply.size()) < kTextReplyBytes ? static_cast<int>(reply.size())
                                                                   : kTextReplyBytes;
    return J_String(reply, 0, n);
}

// Logs in: on "0" the player is logged in for this run and the nickname follows from the
// third byte. Any other reply, an empty one included, leaves an earlier login as it was.
int MainCanvas::auth() {
    return authReply(postToService("personal/auth.php", getPostHed().getBytes()));
}

// Takes the login reply: "0", one more byte, then the nickname.
int MainCanvas::authReply(const std::vector<int8_t>& bytes) {
    J_String reply = textReply(bytes);
    if (reply.charAt(0) != '0') return 0;
    m_bLogin = 1;
    m_sNickName = J_String(reply.getBytes(), 2, reply.byteLength() - 2);
    return 1;
}
