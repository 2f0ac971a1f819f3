// The ranking server as its own program under the attacks a server on the open internet
// meets: each gets its answer within a bound on time, the server's own memory stays within a
// bound, slow and idle connections from one address do not keep another client waiting, and
// the program refuses to start, stops and logs as an operator needs.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "server_program.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Bytes produced by repeating a piece up to a total, a piece at a time.
std::function<std::string()> repeat(std::string head, std::string piece, size_t total) {
    auto sent = std::make_shared<size_t>(0);
    auto first = std::make_shared<bool>(true);
    return [=]() -> std::string {
        if (*first) {
            *first = false;
            return head;
        }
        if (*sent >= total) return "";
        std::string out;
        while (out.size() < 64 * 1024 && *sent < total) {
            out += piece;
            *sent += piece.size();
        }
        return out;
    };
}

// A small server: four workers, three connections an address, short time-outs.
std::vector<std::string> smallServer() {
    return {"--threads",       "4",    "--per-address", "3",    "--request-timeout", "2000",
            "--io-timeout",    "1000", "--keep-alive",  "3000", "--login-checks",    "0",
            "--registrations", "0"};
}

TEST(Attacks, EachGetsItsAnswerInTimeAndMemoryStaysBounded) {
    ServerProcess server(smallServer());
    ASSERT_GT(server.port, 0) << server.startLine << server.errors();
    const long before = server.residentKiB();
    const std::string chunk = std::string(4000, 'a');
    const std::string chunked = "fa0\r\n" + chunk + "\r\n";
    struct Attack {
        const char* what;
        std::function<std::string()> bytes;
        int status;
        std::chrono::milliseconds within;
    };
    const Attack attacks[] = {
        {"a chunked body of 64 MB to the registration page",
         repeat("POST /personal/entry.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
                "Content-Type: application/x-www-form-urlencoded\r\n\r\n",
                chunked, 64 << 20),
         413, 3s},
        {"a chunked body of 64 MB to an unknown path",
         repeat("POST /personal/nothing HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
                chunked, 64 << 20),
         404, 3s},
        {"a body announced as 500 MB",
         repeat("POST /personal/rank.php? HTTP/1.1\r\nHost: x\r\nContent-Length: 500000000\r\n\r\n",
                chunk, 64 << 20),
         413, 3s},
        {"a million header lines",
         repeat("GET /personal/ HTTP/1.1\r\nHost: x\r\n", "X-A: b\r\n", 8 << 20), 431, 3s},
        {"a request line longer than the header bound", repeat("GET /personal/?", "a", 1 << 20),
         431, 3s},
        {"two lengths for one body",
         repeat("POST /personal/auth.php HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n"
                "Content-Length: 40\r\n\r\nid=a&",
                "", 0),
         400, 3s},
        {"a length and chunks at once",
         repeat("POST /personal/auth.php HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n"
                "Transfer-Encoding: chunked\r\n\r\n5\r\nid=a&\r\n0\r\n\r\n",
                "", 0),
         400, 3s},
        {"a multipart body to an exchange",
         repeat("POST /personal/auth.php HTTP/1.1\r\nHost: x\r\nContent-Length: 9\r\n"
                "Content-Type: multipart/form-data; boundary=z\r\n\r\n--z--\r\n\r\n",
                "", 0),
         400, 3s},
        {"headers that never end, one line every 100 ms",
         [n = std::make_shared<int>(0)]() -> std::string {
             std::this_thread::sleep_for(100ms);
             return (*n)++ == 0 ? "GET /personal/ HTTP/1.1\r\n" : "X-Slow: 1\r\n";
         },
         408, 4s},
    };
    for (const Attack& a : attacks) {
        RawClient c(server.port);
        ASSERT_GE(c.fd, 0);
        const auto start = Clock::now();
        size_t sent = 0;
        const std::string reply = c.exchange(a.bytes, a.within, &sent);
        EXPECT_EQ(statusOf(reply), a.status) << a.what << ": " << reply.substr(0, 80);
        EXPECT_LT(secondsSince(start), a.within.count() / 1000.0) << a.what;
        // Refused as the bytes arrive: the server stopped taking them long before the end.
        EXPECT_LT(sent, 8u << 20) << a.what;
    }
    const long after = server.residentKiB();
    EXPECT_LT(after - before, 64 * 1024) << before << " KiB before, " << after << " KiB after";
    // Still serving.
    RawClient c(server.port);
    EXPECT_EQ(statusOf(c.request("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n")), 200);
}

