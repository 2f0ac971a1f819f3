#include "server/Front.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <thread>
#include <vector>

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

// Bytes taken from the socket at a time, and replies gathered before they are sent.
constexpr size_t kReadChunk = 16 * 1024;
constexpr size_t kWriteGather = 64 * 1024;
// A connection closed after an unread body is drained this long first, so the client reads
// the refusal rather than a reset.
constexpr int kLingerMs = 500;
constexpr size_t kLingerBytes = 256 * 1024;
// How often an idle kept-alive connection looks whether others wait for its worker.
constexpr int kIdleSliceMs = 50;
// Chunk sizes and line ends a chunked body adds to its data.
constexpr size_t kChunkFraming = 16 * 1024;

int msUntil(Clock::time_point t) {
    const auto d = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now());
    return static_cast<int>(std::max<int64_t>(0, d.count()));
}

// Waits until the socket can be read (or written); false on time-out or error.
bool waitFor(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int r = ::poll(&p, 1, ms);
        if (r > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
        if (r == 0 || errno != EINTR) return false;
    }
}

std::string addressOf(const sockaddr_storage& a) {
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(a).sin_addr, text, sizeof text);
    } else if (a.ss_family == AF_INET6) {
        const auto& a6 = reinterpret_cast<const sockaddr_in6&>(a);
        // An IPv4 client on a dual-stack socket is named as IPv4.
        if (IN6_IS_ADDR_V4MAPPED(&a6.sin6_addr)) {
            inet_ntop(AF_INET, &a6.sin6_addr.s6_addr[12], text, sizeof text);
        } else {
            inet_ntop(AF_INET6, &a6.sin6_addr, text, sizeof text);
        }
    }
    return text;
}

int portOf(const sockaddr_storage& a) {
    if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
    if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
    return 0;
}

// One client connection as cpp-httplib reads and writes it, with this server's bounds.
class Connection : public httplib::Stream {
public:
    Connection(int fd, const FrontLimits& limits) : m_fd(fd), m_limits(limits) {
        sockaddr_storage a{};
        socklen_t n = sizeof a;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0) {
            m_remote = addressOf(a);
            m_remotePort = portOf(a);
        }
        n = sizeof a;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0) {
            m_local = addressOf(a);
            m_localPort = portOf(a);
        }
    }

    const std::string& remote() const { return m_remote; }

    // Waits for the next request's first byte: a pipelined one is already here. A kept-alive
    // connection gives up its worker early when other connections wait for one.
    bool awaitRequest(bool first, const std::atomic<int>& waiting) {
        if (m_in.size() > m_pos) {
            begin();
            return true;
        }
        const int limit = first ? m_limits.requestTimeoutMs : m_limits.keepAliveMs;
        const auto until = Clock::now() + std::chrono::milliseconds(limit);
        for (;;) {
            const int left = msUntil(until);
            if (left == 0) return false;
            if (waitFor(m_fd, POLLIN, std::min(left, kIdleSliceMs))) {
                begin();
                return fill();
            }
            if (!first && waiting.load() > 0) return false;
        }
    }

    // Whether bytes of the request may still be unread when the connection ends.
    bool leftUnread() const { return m_close || m_headersTooLarge || m_bodyTooLarge; }

private:
    // A new request starts: fresh budgets and deadline.
    void begin() {
        m_started = Clock::now();
        m_deadline = m_started + std::chrono::milliseconds(m_limits.requestTimeoutMs);
        m_inHeaders = true;
        m_headerBytes = m_bodyBytes = 0;
        m_lines = 0;
        m_lineLength = 0;
        m_headersTooLarge = m_bodyTooLarge = m_timedOut = false;
        m_written = 0;
    }

public:
    bool is_readable() const override { return m_in.size() > m_pos; }
    bool is_writable() const override { return !m_broken; }

    ssize_t read(char* ptr, size_t size) override {
        if (m_broken || size == 0) return m_broken ? -1 : 0;
        if (m_pos == m_in.size()) {
            // The client may wait for an interim reply before it sends the body.
            if (!flush()) return -1;
            if (!fill()) return m_broken ? -1 : 0;
        }
        const size_t n = std::min(size, m_in.size() - m_pos);
        if (!account(n)) {
            m_broken = true;
            return -1;
        }
        std::memcpy(ptr, m_in.data() + m_pos, n);
        m_pos += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (m_broken) return -1;
        m_out.append(ptr, size);
        m_written += size;
        if (m_out.size() >= kWriteGather && !flush()) return -1;
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = m_remote;
        port = m_remotePort;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = m_local;
        port = m_localPort;
    }
    socket_t socket() const override { return m_fd; }

    // Sends what the reply has written so far, within the write deadline.
    bool flush() {
        const auto until = Clock::now() + std::chrono::milliseconds(m_limits.requestTimeoutMs);
        size_t sent = 0;
        while (sent < m_out.size() && !m_broken) {
            const ssize_t n =
                ::send(m_fd, m_out.data() + sent, m_out.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                const int left = std::min(msUntil(until), m_limits.ioTimeoutMs);
                if (left == 0 || !waitFor(m_fd, POLLOUT, left)) m_broken = true;
            } else {
                m_broken = true;
            }
        }
        m_out.clear();
        return !m_broken;
    }

    bool closing() const { return m_broken || m_close; }
    void closeAfterReply() { m_close = true; }
    bool headersTooLarge() const { return m_headersTooLarge; }
    bool answered() const { return m_written > 0; }
    bool bodyTooLarge() const { return m_bodyTooLarge; }
    bool timedOut() const { return m_timedOut; }
    Clock::time_point started() const { return m_started; }

    // Reads and drops what the client still sends, briefly, before the socket closes.
    void linger() {
        ::shutdown(m_fd, SHUT_WR);
        const auto until = Clock::now() + std::chrono::milliseconds(kLingerMs);
        char sink[4096];
        size_t dropped = 0;
        while (dropped < kLingerBytes && waitFor(m_fd, POLLIN, msUntil(until))) {
            const ssize_t n = ::recv(m_fd, sink, sizeof sink, MSG_DONTWAIT);
            if (n <= 0) break;
            dropped += static_cast<size_t>(n);
        }
    }

