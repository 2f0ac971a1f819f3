#include "server/Front.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <queue>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

// Bytes taken from a socket at a time.
constexpr size_t kReadChunk = 64 * 1024;
// A connection closed after a reply is drained this long first, so the client reads the reply
// rather than a reset.
constexpr int kLingerMs = 500;
constexpr size_t kLingerBytes = 256 * 1024;
// Chunk sizes and line ends a chunked body adds to its data.
constexpr size_t kChunkFraming = 16 * 1024;
// The longest the event thread sleeps, so it sees a stop soon.
constexpr int kTickMs = 100;
// New connections wait in the kernel's queue this long when no file descriptor is left.
constexpr int kAcceptPauseMs = 100;
// Connections accepted at a time before the others' events are looked at.
constexpr int kAcceptBatch = 256;
// File descriptors kept for the database, the log and the backup, never for connections.
constexpr long kSpareFiles = 256;

constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";

const char kTooMany[] =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 21\r\n"
    "Retry-After: 5\r\nConnection: close\r\n\r\ntoo many connections\n";

Clock::time_point after(int ms) {
    return Clock::now() + std::chrono::milliseconds(ms);
}

int msUntil(Clock::time_point t) {
    const auto d = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now());
    return static_cast<int>(std::clamp<int64_t>(d.count() + 1, 0, INT_MAX));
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

bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// The answer to a request that broke a bound before cpp-httplib could answer it (a request
// line too long or too slow); the body names the bound.
std::string boundReply(int status, const char* reason) {
    const std::string body = std::string(reason) + "\n";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

// How the bytes of a request that a worker is given end: where the request ends as it should,
// or where a bound cut it (read on, cpp-httplib then meets the failure the bound names).
enum class RequestEnd { Whole, Closed, BodyTooLarge, HeadersTooLarge, TimedOut, Unframed };

// One client connection. The event thread reads into it until a request is whole, then a
// worker runs that request from memory as cpp-httplib's stream and writes the reply into it;
// the event thread sends what the socket did not take at once. Never both at a time.
class Front::Connection : public httplib::Stream {
public:
    enum class State { Reading, Working, Writing, Lingering };

    Connection(int fd, uint64_t id, const sockaddr_storage& peer, const FrontLimits& limits)
        : fd(fd), id(id), remote(addressOf(peer)), remotePort(portOf(peer)), m_limits(limits) {}
    ~Connection() override { ::close(fd); }

    const int fd;
    const uint64_t id;
    const std::string remote;
    const int remotePort;
    State state = State::Reading;
    std::string in, out;
    size_t sent = 0;  // bytes of out already sent
    int served = 0;   // requests answered
    bool peerClosed = false, closeAfter = false, admitted = false, watched = false;
    Clock::time_point started = Clock::now();   // the request's first byte, or the accept
    Clock::time_point progress = Clock::now();  // the last byte that moved
    Clock::time_point replyBy;                  // when the reply must be out
    Clock::time_point deadline = Clock::time_point::max();
    Clock::time_point timerAt = Clock::time_point::max();  // the earliest timer queued for it
    size_t lingered = 0;

    // Reads on in what has arrived of the request, bounded as it goes. True when the request
    // is whole or has broken a bound: then a worker runs it.
    bool whole() {
        for (;;) {
            const Phase before = m_phase;
            switch (m_phase) {
                case Phase::Head:
                    scanHead();
                    break;
                case Phase::Length:
                    if (in.size() >= m_end) finish(RequestEnd::Whole);
                    break;
                case Phase::ChunkSize:
                case Phase::ChunkLineEnd:
                case Phase::Trailer:
                case Phase::ChunkData:
                    scanChunks();
                    break;
                case Phase::Done:
                    return true;
            }
            // Waiting for more bytes where it stands.
            if (m_phase == before) return false;
        }
    }
    // The request ends here as it is: its time is up, or the client closed.
    void cut(RequestEnd why) {
        m_end = in.size();
        finish(why);
        closeAfter = true;
    }
    bool hasRequestBytes() const { return !in.empty(); }
    // Whether the client waits for a word before it sends the body it announced.
    bool wantsContinue() const {
        return m_expectContinue && !m_continued && m_phase != Phase::Done;
    }
    void continueSent() { m_continued = true; }

    // The request is over: its bytes go, and the next one (pipelined, perhaps) starts afresh.
    void nextRequest() {
        in.erase(0, std::min(m_end, in.size()));
        if (in.empty() && in.capacity() > 4096) std::string().swap(in);
        out.clear();
        if (out.capacity() > 4096) std::string().swap(out);
        sent = 0;
        m_phase = Phase::Head;
        m_pos = m_lineStart = m_bodyStart = m_end = 0;
        m_lines = 0;
        m_remaining = 0;
        m_endKind = RequestEnd::Whole;
        m_expectContinue = m_continued = false;
    }

    // The worker's side: the request from memory, the reply into memory.
    void beginWork() {
        m_readAt = 0;
        m_written = 0;
        m_headersTooLarge = m_bodyTooLarge = m_timedOut = m_close = false;
    }
    bool is_readable() const override { return m_readAt < m_end; }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        if (size == 0) return 0;
        if (m_readAt >= m_end) return pastTheEnd();
        const size_t n = std::min(size, m_end - m_readAt);
        std::memcpy(ptr, in.data() + m_readAt, n);
        m_readAt += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        // The client was already told to go on with its body.
        if (m_continued && m_written == 0 && std::string_view(ptr, size) == kContinue)
            return static_cast<ssize_t>(size);
        out.append(ptr, size);
        m_written += size;
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = remote;
        port = remotePort;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage a{};
        socklen_t n = sizeof a;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0) {
            ip = addressOf(a);
            port = portOf(a);
        }
    }
    socket_t socket() const override { return fd; }

    void closeAfterReply() { m_close = true; }
    bool closeAsked() const { return m_close; }
    bool answered() const { return m_written > 0; }
    bool headersTooLarge() const { return m_headersTooLarge; }
    bool bodyTooLarge() const { return m_bodyTooLarge; }
    bool timedOut() const { return m_timedOut; }

    // Sends what the socket takes of the reply now. False when the connection failed.
    bool sendSome() {
        while (sent < out.size()) {
            const ssize_t n =
                ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                progress = Clock::now();
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
            }
        }
        return true;
    }