// One address holds slow and idle connections; another client is answered at once, the
// address's extra connections are turned away, and the slow ones end at the deadline.
TEST(Attacks, SlowAndIdleConnectionsDoNotHoldOtherClients) {
    ServerProcess server(smallServer());
    ASSERT_GT(server.port, 0) << server.startLine << server.errors();
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 3; i++) {
        slow.push_back(std::make_unique<RawClient>(server.port, "127.0.0.2"));
        ASSERT_TRUE(slow.back()->send("GET /personal/ HTTP/1.1\r\n"));
    }
    // Kept-alive connections that went idle after one request each, from a third address.
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 3; i++) {
        idle.push_back(std::make_unique<RawClient>(server.port, "127.0.0.3"));
        EXPECT_EQ(statusOf(idle.back()->request("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n")), 200);
    }
    std::this_thread::sleep_for(200ms);
    RawClient extra(server.port, "127.0.0.2");
    EXPECT_EQ(statusOf(extra.request("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n", 3s)), 503);
    // One that is still sending its body when it is turned away reads the 503 too, and the
    // refusals are in the log.
    RawClient sending(server.port, "127.0.0.2");
    const std::string body(16000, 'b');
    EXPECT_EQ(statusOf(sending.request("POST /personal/rank.php HTTP/1.1\r\nHost: x\r\n"
                                       "Content-Length: 16000\r\n\r\n" +
                                           body,
                                       3s)),
              503);
    EXPECT_NE(server.errors().find("over the per-address cap, the last from 127.0.0.2"),
              std::string::npos)
        << server.errors();
    for (int k = 0; k < 3; k++) {
        const auto start = Clock::now();
        RawClient other(server.port, "127.0.0.1");
        EXPECT_EQ(statusOf(other.request("GET /personal/ HTTP/1.1\r\nHost: x\r\n\r\n", 5s)), 200);
        EXPECT_LT(secondsSince(start), 1.5) << "request " << k;
    }
    // The slow ones are ended at the request deadline.
    const auto start = Clock::now();
    const std::string reply = slow[0]->exchange([] { return std::string(); }, 5s);
    EXPECT_EQ(statusOf(reply), 408);
    EXPECT_LT(secondsSince(start), 3.0);
}

// A ranking page from an address of its own, timed; the wait is printed, not judged.
void expectPageServed(int port, const std::string& what) {
    const auto start = Clock::now();
    RawClient page(port, "127.0.0.1");
    ASSERT_GE(page.fd, 0) << what;
    const std::string reply =
        page.request("GET /personal/putrank.php?ap=tarvo HTTP/1.1\r\nHost: x\r\n\r\n", 5s);
    EXPECT_EQ(statusOf(reply), 200) << what;
    std::cout << "[ page     ] " << what << ": " << secondsSince(start) * 1000 << " ms\n";
}