private:
    // Reads what the socket has, waiting no longer than the time-out and the deadline.
    bool fill() {
        if (m_pos == m_in.size()) {
            m_in.clear();
            m_pos = 0;
        }
        for (;;) {
            const int left = std::min(msUntil(m_deadline), m_limits.ioTimeoutMs);
            if (left == 0 || !waitFor(m_fd, POLLIN, left)) {
                m_timedOut = true;
                m_broken = true;
                return false;
            }
            char chunk[kReadChunk];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                m_in.append(chunk, static_cast<size_t>(n));
                return true;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            // The client closed, or the connection failed.
            if (n < 0) m_broken = true;
            return false;
        }
    }

    // Counts the bytes the request takes against its bounds: header lines until the blank
    // line, then the body with its chunk framing.
    bool account(size_t n) {
        size_t i = 0;
        while (m_inHeaders && i < n) {
            const char c = m_in[m_pos + i++];
            if (++m_headerBytes > m_limits.headerBytes) {
                m_headersTooLarge = true;
                return false;
            }
            if (c == '\n') {
                const bool blank = m_lineLength == 0;
                m_lineLength = 0;
                if (blank && m_lines > 0) {
                    m_inHeaders = false;
                } else if (++m_lines > m_limits.headerLines + 1) {
                    m_headersTooLarge = true;
                    return false;
                }
            } else if (c != '\r') {
                m_lineLength++;
            }
        }
        m_bodyBytes += n - i;
        if (m_bodyBytes > m_limits.bodyBytes + kChunkFraming) {
            m_bodyTooLarge = true;
            return false;
        }
        return true;
    }

    int m_fd;
    const FrontLimits& m_limits;
    std::string m_remote, m_local;
    int m_remotePort = 0, m_localPort = 0;
    std::string m_in, m_out;
    size_t m_pos = 0;
    bool m_broken = false, m_close = false;
    Clock::time_point m_started = Clock::now(), m_deadline = Clock::now();
    bool m_inHeaders = true;
    size_t m_headerBytes = 0, m_bodyBytes = 0;
    int m_lines = 0;
    size_t m_lineLength = 0;
    bool m_headersTooLarge = false, m_bodyTooLarge = false, m_timedOut = false;
    size_t m_written = 0;
};

thread_local Connection* tCurrent = nullptr;

// Workers that take accepted connections in order, counting those still waiting.
class Workers : public httplib::TaskQueue {
public:
    Workers(int n, std::atomic<int>& waiting) : m_waiting(waiting) {
        for (int i = 0; i < n; i++)
            m_threads.emplace_back([this] { work(); });
    }
    void enqueue(std::function<void()> fn) override {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_jobs.push_back(std::move(fn));
            m_waiting++;
        }
        m_ready.notify_one();
    }
    void shutdown() override {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_stop = true;
        }
        m_ready.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }

private:
    void work() {
        for (;;) {
            std::function<void()> fn;
            {
                std::unique_lock<std::mutex> hold(m_lock);
                m_ready.wait(hold, [this] { return m_stop || !m_jobs.empty(); });
                if (m_jobs.empty()) return;
                fn = std::move(m_jobs.front());
                m_jobs.pop_front();
                m_waiting--;
            }
            fn();
        }
    }

    std::atomic<int>& m_waiting;
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    bool m_stop = false;
};

// The answer to a request that broke a bound before cpp-httplib could answer it (a request
// line too long or too slow); the body names the bound.
std::string boundReply(int status, const char* reason) {
    const std::string body = std::string(reason) + "\n";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

const char kTooMany[] =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 21\r\n"
    "Retry-After: 5\r\nConnection: close\r\n\r\ntoo many connections\n";

}  // namespace

