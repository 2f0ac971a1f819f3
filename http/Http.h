#pragma once
// The online service's connection: one POST whose body is written to a memory stream and whose
// reply is read whole into another, run on a thread of its own by the game, and the launch of the
// desktop's web browser.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/J_String.h"
#include "base/Stream.h"

namespace device {

// Where the online service lives: VALMORE_SERVICE_URL from the environment when it is set,
// otherwise the build's default. Always ends in "/".
std::string serviceUrl();

}  // namespace device

// One request to the service. Everything written to the output stream is the body, sent as it
// is; after connect the input stream holds the reply body, empty when the exchange failed.
class HttpConnection {
public:
    static constexpr int POST = 0;

    // The connection is set up before anything is sent: it can only wait this long.
    static constexpr long CONNECT_TIMEOUT_MS = 5000;
    // The whole exchange, connection included, ends after this.
    static constexpr long EXCHANGE_TIMEOUT_MS = 15000;
    // A longer reply is no reply of the service: it is dropped rather than held in memory.
    static constexpr size_t REPLY_LIMIT = 4 * 1024 * 1024;

    DataOutputStream m_dos;  // the request body; nothing until the first write
    DataInputStream m_dis;   // the reply body after connect

    explicit HttpConnection(const J_String& url);
    explicit HttpConnection(const char* url);

    // Every request is a POST with the form content type, so neither changes anything.
    void setRequestMethod(int) {}
    void setRequestProperty(const char*, const char*) {}
    DataOutputStream& openOutputStream() { return m_dos; }
    DataOutputStream& openDataOutputStream() { return m_dos; }
    // Sends the body and reads the whole reply; a body never written sends nothing. When the
    // cancel flag is given and turns true, the exchange ends within CANCEL_POLL_MS with no reply.
    void connect(const std::atomic<bool>* cancel = nullptr);
    // How often an exchange under way looks at its cancel flag.
    static constexpr int CANCEL_POLL_MS = 20;
    InputStream& openInputStream() { return m_dis; }
    // A new reader over the same reply, from its first byte.
    DataInputStream openDataInputStream() { return DataInputStream(m_dis); }
    void close() {}

    // The client identification sent with every request, made from the system's version.
    static std::string userAgent();

private:
    std::string m_url;
};

// One POST to the service on a thread of its own, so that the game's frames go on while the
// service answers. The game thread hands over the body and takes the reply once done() says it
// is there; the thread touches nothing but its own copy of the request and the reply.
class HttpExchange {
public:
    HttpExchange(std::string url, std::vector<int8_t> body);
    // Abandons an exchange still under way and waits for its thread, which ends at once.
    ~HttpExchange();
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;

    bool done() const { return m_done.load(std::memory_order_acquire); }
    // The reply body once done: empty when the service could not be reached, did not answer
    // in time or the exchange was abandoned.
    const std::vector<int8_t>& reply() const { return m_reply; }
    // Asks the thread to give up; done() follows shortly after.
    void cancel() { m_cancel.store(true); }

private:
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_done{false};
    std::vector<int8_t> m_reply;
    std::thread m_thread;  // last: it starts once everything it uses is made
};

// Opens a browser page; the game calls it with the page's URL.
class IApplication {
public:
    static constexpr int LAUNCH_BROWSER = 1;

    // Opens the first text as a URL in the desktop's web browser without waiting for it.
    // Only http and https addresses are opened. False when the address is not a web page or
    // the desktop's opener could not be started.
    static bool launch(int target, const J_String* texts, int count);
    static bool launch(const char* url);
};
