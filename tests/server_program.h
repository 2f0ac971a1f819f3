#pragma once
// The ranking server as its own program on a free port of 127.0.0.1, with a database in a
// temporary directory, its log in a file there, and raw connections to it from any loopback
// address, for tests that attack it as a client would.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

struct ServerProcess {
    std::filesystem::path dir;
    pid_t pid = -1;
    int port = 0;
    std::string startLine;  // what the program printed first

    // Starts the program with the options; port 0 unless --listen is among them.
    explicit ServerProcess(std::vector<std::string> options, std::filesystem::path inDir = {}) {
        if (inDir.empty()) {
            std::string tmpl =
                (std::filesystem::temp_directory_path() / "valmore-prog-XXXXXX").string();
            dir = mkdtemp(tmpl.data());
            owned = true;
        } else {
            dir = inDir;
        }
        bool listen = false, db = false;
        for (const std::string& o : options) {
            listen = listen || o == "--listen";
            db = db || o == "--db";
        }
        if (!listen) options.insert(options.end(), {"--listen", "127.0.0.1:0"});
        if (!db) options.insert(options.end(), {"--db", (dir / "data.db").string()});
        int out[2];
        if (pipe(out) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            const std::string err = (dir / "stderr.txt").string();
            FILE* e = std::fopen(err.c_str(), "a");
            if (e != nullptr) dup2(fileno(e), 2);
            close(out[0]);
            std::vector<char*> argv{const_cast<char*>(VALMORE_SERVER_PROGRAM)};
            for (std::string& o : options)
                argv.push_back(o.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        output = fdopen(out[0], "r");
        char line[512] = {};
        if (output != nullptr && std::fgets(line, sizeof line, output) != nullptr) {
            startLine = line;
            const size_t colon = startLine.rfind(':');
            if (startLine.find("listening") != std::string::npos && colon != std::string::npos)
                port = std::atoi(startLine.c_str() + colon + 1);
        }
    }
    ~ServerProcess() {
        stop();
        if (output != nullptr) std::fclose(output);
        if (owned) {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    }
    // Asks it to stop and waits up to the time; the exit status, or -1 when it had to be
    // killed.
    int stop(int signal = SIGTERM, std::chrono::milliseconds within = std::chrono::seconds(10)) {
        if (pid <= 0) return exitStatus;
        kill(pid, signal);
        return wait(within);
    }
    int wait(std::chrono::milliseconds within) {
        if (pid <= 0) return exitStatus;
        const auto until = std::chrono::steady_clock::now() + within;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                pid = -1;
                return exitStatus = -1;
            }
            usleep(5000);
        }
        pid = -1;
        return exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Resident memory of the server in KiB, from its own process.
    long residentKiB() const {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string key;
        long value = 0;
        while (status >> key) {
            if (key == "VmRSS:") {
                status >> value;
                return value;
            }
        }
        return -1;
    }
    std::string errors() const {
        std::ifstream in(dir / "stderr.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    FILE* output = nullptr;
    bool owned = false;
    int exitStatus = -1;
};

// A TCP connection to 127.0.0.1:port from the loopback address chosen (127.0.0.2 is another
// client).
struct RawClient {
    int fd = -1;
    RawClient(int port, const char* from = "127.0.0.1") {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, from, &a.sin_addr);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        a.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(fd);
            fd = -1;
        }
    }
    ~RawClient() {
        if (fd >= 0) close(fd);
    }
    bool send(const std::string& bytes) {
        return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // Sends what more() gives while it gives something, reading the reply meanwhile; ends when
    // the reply's head and the bytes it announces are in, the connection closes or the time is
    // up. The reply so far; sent counts the bytes that went out.
    std::string exchange(const std::function<std::string()>& more, std::chrono::milliseconds within,
                         size_t* sent = nullptr) {
        const auto until = std::chrono::steady_clock::now() + within;
        std::string reply, pending;
        bool sending = true;
        size_t out = 0;
        while (std::chrono::steady_clock::now() < until) {
            if (sending && pending.empty()) {
                pending = more();
                sending = !pending.empty();
            }
            pollfd p{fd, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
            if (poll(&p, 1, 20) <= 0) continue;
            if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
                char buf[65536];
                const ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n <= 0) break;
                reply.append(buf, static_cast<size_t>(n));
                if (complete(reply)) break;
                continue;
            }
            if (p.revents & POLLOUT) {
                const ssize_t n =
                    ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0) {
                    sending = false;
                    continue;
                }
                out += static_cast<size_t>(n);
                pending.erase(0, static_cast<size_t>(n));
            }
        }
        if (sent != nullptr) *sent = out;
        return reply;
    }
    std::string request(const std::string& bytes,
                        std::chrono::milliseconds within = std::chrono::seconds(10)) {
        bool once = true;
        return exchange(
            [&] {
                if (!once) return std::string();
                once = false;
                return bytes;
            },
            within);
    }
    // Whether the reply holds its head and as many body bytes as it announces.
    static bool complete(const std::string& reply) {
        const size_t head = reply.find("\r\n\r\n");
        if (head == std::string::npos) return false;
        const size_t at = reply.find("Content-Length: ");
        if (at == std::string::npos || at > head) return true;
        return reply.size() >= head + 4 + std::stoul(reply.substr(at + 16));
    }
};

// The file descriptors this test may hold, raised to as many as the system lets it.
inline long raiseFileLimit() {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0) return 0;
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    getrlimit(RLIMIT_NOFILE, &files);
    return files.rlim_cur == RLIM_INFINITY ? 1L << 20 : static_cast<long>(files.rlim_cur);
}

// The status code of a reply, or 0 when none came.
inline int statusOf(const std::string& reply) {
    return reply.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(reply.c_str() + 9) : 0;
}