namespace request {
void closeAfterReply() {
    if (tCurrent != nullptr) tCurrent->closeAfterReply();
}
bool headersTooLarge() {
    return tCurrent != nullptr && tCurrent->headersTooLarge();
}
bool bodyTooLarge() {
    return tCurrent != nullptr && tCurrent->bodyTooLarge();
}
bool timedOut() {
    return tCurrent != nullptr && tCurrent->timedOut();
}
std::chrono::steady_clock::time_point started() {
    return tCurrent != nullptr ? tCurrent->started() : Clock::now();
}
}  // namespace request

Front::Front(FrontLimits limits) : m_limits(std::move(limits)) {
    const int threads = std::max(1, m_limits.threads);
    new_task_queue = [this, threads] { return new Workers(threads, m_waiting); };
    // Only SO_REUSEADDR, for a quick restart: without SO_REUSEPORT a second server on the
    // address fails to bind instead of taking part of the traffic.
    set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    set_tcp_nodelay(true);
    set_payload_max_length(m_limits.bodyBytes);
    set_read_timeout(m_limits.ioTimeoutMs / 1000, (m_limits.ioTimeoutMs % 1000) * 1000);
    set_write_timeout(m_limits.ioTimeoutMs / 1000, (m_limits.ioTimeoutMs % 1000) * 1000);
    set_keep_alive_timeout(std::max(1, m_limits.keepAliveMs / 1000));
    set_keep_alive_max_count(static_cast<size_t>(std::max(1, m_limits.keepAliveRequests)));
}

Front::~Front() = default;

int Front::bindExclusive(const std::string& host, int port, std::string& error) {
    errno = 0;
    const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    if (bound < 0) {
        error = errno == EADDRINUSE ? "the address is already in use"
                : errno != 0        ? std::strerror(errno)
                                    : "the address cannot be bound";
        return -1;
    }
    // cpp-httplib listens with a short queue; a busy server needs room for hundreds.
    if (::listen(svr_sock_, m_limits.backlog) != 0) {
        error = std::strerror(errno);
        return -1;
    }
    return bound;
}

bool Front::admit(const std::string& address) {
    if (!m_limits.proxy.empty() && address == m_limits.proxy) return true;
    std::lock_guard<std::mutex> hold(m_lock);
    int& n = m_perAddress[address];
    if (n >= m_limits.perAddress) {
        if (n == 0) m_perAddress.erase(address);
        return false;
    }
    n++;
    return true;
}

void Front::tellRefusal(const std::string& address) {
    if (!m_refusalLog) return;
    std::string line;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto now = std::chrono::steady_clock::now();
        if (m_refusedTold != 0 && now - m_refusalAt < std::chrono::seconds(1)) return;
        const long all = m_refused.load();
        line = "refused " + std::to_string(all - m_refusedTold) +
               " connection(s) over the per-address cap, the last from " + address;
        m_refusedTold = all;
        m_refusalAt = now;
    }
    m_refusalLog(line);
}

void Front::leave(const std::string& address) {
    if (!m_limits.proxy.empty() && address == m_limits.proxy) return;
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_perAddress.find(address);
    if (it != m_perAddress.end() && --it->second <= 0) m_perAddress.erase(it);
}

bool Front::process_and_close_socket(socket_t sock) {
    int yes = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    Connection c(sock, m_limits);
    if (!admit(c.remote())) {
        // Turned away at once: a worker never waits on a connection over the cap.
        m_refused++;
        ::send(sock, kTooMany, sizeof kTooMany - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        // What the client already sent is read away before the close, which would otherwise
        // reset the connection under the reply: a client still sending its request then
        // reads the 503 instead of a broken pipe. Only what has arrived; nothing is waited for.
        ::shutdown(sock, SHUT_WR);
        char drain[4096];
        for (int i = 0; i < 64 && ::recv(sock, drain, sizeof drain, MSG_DONTWAIT) > 0; i++) {
        }
        ::close(sock);
        tellRefusal(c.remote());
        return true;
    }
    tCurrent = &c;
    for (int n = 0; n < m_limits.keepAliveRequests && is_running(); n++) {
        if (!c.awaitRequest(n == 0, m_waiting)) break;
        bool closed = false;
        // With connections waiting for a worker, this one ends after its reply (and says so),
        // so a busy kept-alive connection cannot hold its worker while others queue.
        const bool last = n + 1 == m_limits.keepAliveRequests || m_waiting.load() > 0;
        const bool ok = process_request(c, last, closed, [](httplib::Request&) {});
        if (!c.answered() && (c.headersTooLarge() || c.timedOut())) {
            const std::string reply = c.headersTooLarge()
                                          ? boundReply(431, "Request Header Fields Too Large")
                                          : boundReply(408, "Request Timeout");
            ::send(sock, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            break;
        }
        if (!c.flush() || !ok || closed || last || c.closing()) break;
    }
    tCurrent = nullptr;
    leave(c.remote());
    if (c.leftUnread()) c.linger();
    ::close(sock);
    return true;
}

}  // namespace server