// Slow clients as an attacker holds them: request lines, header lines and bodies that come a
// byte at a time and never end, from many addresses within their caps or from one address
// past its cap, or from the trusted front, which has no cap. However many there are, a page
// for another client is served meanwhile, and each held connection costs little memory.
TEST(Attacks, SlowConnectionsInTheirThousandsDoNotHoldAPage) {
    const long files = raiseFileLimit();
    struct Crowd {
        const char* what;
        int addresses;
        int each;
        bool fromProxy;
    };
    const Crowd crowds[] = {
        {"1,000 slow connections from 125 addresses", 125, 8, false},
        {"10,000 slow connections from one address", 1, 10000, false},
        {"10,000 slow connections from the trusted front", 1, 10000, true},
    };
    const char* const starts[] = {
        "GET /personal/ HTTP/1.1\r\n",
        "GET /personal/putrank.php?ap=tarvo HTTP/1.1\r\nHost: x\r\nX-Slow: ",
        "POST /personal/auth.php HTTP/1.1\r\nHost: x\r\nContent-Length: 400\r\n\r\nid=",
    };
    for (const Crowd& crowd : crowds) {
        const auto began = Clock::now();
        const int total = crowd.addresses * crowd.each;
        if (total + 64 > files) {
            std::cout << crowd.what << ": skipped, " << files << " file descriptors at most\n";
            continue;
        }
        std::vector<std::string> options = {"--threads",       "4", "--login-checks", "0",
                                            "--registrations", "0"};
        if (crowd.fromProxy) options.insert(options.end(), {"--proxy", "127.0.0.2"});
        ServerProcess server(options);
        ASSERT_GT(server.port, 0) << server.startLine << server.errors();
        const long before = server.residentKiB();
        std::vector<std::unique_ptr<RawClient>> slow;
        slow.reserve(static_cast<size_t>(total));
        for (int a = 0; a < crowd.addresses; a++) {
            const std::string from = "127.0.0." + std::to_string(2 + a);
            for (int i = 0; i < crowd.each; i++) {
                slow.push_back(std::make_unique<RawClient>(server.port, from.c_str()));
                ASSERT_GE(slow.back()->fd, 0) << crowd.what << ": connection " << slow.size();
                slow.back()->send(starts[slow.size() % 3]);
            }
        }
        expectPageServed(server.port, std::string(crowd.what) + ", just opened");
        for (int round = 0; round < 2; round++) {
            std::this_thread::sleep_for(300ms);
            for (auto& c : slow)
                c->send("a");
            expectPageServed(server.port,
                             std::string(crowd.what) + ", round " + std::to_string(round + 1));
        }
        const long after = server.residentKiB();
        std::cout << crowd.what << ": the server grew by " << after - before << " KiB\n";
        EXPECT_LT(after - before, 64 * 1024) << crowd.what;
        // Refusals over the cap are told a line a second at most, however many there are.
        const std::string log = server.errors();
        size_t told = 0;
        for (size_t at = 0; (at = log.find("over the per-address cap", at)) != std::string::npos;
             at++)
            told++;
        EXPECT_LE(told, static_cast<size_t>(secondsSince(began)) + 1) << crowd.what;
        EXPECT_EQ(told > 0, crowd.each > 8 && !crowd.fromProxy) << crowd.what;
    }
}

// A server whose file descriptors run out turns into no spinning loop: new connections wait
// in the kernel's queue, the shortage is told a line a second at most, and once descriptors
// are free again the connections that waited are taken and a page is served.
TEST(Attacks, RunningOutOfFileDescriptorsPausesAcceptingWithoutSpinning) {
    ServerProcess server({"--threads", "2", "--request-timeout", "5000", "--io-timeout", "5000",
                          "--login-checks", "0", "--registrations", "0"});
    ASSERT_GT(server.port, 0) << server.startLine << server.errors();
    // A first whole exchange, so the sanitizers' checks of it need no descriptor later.
    {
        RawClient first(server.port);
        ASSERT_EQ(statusOf(first.request(
                      "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")),
                  200);
        first.exchange([] { return std::string(); }, 1s);
    }
    // Fewer descriptors than the server counted on when it started.
    rlimit usual{};
    ASSERT_EQ(prlimit(server.pid, RLIMIT_NOFILE, nullptr, &usual), 0) << std::strerror(errno);
    rlimit few{64, usual.rlim_max};
    ASSERT_EQ(prlimit(server.pid, RLIMIT_NOFILE, &few, nullptr), 0) << std::strerror(errno);
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 120; i++) {
        slow.push_back(std::make_unique<RawClient>(
            server.port, ("127.0.1." + std::to_string(1 + i % 100)).c_str()));
        slow.back()->send("GET /personal/ HTTP/1.1\r\n");
    }
    // The server's processor time over a second of the shortage.
    const auto cpuSeconds = [&server] {
        std::ifstream stat("/proc/" + std::to_string(server.pid) + "/stat");
        std::string field;
        long ticks = 0;
        for (int i = 1; i <= 15 && stat >> field; i++)
            if (i >= 14) ticks += std::atol(field.c_str());
        return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    };
    const double cpuBefore = cpuSeconds();
    std::this_thread::sleep_for(1s);
    EXPECT_LT(cpuSeconds() - cpuBefore, 0.5);
    EXPECT_NE(server.errors().find("cannot accept connections for now"), std::string::npos)
        << server.errors();
    // Descriptors come back: the connections that waited are taken, and a page comes.
    ASSERT_EQ(prlimit(server.pid, RLIMIT_NOFILE, &usual, nullptr), 0) << std::strerror(errno);
    const auto start = Clock::now();
    RawClient page(server.port);
    EXPECT_EQ(statusOf(page.request("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n", 10s)), 200)
        << server.errors();
    std::cout << "[ page     ] after the shortage: " << secondsSince(start) * 1000 << " ms\n";
}

