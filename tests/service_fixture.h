#pragma once
// The real ranking server, run inside the test on a free port of 127.0.0.1 with a database
// of its own (a SQLite file in a temporary directory, or a database of the throwaway
// PostgreSQL); a scripted server that answers every request with
// a reply the test chooses and keeps what it was sent; and a port that never answers.

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "postgres_fixture.h"
#include "server/Front.h"
#include "server/Service.h"
#include "server/Sql.h"
#include "server/Store.h"

// A listening socket on a free port of 127.0.0.1 that accepts connections and never answers.
struct SilentPort {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    SilentPort() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd, 4);
        socklen_t n = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        port = ntohs(a.sin_port);
    }
    ~SilentPort() { close(fd); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
};

// Runs an HTTP server on a thread until destroyed.
class ServerThread {
public:
    std::unique_ptr<httplib::Server> owned;
    httplib::Server& http;
    int port = -1;

    explicit ServerThread(std::unique_ptr<httplib::Server> h = std::make_unique<httplib::Server>())
        : owned(std::move(h)), http(*owned) {}

    void start() {
        port = http.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { http.listen_after_bind(); });
        // stop() only ends a server that has started listening.
        while (!http.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ServerThread() {
        if (thread.joinable()) {
            http.stop();
            thread.join();
        }
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

private:
    std::thread thread;
};

// Password limits for tests that make many accounts and logins from one address, many of them
// at once: every check waits for its turn rather than being refused as busy.
inline server::PasswordLimits unlimitedPasswords() {
    server::PasswordLimits p;
    p.checksPerMinute = 0;
    p.registrationsPerMinute = 0;
    p.hashQueue = 1024;
    return p;
}

class TestService : public ServerThread {
public:
    std::filesystem::path dir;
    std::string database;  // the file or URI the store opened
    std::unique_ptr<server::Store> store;
    std::unique_ptr<server::Service> service;

    // On PostgreSQL, the test skips itself first where no cluster can run (SKIP_WITHOUT_ENGINE).
    explicit TestService(server::FrontLimits limits = {},
                         server::PasswordLimits passwords = unlimitedPasswords(),
                         server::Log* log = nullptr, Engine engine = Engine::Sqlite)
        : ServerThread(std::make_unique<server::Front>(limits)) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "valmore-db-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        std::string error;
        database = databaseFor(engine, dir, error);
        EXPECT_FALSE(database.empty()) << error;
        store = server::Store::open(database, error);
        EXPECT_TRUE(store) << error;
        service = std::make_unique<server::Service>(*store, server::HashCost::minimal(), passwords);
        service->setLogs(log, log);
        service->install(http);
        start();
    }
    ~TestService() {
        http.stop();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    server::Front& front() { return static_cast<server::Front&>(http); }

    // Registers through the page's form as a browser posts it; the HTTP status.
    int registerAccount(const std::string& id, const std::string& pass, const std::string& nick) {
        httplib::Client c("127.0.0.1", port);
        auto res = c.Post("/personal/entry.php",
                          httplib::Params{{"id", id}, {"pass", pass}, {"nick", nick}});
        return res ? res->status : -1;
    }
    // Posts raw bytes as the game does; the reply body ("" when none came).
    std::string post(const std::string& path, const std::string& body) {
        httplib::Client c("127.0.0.1", port);
        auto res = c.Post(path.c_str(), body, "application/x-www-form-urlencoded");
        return res ? res->body : "";
    }
    std::string get(const std::string& path, int* status = nullptr) {
        httplib::Client c("127.0.0.1", port);
        auto res = c.Get(path.c_str());
        if (status != nullptr) *status = res ? res->status : -1;
        return res ? res->body : "";
    }
};

// Answers every POST with the chosen status and body, and keeps each request it received.
class ScriptedServer : public ServerThread {
public:
    int status = 200;
    std::string reply;
    struct Seen {
        std::string path, body, contentType, userAgent;
    };

    ScriptedServer() {
        // Read as it comes: the library would refuse a large body under the form content type.
        http.Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                               const httplib::ContentReader& read) {
            std::string body;
            read([&body](const char* data, size_t n) {
                body.append(data, n);
                return true;
            });
            std::lock_guard<std::mutex> hold(lock);
            seen.push_back({req.target, body, req.get_header_value("Content-Type"),
                            req.get_header_value("User-Agent")});
            res.status = status;
            res.set_content(reply, "text/plain");
        });
        start();
    }
    std::vector<Seen> requests() {
        std::lock_guard<std::mutex> hold(lock);
        return seen;
    }

private:
    std::mutex lock;
    std::vector<Seen> seen;
};