private:
    enum class Phase { Head, Length, ChunkSize, ChunkData, ChunkLineEnd, Trailer, Done };

    void finish(RequestEnd why) {
        m_endKind = why;
        m_phase = Phase::Done;
        if (why != RequestEnd::Whole) closeAfter = true;
    }

    // What a read past the request's end finds: its end, or the bound that cut it.
    ssize_t pastTheEnd() {
        switch (m_endKind) {
            case RequestEnd::Whole:
            case RequestEnd::Closed:
                return 0;
            case RequestEnd::BodyTooLarge:
                m_bodyTooLarge = true;
                break;
            case RequestEnd::HeadersTooLarge:
                m_headersTooLarge = true;
                break;
            case RequestEnd::TimedOut:
                m_timedOut = true;
                break;
            case RequestEnd::Unframed:
                break;
        }
        return -1;
    }

    // Header lines until the blank line, within the bounds on bytes and lines; then how the
    // body is framed.
    void scanHead() {
        while (m_pos < in.size()) {
            if (m_pos >= m_limits.headerBytes) {
                m_end = m_limits.headerBytes;
                finish(RequestEnd::HeadersTooLarge);
                return;
            }
            if (in[m_pos++] != '\n') continue;
            const std::string_view line(in.data() + m_lineStart, m_pos - m_lineStart);
            m_lineStart = m_pos;
            // As cpp-httplib reads them: only CR LF ends the headers.
            if (line == "\r\n" && m_lines > 0) {
                m_bodyStart = m_pos;
                frameBody();
                return;
            }
            if (++m_lines > m_limits.headerLines + 1) {
                m_end = m_pos - 1;
                finish(RequestEnd::HeadersTooLarge);
                return;
            }
        }
    }

    // The body's end, from the headers as cpp-httplib takes them. A body whose end is not
    // clear (two lengths, a length that is no number, a transfer coding other than chunked)
    // is not read: the request ends at its headers and the connection after its answer.
    void frameBody() {
        int lengths = 0;
        std::string_view length, coding;
        bool codings = false;
        size_t at = in.find('\n') + 1;
        while (at < m_bodyStart - 2) {
            const size_t eol = in.find('\n', at);
            const std::string_view line(in.data() + at, eol + 1 - at);
            at = eol + 1;
            // cpp-httplib passes over a line that does not end in CR LF.
            if (line.size() < 2 || line[line.size() - 2] != '\r') continue;
            const size_t colon = line.find(':');
            if (colon == std::string_view::npos) continue;
            const std::string_view name = line.substr(0, colon);
            const std::string_view value = trimmed(line.substr(colon + 1));
            if (sameText(name, "Content-Length")) {
                if (lengths++ == 0) length = value;
            } else if (sameText(name, "Transfer-Encoding")) {
                codings = true;
                coding = value;
            } else if (sameText(name, "Expect")) {
                m_expectContinue = sameText(value, "100-continue");
            }
        }
        m_end = m_bodyStart;
        if (codings) {
            if (lengths > 0 || !sameText(coding, "chunked")) {
                finish(RequestEnd::Unframed);
                return;
            }
            m_phase = Phase::ChunkSize;
            m_pos = m_lineStart = m_bodyStart;
            return;
        }
        if (lengths == 0) {
            finish(RequestEnd::Whole);
            return;
        }
        if (lengths > 1 || length.find_first_not_of("0123456789") != std::string_view::npos) {
            finish(RequestEnd::Unframed);
            return;
        }
        if (length.size() > 9 ||
            std::strtoull(std::string(length).c_str(), nullptr, 10) > m_limits.bodyBytes) {
            finish(RequestEnd::BodyTooLarge);
            return;
        }
        m_end = m_bodyStart + std::strtoull(std::string(length).c_str(), nullptr, 10);
        m_phase = Phase::Length;
    }

    // A chunked body, chunk by chunk as cpp-httplib reads it, within the bound on the body
    // and its framing.
    void scanChunks() {
        const size_t bound = m_bodyStart + m_limits.bodyBytes + kChunkFraming;
        while (m_pos < in.size()) {
            if (m_pos >= bound) {
                m_end = bound;
                finish(RequestEnd::BodyTooLarge);
                return;
            }
            if (m_phase == Phase::ChunkData) {
                const size_t n = static_cast<size_t>(
                    std::min<uint64_t>(m_remaining, std::min(in.size(), bound) - m_pos));
                m_pos += n;
                m_remaining -= n;
                if (m_remaining == 0) {
                    m_phase = Phase::ChunkLineEnd;
                    m_lineStart = m_pos;
                }
                continue;
            }
            if (in[m_pos++] != '\n') continue;
            const std::string line(in.data() + m_lineStart, m_pos - m_lineStart);
            m_lineStart = m_pos;
            m_end = m_pos;
            if (m_phase == Phase::ChunkLineEnd) {
                // cpp-httplib ends the body at anything but a line end after a chunk; the
                // connection does not go on after a body two readers might see differently.
                if (line != "\r\n") {
                    closeAfter = true;
                    finish(RequestEnd::Whole);
                    return;
                }
                m_phase = Phase::ChunkSize;
            } else if (m_phase == Phase::Trailer) {
                finish(line == "\r\n" ? RequestEnd::Whole : RequestEnd::Unframed);
                return;
            } else {
                char* stop = nullptr;
                const unsigned long size = std::strtoul(line.c_str(), &stop, 16);
                if (stop == line.c_str() || size == ULONG_MAX) {
                    finish(RequestEnd::Unframed);
                    return;
                }
                m_remaining = size;
                m_phase = size == 0 ? Phase::Trailer : Phase::ChunkData;
            }
        }
    }

    const FrontLimits& m_limits;
    Phase m_phase = Phase::Head;
    size_t m_pos = 0, m_lineStart = 0, m_bodyStart = 0, m_end = 0;
    int m_lines = 0;
    uint64_t m_remaining = 0;
    RequestEnd m_endKind = RequestEnd::Whole;
    bool m_expectContinue = false, m_continued = false;
    size_t m_readAt = 0, m_written = 0;
    bool m_headersTooLarge = false, m_bodyTooLarge = false, m_timedOut = false, m_close = false;
};