// A client that keeps its connection busy with request after request holds its worker only
// until another connection waits: with one worker, a second client is still answered.
TEST(Attacks, ABusyKeptAliveConnectionDoesNotStarveTheQueue) {
    ServerProcess server(
        {"--threads", "1", "--keep-alive-requests", "100000", "--per-address", "10"});
    ASSERT_GT(server.port, 0) << server.startLine << server.errors();
    std::atomic<bool> done{false};
    std::atomic<int> answered{0};
    std::thread busy([&] {
        RawClient c(server.port, "127.0.0.2");
        while (!done && statusOf(c.request("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n", 2s)) == 200)
            answered++;
    });
    while (answered < 20)
        std::this_thread::sleep_for(5ms);
    const auto start = Clock::now();
    RawClient other(server.port);
    EXPECT_EQ(statusOf(other.request("GET /personal/ HTTP/1.1\r\nHost: x\r\n\r\n", 5s)), 200);
    EXPECT_LT(secondsSince(start), 1.5);
    done = true;
    busy.join();
}

// Wrong passwords from many addresses at once, each within its budget of checks, as fast as
// they are answered: the checks wait in a queue of their own, so ranking pages and a player whose
// password passed lately are answered meanwhile, and a new login still gets its turn. Checks
// with no place in the queue are refused at once as a busy server is.
TEST(Attacks, AFloodOfWrongPasswordsDoesNotHoldTheService) {
    ServerProcess server({"--login-checks", "6"});
    ASSERT_GT(server.port, 0) << server.startLine << server.errors();
    httplib::Client c("127.0.0.1", server.port);
    c.set_read_timeout(30, 0);
    for (const char* account :
         {"id=alice&pass=secret1&nick=Alice", "id=bob&pass=secret2&nick=Bob"}) {
        auto res = c.Post("/personal/entry.php", account, "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
    }
    const auto login = [&server](const std::string& body, const char* from = "127.0.0.1") {
        RawClient client(server.port, from);
        return client.request("POST /personal/auth.php HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                  std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
                                  body,
                              30s);
    };
    const auto bodyOf = [](const std::string& reply) {
        const size_t head = reply.find("\r\n\r\n");
        return head == std::string::npos ? std::string() : reply.substr(head + 4);
    };
    ASSERT_EQ(bodyOf(login("id=alice&pass=secret1&apl=tarvo")), "0\nAlice");

    std::atomic<bool> stop{false};
    std::atomic<int> refused{0}, busy{0}, other{0};
    std::vector<std::thread> flood;
    for (int a = 1; a <= 200; a++) {
        flood.emplace_back([&, a] {
            const std::string from = "127.0.1." + std::to_string(a);
            for (int n = 0; !stop; n++) {
                // A new ID each time, so no lock spares the server the hash.
                const std::string reply = login("id=guess" + std::to_string(a) + "x" +
                                                    std::to_string(n) + "&pass=wrong&apl=tarvo",
                                                from.c_str());
                const std::string body = bodyOf(reply);
                if (statusOf(reply) == 200 && body == "1\n") {
                    refused++;
                } else if (statusOf(reply) == 503 && body == "too many password checks\n") {
                    busy++;
                } else if (!stop) {
                    other++;
                }
            }
        });
    }
    // Until every address has spent its first burst and checks wait in the queue.
    while (busy < 200 && refused < 400)
        std::this_thread::sleep_for(10ms);
    for (int k = 0; k < 20; k++) {
        RawClient page(server.port, "127.0.0.9");
        const std::string reply =
            page.request("GET /personal/putrank.php?ap=tarvo HTTP/1.1\r\nHost: x\r\n\r\n", 30s);
        EXPECT_EQ(statusOf(reply), 200) << "page " << k;
        EXPECT_EQ(bodyOf(login("id=alice&pass=secret1&apl=tarvo", "127.0.0.9")), "0\nAlice")
            << "login " << k;
    }
    // A new login takes its turn among the flood's checks; a busy refusal tells the player to
    // try again, as the game does.
    std::string honest;
    for (int tries = 0; tries < 5 && honest != "0\nBob"; tries++)
        honest = bodyOf(login("id=bob&pass=secret2&apl=tarvo", "127.0.0.8"));
    EXPECT_EQ(honest, "0\nBob");
    stop = true;
    for (std::thread& t : flood)
        t.join();
    EXPECT_GT(busy, 0);
    EXPECT_GT(refused, 0);
    EXPECT_EQ(other, 0);
}

// Requests sent together on one connection are answered in order.
TEST(Attacks, PipelinedRequestsAreAnsweredInOrder) {
    ServerProcess server(smallServer());
    ASSERT_GT(server.port, 0) << server.startLine << server.errors();
    RawClient c(server.port);
    ASSERT_TRUE(c.send(
        "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\nGET /personal/nothing HTTP/1.1\r\nHost: x\r\n\r\n"
        "GET /personal/ HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    std::string all;
    char buf[65536];
    ssize_t n;
    while ((n = recv(c.fd, buf, sizeof buf, 0)) > 0)
        all.append(buf, static_cast<size_t>(n));
    const size_t first = all.find("HTTP/1.1 200");
    const size_t second = all.find("HTTP/1.1 404");
    const size_t third = all.find("HTTP/1.1 200", first + 1);
    ASSERT_NE(first, std::string::npos) << all.substr(0, 200);
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(third, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
}

// The form takes its fields from the posted body only, and shows a NUL or another control
// byte as U+FFFD.
TEST(Attacks, CredentialsComeOnlyFromTheBodyAndControlBytesAreNotEchoed) {
    ServerProcess server(smallServer());
    ASSERT_GT(server.port, 0) << server.startLine << server.errors();
    httplib::Client c("127.0.0.1", server.port);
    auto res = c.Post("/personal/entry.php?id=query&pass=secret1&nick=Q", "",
                      "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    res = c.Post("/personal/auth.php", "id=query&pass=secret1&apl=tarvo",
                 "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "1\n");
    res = c.Post("/personal/entry.php", "id=a%00b%01&pass=secret1&nick=x%00y",
                 "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(res->body.find('\0'), std::string::npos);
    EXPECT_EQ(res->body.find('\x01'), std::string::npos);
    EXPECT_NE(res->body.find("value=\"a\xEF\xBF\xBD"
                             "b\xEF\xBF\xBD\""),
              std::string::npos);
}

// Start, stop and what the operator sees: a second server on a taken address, a database
// that cannot be opened, a stop signal at any moment, the log, the health check and a backup.
TEST(ServerOperation, RefusesToStartWhenItCannotServe) {
    ServerProcess first({});
    ASSERT_GT(first.port, 0) << first.startLine << first.errors();
    ServerProcess second({"--listen", "127.0.0.1:" + std::to_string(first.port)});
    EXPECT_EQ(second.port, 0);
    EXPECT_EQ(second.wait(10s), 1);
    EXPECT_NE(second.errors().find("in use"), std::string::npos) << second.errors();
    ServerProcess noDb({"--db", (first.dir / "missing" / "x.db").string()});
    EXPECT_EQ(noDb.wait(10s), 1);
    EXPECT_NE(noDb.errors().find("cannot open"), std::string::npos) << noDb.errors();
    ServerProcess badOption({"--threads", "0"});
    EXPECT_EQ(badOption.wait(10s), 2);
}

TEST(ServerOperation, AStopSignalAtAnyMomentEndsIt) {
    for (int delayMs : {0, 1, 3, 10, 30}) {
        ServerProcess s({});
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        EXPECT_EQ(s.stop(SIGTERM, 10s), 0) << delayMs << " ms: " << s.errors();
    }
}

TEST(ServerOperation, LogsHealthAndBackup) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "valmore-op-XXXXXX").string();
    const std::filesystem::path dir = mkdtemp(tmpl.data());
    const std::string log = (dir / "server.log").string();
    {
        ServerProcess s({"--log", log, "--db", (dir / "live.db").string()}, dir);
        ASSERT_GT(s.port, 0) << s.startLine << s.errors();
        httplib::Client c("127.0.0.1", s.port);
        auto res = c.Get("/healthz");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        res = c.Post("/personal/entry.php", "id=opal&pass=hidden-pw&nick=Opal",
                     "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        res = c.Post("/personal/auth.php", "id=opal&pass=hidden-pw&apl=tarvo",
                     "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->body, "0\nOpal");
        // A copy taken while the server runs holds the account, readable by its owner only,
        // even over an older copy that others could read.
        { std::ofstream(dir / "copy.db") << "older"; }
        std::filesystem::permissions(dir / "copy.db", std::filesystem::perms(0644));
        ServerProcess backup(
            {"--db", (dir / "live.db").string(), "--backup", (dir / "copy.db").string()}, dir);
        EXPECT_EQ(backup.wait(30s), 0) << backup.errors();
        struct stat st {};
        ASSERT_EQ(stat((dir / "copy.db").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // A folder that is not there is named, not answered with "not an error".
        ServerProcess nowhere({"--db", (dir / "live.db").string(), "--backup",
                               (dir / "missing" / "copy.db").string()},
                              dir);
        EXPECT_EQ(nowhere.wait(30s), 1);
        EXPECT_NE(nowhere.errors().find("does not exist"), std::string::npos) << nowhere.errors();
        // Log rotation: the log is moved away and SIGHUP opens it anew; the server serves on.
        std::filesystem::rename(log, log + ".1");
        ASSERT_EQ(kill(s.pid, SIGHUP), 0);
        for (int i = 0; i < 100 && !std::filesystem::exists(log); i++)
            std::this_thread::sleep_for(10ms);
        res = c.Get("/healthz");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(s.stop(), 0);
    }
    ServerProcess restored({"--db", (dir / "copy.db").string()}, dir);
    ASSERT_GT(restored.port, 0) << restored.errors();
    httplib::Client c("127.0.0.1", restored.port);
    auto res = c.Post("/personal/auth.php", "id=opal&pass=hidden-pw&apl=tarvo",
                      "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "0\nOpal");
    restored.stop();
    const auto textOf = [](const std::string& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string lines = textOf(log + ".1"), after = textOf(log);
    EXPECT_NE(lines.find("127.0.0.1 \"POST /personal/auth.php\" 200 6 "), std::string::npos)
        << lines;
    EXPECT_NE(lines.find("\"GET /healthz\" 200"), std::string::npos);
    EXPECT_EQ(lines.find("hidden-pw"), std::string::npos);
    // The lines after the rotation are in the new file, up to the stop.
    EXPECT_NE(after.find("log opened again"), std::string::npos) << after;
    EXPECT_NE(after.find("\"GET /healthz\" 200"), std::string::npos) << after;
    EXPECT_NE(after.find("stopped"), std::string::npos) << after;
    std::filesystem::remove_all(dir);
}

}  // namespace
