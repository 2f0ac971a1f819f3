#pragma once
// The server's front door: cpp-httplib's request handling, fed by connections that this file
// owns and bounds. One thread watches every connection and reads each request whole — header
// lines and body, however slowly they come — before a worker runs it, so a slow or idle client
// costs a few bytes of memory and never a worker. A connection may take only so long to send
// its request, so many bytes of header lines and body, so many requests kept alive, and an
// address only so many connections at once; replies go out whole without Nagle's delay, and
// pipelined requests are answered in order. The listening socket is exclusive: a second server
// on the same address fails to start instead of sharing it.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace server {

struct FrontLimits {
    int threads = 32;                // requests run at once
    int perAddress = 8;              // connections at once from one address
    int backlog = 1024;              // connections waiting to be accepted
    size_t headerBytes = 16 * 1024;  // request line and header lines together
    int headerLines = 100;
    size_t bodyBytes = 64 * 1024;
    int ioTimeoutMs = 5000;        // a read or write that makes no progress
    int requestTimeoutMs = 10000;  // the whole request, from its first byte; and the reply
    int keepAliveMs = 2000;        // an idle connection waits this long for its next request
    int keepAliveRequests = 100;
    std::string proxy;  // the trusted front's address: its connections are not capped
};

// The state of the request a worker runs, for the handlers.
namespace request {
// The connection closes after this reply: its body is left unread.
void closeAfterReply();
bool headersTooLarge();
bool bodyTooLarge();
bool timedOut();
// When the request's first byte arrived (now when no front reads it).
std::chrono::steady_clock::time_point started();
}  // namespace request

class Front : public httplib::Server {
public:
    explicit Front(FrontLimits limits);
    ~Front() override;

    // Binds the address for this server alone; port 0 takes a free one. The port, or -1 with
    // the reason.
    int bindExclusive(const std::string& host, int port, std::string& error);
    const FrontLimits& limits() const { return m_limits; }
    // Connections turned away for their address so far.
    long refused() const { return m_refused.load(); }
    // Whether listening ended because the listening socket failed rather than by stop().
    bool listenFailed() const { return m_listenFailed.load(); }
    // Where refusals are told (over an address's cap, or no file descriptor left for a new
    // connection): at most a line a second of each, however many come, so a flood of them
    // cannot become a flood of log lines.
    void setRefusalLog(std::function<void(const std::string&)> log) {
        m_refusalLog = std::move(log);
    }

    class Connection;  // one client's connection and the request being read on it

private:
    class Events;  // the connections the event thread watches, and the workers
    bool process_and_close_socket(socket_t sock) override;
    bool admit(const std::string& address);
    void leave(const std::string& address);
    // Runs one whole request of a connection on a worker.
    void serve(Connection& c);

    FrontLimits m_limits;
    std::mutex m_lock;
    std::map<std::string, int> m_perAddress;
    std::atomic<long> m_refused{0};
    std::atomic<bool> m_listenFailed{false};
    std::function<void(const std::string&)> m_refusalLog;
    long m_refusedTold = 0;                             // refusals told so far (under m_lock)
    std::chrono::steady_clock::time_point m_refusalAt;  // when they were last told
    std::chrono::steady_clock::time_point m_fullAt;     // when a full table was last told
    void tellRefusal(const std::string& address);
    void tellFull(const std::string& why);
    Events* m_events = nullptr;  // while listening
};

}  // namespace server