namespace {
thread_local Front::Connection* tCurrent = nullptr;
}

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
    return tCurrent != nullptr ? tCurrent->started : Clock::now();
}
}  // namespace request

// The event thread and the workers. cpp-httplib's listening loop makes this its task queue
// and hands it its thread whenever no connection waits to be accepted: from then on, until
// the server stops, that thread accepts and watches every connection here. The workers run
// whole requests, first come first served.
class Front::Events : public httplib::TaskQueue {
public:
    Events(Front& front, int threads) : m_front(front), m_limits(front.m_limits) {
        m_epoll = epoll_create1(EPOLL_CLOEXEC);
        m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.u64 = kWakeId;
        epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &e);
        // Connections take the file descriptors the process may open, less a few kept for the
        // database and the log.
        rlimit files{};
        const long limit = getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                               ? static_cast<long>(files.rlim_cur)
                               : 1L << 20;
        m_maxOpen = std::max(16L, limit - std::min(kSpareFiles, limit / 4));
        for (int i = 0; i < threads; i++)
            m_threads.emplace_back([this] { work(); });
        // The listening socket becomes this thread's alone: cpp-httplib's loop is left watching
        // one end of a quiet socket pair, which it closes to stop, so it never accepts a
        // connection itself and hands its thread here at once.
        int quiet[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, quiet) == 0) {
            int server = m_front.svr_sock_.load();
            if (server != INVALID_SOCKET &&
                m_front.svr_sock_.compare_exchange_strong(server, quiet[0])) {
                m_listener = server;
                m_quiet = quiet[1];
                // A stop closes the other end, which wakes this thread at once.
                e.data.u64 = kWakeId;
                epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_quiet, &e);
            } else {
                ::close(quiet[0]);
                ::close(quiet[1]);
            }
        }
    }
    ~Events() override {
        m_front.m_events = nullptr;
        for (auto& [id, c] : m_open)
            if (c->admitted) m_front.leave(c->remote);
        m_open.clear();
        for (const auto& [fd, peer] : m_arrived)
            ::close(fd);
        if (m_listener >= 0) ::close(m_listener);
        if (m_quiet >= 0) ::close(m_quiet);
        ::close(m_wake);
        ::close(m_epoll);
    }

    // A connection cpp-httplib accepted, where it kept the listening socket (no socket pair
    // could be made): it joins the others at once.
    void enqueue(std::function<void()> fn) override { fn(); }
    void arrived(int fd) {
        sockaddr_storage peer{};
        socklen_t n = sizeof peer;
        getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &n);
        std::lock_guard<std::mutex> hold(m_lock);
        m_arrived.emplace_back(fd, peer);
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

    // The event thread, until the server stops.
    void on_idle() override {
        if (m_ran) return;
        if (m_listener < 0) {
            // Where cpp-httplib kept the listening socket, a socket of its own, so a stop that
            // closes the server's cannot leave this one watching a number the system gave to
            // another file.
            const int server = m_front.svr_sock_.load();
            m_listener = server == INVALID_SOCKET ? -1 : fcntl(server, F_DUPFD_CLOEXEC, 0);
            if (m_listener < 0) {
                // Tried again at the next idle moment, without spinning meanwhile.
                std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
                return;
            }
        }
        m_ran = true;
        fcntl(m_listener, F_SETFL, fcntl(m_listener, F_GETFL) | O_NONBLOCK);
        watchListener(true);
        std::vector<epoll_event> events(256);
        while (m_front.svr_sock_.load() != INVALID_SOCKET) {
            takeArrived();
            const int n = epoll_wait(m_epoll, events.data(), static_cast<int>(events.size()),
                                     std::min(kTickMs, nextTimer()));
            bool incoming = false;
            for (int i = 0; i < n; i++) {
                const uint64_t id = events[i].data.u64;
                if (id == kListenerId) {
                    incoming = true;
                } else if (id == kWakeId) {
                    uint64_t count = 0;
                    [[maybe_unused]] const ssize_t r = ::read(m_wake, &count, sizeof count);
                    if (m_front.svr_sock_.load() == INVALID_SOCKET) break;
                } else {
                    auto it = m_open.find(id);
                    if (it != m_open.end()) ready(*it->second, events[i].events);
                }
            }
            // Connections that closed give their address's places back before new ones are
            // counted: a client that reconnects at once after its answer is not turned away.
            takeReturned();
            if (incoming && !accept()) break;
            expireTimers();
            resumeAccepting();
        }
        ::close(m_listener);
        m_listener = -1;
    }

    // A worker gives a connection back once its reply is written.
    void returned(Connection& c) {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_returned.push_back(&c);
        }
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t r = ::write(m_wake, &one, sizeof one);
    }

private:
    static constexpr uint64_t kListenerId = 0, kWakeId = 1;

    void work() {
        for (;;) {
            Connection* c = nullptr;
            {
                std::unique_lock<std::mutex> hold(m_lock);
                m_ready.wait(hold, [this] { return m_stop || !m_jobs.empty(); });
                if (m_jobs.empty()) return;
                c = m_jobs.front();
                m_jobs.pop_front();
            }
            m_front.serve(*c);
            returned(*c);
        }
    }

    void watchListener(bool on) {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.u64 = kListenerId;
        epoll_ctl(m_epoll, on ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, m_listener, &e);
        m_accepting = on;
    }

    // Takes the connections waiting to be accepted, a batch at a time. False when the
    // listening socket failed: the server then stops listening, as cpp-httplib would.
    bool accept() {
        for (int i = 0; i < kAcceptBatch && m_accepting; i++) {
            if (static_cast<long>(m_open.size()) >= m_maxOpen) {
                pauseAccepting("connections fill the file descriptors (" +
                               std::to_string(m_open.size()) + " open)");
                return true;
            }
            sockaddr_storage peer{};
            socklen_t n = sizeof peer;
            const int fd = accept4(m_listener, reinterpret_cast<sockaddr*>(&peer), &n,
                                   SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd >= 0) {
                add(fd, peer);
                continue;
            }
            switch (errno) {
                case EAGAIN:
                case EINTR:
                case ECONNABORTED:
                case EPROTO:
                case EPERM:
                    return true;
                case EMFILE:
                case ENFILE:
                case ENOBUFS:
                case ENOMEM:
                    pauseAccepting(std::strerror(errno));
                    return true;
                default:
                    // Not a stop (the server's socket is still open): the listening socket
                    // itself failed.
                    if (m_front.svr_sock_.load() != INVALID_SOCKET) {
                        m_front.m_listenFailed = true;
                        const int server = m_front.svr_sock_.exchange(INVALID_SOCKET);
                        if (server != INVALID_SOCKET) ::close(server);
                    }
                    return false;
            }
        }
        return true;
    }

    // No new connection is accepted for a moment, or until one closes: those that come wait
    // in the kernel's queue, and this thread never spins on a failing accept.
    void pauseAccepting(const std::string& why) {
        if (!m_accepting) return;
        watchListener(false);
        m_resumeAt = after(kAcceptPauseMs);
        m_front.tellFull("cannot accept connections for now: " + why);
    }
    void resumeAccepting() {
        if (m_accepting || m_listener < 0) return;
        if (Clock::now() >= m_resumeAt && static_cast<long>(m_open.size()) < m_maxOpen)
            watchListener(true);
    }

    void takeArrived() {
        std::vector<std::pair<int, sockaddr_storage>> arrived;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            arrived.swap(m_arrived);
        }
        for (auto& [fd, peer] : arrived) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            add(fd, peer);
        }
    }

    // A new connection: turned away at once when its address holds its share, else watched
    // for its first request.
    void add(int fd, const sockaddr_storage& peer) {
        const std::string address = addressOf(peer);
        // A client that closed a connection and at once opened another is not turned away for
        // the one it closed: connections that closed meanwhile let their places go first.
        if (!m_front.admit(address) && (settle(), !m_front.admit(address))) {
            m_front.m_refused++;
            ::send(fd, kTooMany, sizeof kTooMany - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            // What the client already sent is read away before the close, which would
            // otherwise reset the connection under the reply: a client still sending its
            // request then reads the 503 instead of a broken pipe. Only what has arrived;
            // nothing is waited for.
            ::shutdown(fd, SHUT_WR);
            char drain[4096];
            for (int i = 0; i < 64 && ::recv(fd, drain, sizeof drain, MSG_DONTWAIT) > 0; i++) {
            }
            ::close(fd);
            m_front.tellRefusal(address);
            return;
        }
        int yes = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        auto c = std::make_unique<Connection>(fd, m_nextId++, peer, m_limits);
        c->admitted = true;
        Connection& added = *c;
        m_open.emplace(c->id, std::move(c));
        if (!watch(added, EPOLLIN)) {
            close(added);
            return;
        }
        schedule(added, after(m_limits.requestTimeoutMs));
    }

    // Looks at what the connections have for this thread now, without waiting.
    void settle() {
        epoll_event events[64];
        const int n = epoll_wait(m_epoll, events, 64, 0);
        for (int i = 0; i < n; i++) {
            auto it = m_open.find(events[i].data.u64);
            if (it != m_open.end()) ready(*it->second, events[i].events);
        }
    }

    // What the event thread waits for on a connection; nothing while a worker has it (not
    // even a hang-up, which would otherwise wake this thread until the worker is done).
    bool watch(Connection& c, uint32_t events) {
        if (events == 0) {
            if (c.watched) epoll_ctl(m_epoll, EPOLL_CTL_DEL, c.fd, nullptr);
            c.watched = false;
            return true;
        }
        epoll_event e{};
        e.events = events;
        e.data.u64 = c.id;
        const bool ok =
            epoll_ctl(m_epoll, c.watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c.fd, &e) == 0;
        c.watched = c.watched || ok;
        return ok;
    }

    void ready(Connection& c, uint32_t events) {
        if (c.state == Connection::State::Writing) {
            if (events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) writeOn(c);
        } else if (c.state == Connection::State::Lingering) {
            drain(c);
        } else if (c.state == Connection::State::Reading) {
            readOn(c);
        }
    }

    // Reads what the client sent; a whole request goes to a worker.
    void readOn(Connection& c) {
        char chunk[kReadChunk];
        // Never much more than a request within the bounds: one cut by a bound is answered
        // rather than read on.
        const size_t most = m_limits.headerBytes + m_limits.bodyBytes + kChunkFraming + 1;
        const size_t room = c.in.size() < most ? most - c.in.size() : 1;
        const ssize_t n = ::recv(c.fd, chunk, std::min(sizeof chunk, room), MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            advance(c);
            return;
        }
        if (n < 0) {
            close(c);
            return;
        }
        if (n == 0) {
            c.peerClosed = true;
        } else {
            if (!c.hasRequestBytes()) c.started = Clock::now();
            c.in.append(chunk, static_cast<size_t>(n));
            c.progress = Clock::now();
        }
        advance(c);
    }

    // What a reading connection does next with the bytes it holds.
    void advance(Connection& c) {
        if (c.whole()) {
            dispatch(c);
            return;
        }
        if (c.peerClosed) {
            // What came of a request before the close is answered, as cpp-httplib would.
            if (c.hasRequestBytes()) {
                c.cut(RequestEnd::Closed);
                dispatch(c);
            } else {
                close(c);
            }
            return;
        }
        if (c.wantsContinue()) {
            c.continueSent();
            ::send(c.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        const auto limit =
            c.hasRequestBytes()
                ? std::min(c.started + std::chrono::milliseconds(m_limits.requestTimeoutMs),
                           c.progress + std::chrono::milliseconds(m_limits.ioTimeoutMs))
            : c.served == 0 ? c.started + std::chrono::milliseconds(m_limits.requestTimeoutMs)
                            : c.progress + std::chrono::milliseconds(m_limits.keepAliveMs);
        schedule(c, limit);
    }

    void dispatch(Connection& c) {
        c.state = Connection::State::Working;
        c.deadline = Clock::time_point::max();
        watch(c, 0);
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_jobs.push_back(&c);
        }
        m_ready.notify_one();
    }

    void takeReturned() {
        std::vector<Connection*> back;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            back.swap(m_returned);
        }
        for (Connection* c : back) {
            c->state = Connection::State::Writing;
            c->progress = Clock::now();
            c->replyBy = after(m_limits.requestTimeoutMs);
            writeOn(*c);
        }
    }

    // Sends the rest of a reply; once it is out, the connection reads its next request or
    // closes.
    void writeOn(Connection& c) {
        if (!c.sendSome()) {
            close(c);
            return;
        }
        if (c.sent < c.out.size()) {
            if (!watch(c, EPOLLOUT)) {
                close(c);
                return;
            }
            schedule(c, std::min(c.replyBy,
                                 c.progress + std::chrono::milliseconds(m_limits.ioTimeoutMs)));
            return;
        }
        if (c.closeAfter) {
            linger(c);
            return;
        }
        c.nextRequest();
        c.state = Connection::State::Reading;
        c.started = c.progress = Clock::now();
        if (!watch(c, EPOLLIN)) {
            close(c);
            return;
        }
        // What came meanwhile: the next request, or the client's close.
        readOn(c);
    }

    // Reads and drops what the client still sends, briefly, before the socket closes, so it
    // reads its answer rather than a reset. The address's place is free already.
    void linger(Connection& c) {
        if (c.admitted) {
            m_front.leave(c.remote);
            c.admitted = false;
        }
        c.state = Connection::State::Lingering;
        ::shutdown(c.fd, SHUT_WR);
        c.in.clear();
        std::string().swap(c.in);
        if (!watch(c, EPOLLIN)) {
            close(c);
            return;
        }
        schedule(c, after(kLingerMs));
        drain(c);
    }
    void drain(Connection& c) {
        char sink[16384];
        for (;;) {
            const ssize_t n = ::recv(c.fd, sink, sizeof sink, MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (n < 0 && errno == EINTR) continue;
            c.lingered += n > 0 ? static_cast<size_t>(n) : 0;
            if (n <= 0 || c.lingered >= kLingerBytes) break;
        }
        close(c);
    }

    void close(Connection& c) {
        if (c.admitted) m_front.leave(c.remote);
        m_open.erase(c.id);
    }

    // A connection's next moment to look at it: the timer queue keeps the earliest one.
    void schedule(Connection& c, Clock::time_point t) {
        c.deadline = t;
        if (t < c.timerAt) {
            c.timerAt = t;
            m_timers.emplace(t, c.id);
        }
    }
    int nextTimer() const {
        const int resume = m_accepting ? kTickMs : msUntil(m_resumeAt);
        return m_timers.empty() ? resume : std::min(resume, msUntil(m_timers.top().first));
    }
    void expireTimers() {
        const auto now = Clock::now();
        while (!m_timers.empty() && m_timers.top().first <= now) {
            const auto [t, id] = m_timers.top();
            m_timers.pop();
            auto it = m_open.find(id);
            if (it == m_open.end() || it->second->timerAt != t) continue;
            Connection& c = *it->second;
            c.timerAt = Clock::time_point::max();
            if (c.deadline > now) {
                // Moved on since: looked at again at its new moment.
                schedule(c, c.deadline);
            } else {
                expire(c);
            }
        }
    }
    // A connection whose time is up: a request begun is answered as timed out, an idle
    // connection closes, and a reply the client does not take is given up.
    void expire(Connection& c) {
        switch (c.state) {
            case Connection::State::Reading:
                if (c.hasRequestBytes()) {
                    c.cut(RequestEnd::TimedOut);
                    dispatch(c);
                } else {
                    close(c);
                }
                break;
            case Connection::State::Working:
                break;
            case Connection::State::Writing:
            case Connection::State::Lingering:
                close(c);
                break;
        }
    }

    Front& m_front;
    const FrontLimits& m_limits;
    int m_epoll = -1, m_wake = -1, m_listener = -1, m_quiet = -1;
    bool m_ran = false, m_accepting = false;
    long m_maxOpen = 0;
    Clock::time_point m_resumeAt;
    uint64_t m_nextId = 2;
    std::unordered_map<uint64_t, std::unique_ptr<Connection>> m_open;
    using Timer = std::pair<Clock::time_point, uint64_t>;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>> m_timers;

    // Shared with the workers and cpp-httplib's thread.
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<Connection*> m_jobs;
    std::vector<Connection*> m_returned;
    std::vector<std::pair<int, sockaddr_storage>> m_arrived;
    std::vector<std::thread> m_threads;
    bool m_stop = false;
};

Front::Front(FrontLimits limits) : m_limits(std::move(limits)) {
    const int threads = std::max(1, m_limits.threads);
    new_task_queue = [this, threads] {
        auto* events = new Events(*this, threads);
        m_events = events;
        return events;
    };
    // cpp-httplib's listening loop gives its thread to the event thread as soon as no
    // connection waits to be accepted.
    set_idle_interval(0, 1);
    // Only SO_REUSEADDR, for a quick restart: without SO_REUSEPORT a second server on the
    // address fails to bind instead of taking part of the traffic.
    set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    set_payload_max_length(m_limits.bodyBytes);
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

void Front::tellFull(const std::string& why) {
    if (!m_refusalLog) return;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto now = std::chrono::steady_clock::now();
        if (m_fullAt != std::chrono::steady_clock::time_point() &&
            now - m_fullAt < std::chrono::seconds(1))
            return;
        m_fullAt = now;
    }
    m_refusalLog(why);
}

void Front::leave(const std::string& address) {
    if (!m_limits.proxy.empty() && address == m_limits.proxy) return;
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_perAddress.find(address);
    if (it != m_perAddress.end() && --it->second <= 0) m_perAddress.erase(it);
}

bool Front::process_and_close_socket(socket_t sock) {
    if (m_events != nullptr) {
        m_events->arrived(sock);
    } else {
        ::close(sock);
    }
    return true;
}

void Front::serve(Connection& c) {
    tCurrent = &c;
    c.beginWork();
    const bool last = ++c.served >= m_limits.keepAliveRequests;
    bool closed = false;
    const bool ok = process_request(c, last, closed, [](httplib::Request&) {});
    if (!c.answered() && (c.headersTooLarge() || c.timedOut())) {
        c.out = c.headersTooLarge() ? boundReply(431, "Request Header Fields Too Large")
                                    : boundReply(408, "Request Timeout");
        c.closeAfter = true;
    }
    if (!ok || closed || last || c.closeAsked()) c.closeAfter = true;
    tCurrent = nullptr;
}

}  // namespace server
