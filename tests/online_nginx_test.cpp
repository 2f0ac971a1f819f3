// The production front: Debian's nginx with the configuration in deploy/nginx in front of the
// server program, the game's exchanges played through it, and slow clients and large bodies
// held or refused at nginx while the game goes on. Skipped when nginx is not installed or
// cannot start here.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "game_fixture.h"
#include "nginx_fixture.h"
#include "text_helpers.h"

namespace {

using namespace std::chrono_literals;

class Front : public GameFixture {
protected:
    // A small server: four workers, so a front that let slow clients through would stall it.
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<Nginx> nginx;

    void SetUp() override {
        GameFixture::SetUp();
        server = std::make_unique<ServerProcess>(std::vector<std::string>{
            "--threads", "4", "--proxy", "127.0.0.1", "--registrations", "0"});
        ASSERT_GT(server->port, 0) << server->errors();
        nginx = std::make_unique<Nginx>(server->dir, std::vector<int>{server->port});
        if (!nginx->failure.empty()) GTEST_SKIP() << nginx->failure;
        setenv("VALMORE_SERVICE_URL", nginx->url().c_str(), 1);
        boot();
        httplib::Client c("127.0.0.1", nginx->port);
        auto res = c.Post("/personal/entry.php", "id=front-1&pass=pa%24%24w0rd&nick=Front",
                          "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        MainCanvas::setSByteA(g->m_world.LoginID.data(), 15, J_String("front-1"));
        MainCanvas::setSByteA(g->m_world.LoginPass.data(), 15, J_String("pa$$w0rd"));
    }
    void TearDown() override {
        nginx.reset();
        server.reset();
        GameFixture::TearDown();
    }
    // Logs in through the login flow; whether it succeeded.
    bool logIn() {
        g->m_bLogin = 0;
        g->m_iState = SCREEN_LOGGING_IN;
        settle();
        return g->m_bLogin == 1;
    }
    std::string resultText() {
        return bytes(g->m_tuw.m_t.m_sa[g->m_tuw.getText(g->m_iWndRankResultMain, 0)]);
    }
};

TEST_F(Front, TheGamePlaysThroughIt) {
    EXPECT_TRUE(logIn());
    EXPECT_EQ(bytes(*g->m_sNickName), "Front");
    g->m_world.m_la[LA_FUNDS] = 123456;
    g->m_world.m_la[LA_ASSETS] = 0;
    MainCanvas::m_sIME = J_String(sjis("よろしく").c_str());
    g->sendRank();
    settle();
    EXPECT_EQ(resultText(), "1" + sjis(" 人中 ") + "1" + sjis(" 位"));
    // The game goes up to the service and comes back.
    g->m_world.newGame();
    g->m_world.m_la[LA_FUNDS] = 424242;
    ASSERT_EQ(g->saveGame(1, 0), 1);
    g->m_iState = SCREEN_SENDING_DATA;
    settle();
    EXPECT_EQ(g->m_iState, SCREEN_MORE_LOGGED_IN);
    g->m_world.newGame();
    g->m_world.m_la[LA_FUNDS] = 1;
    g->m_iState = SCREEN_RECEIVING_DATA;
    settle();
    EXPECT_EQ(g->m_world.m_la[LA_FUNDS], 424242);
    httplib::Client c("127.0.0.1", nginx->port);
    auto page = c.Get("/personal/putrank.php?ap=tarvo");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("<td>Front</td><td class=\"num\">123,456</td>"), std::string::npos);
    // The server saw the player's own address, passed on by the front.
    std::ifstream log(server->dir / "stderr.txt");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("127.0.0.1 \"POST /personal/rank.php\" 200"), std::string::npos);
}

// The front keeps a ranking page for a moment, so a crowd reading it reaches the server
// rarely, and shows a new score within a second or two; the game's exchanges, which carry the
// password, all reach the server.
TEST_F(Front, KeepsRankingPagesBrieflyAndExchangesNever) {
    httplib::Client c("127.0.0.1", nginx->port);
    const std::string path = "/personal/putrank.php?ap=tarvo";
    for (int i = 0; i < 10; i++) {
        auto page = c.Get(path);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        EXPECT_NE(page->body.find("<p>0 "), std::string::npos);
    }
    const std::string exchange = "ap=tarvo&re=0&sc=777&id=front-1&pa=pa$$w0rd&v0=x";
    for (int i = 0; i < 2; i++) {
        auto sent = c.Post("/personal/rank.php", exchange, "application/x-www-form-urlencoded");
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->body, "0\n1\t1");
    }
    std::string page;
    for (int i = 0; i < 40 && page.find("777") == std::string::npos; i++) {
        std::this_thread::sleep_for(250ms);
        page = c.Get(path)->body;
    }
    EXPECT_NE(page.find("<td class=\"num\">777</td>"), std::string::npos) << page;
    std::ifstream log(server->dir / "stderr.txt");
    std::string line;
    int pages = 0, scores = 0;
    while (std::getline(log, line)) {
        pages += line.find("\"GET /personal/putrank.php\" 200") != std::string::npos;
        scores += line.find("\"POST /personal/rank.php\" 200") != std::string::npos;
    }
    // Ten pages read at once came from one or two answers of the server; the polls after the
    // score from a few more.
    EXPECT_LT(pages, 10);
    EXPECT_EQ(scores, 2);
}

// Forty clients send their headers and bodies a few bytes at a time from another address;
// nginx holds them all, and the game, served by a server with four workers, goes on at once.
TEST_F(Front, SlowClientsAreHeldAtTheFront) {
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 40; i++) {
        slow.push_back(std::make_unique<RawClient>(nginx->port, "127.0.0.2"));
        ASSERT_GE(slow.back()->fd, 0);
        slow.back()->send(i % 2 == 0 ? "GET /personal/ HTTP/1.1\r\n"
                                     : "POST /personal/auth.php HTTP/1.1\r\nHost: x\r\n"
                                       "Content-Length: 400\r\n\r\nid=");
    }
    for (int round = 0; round < 3; round++) {
        for (auto& c : slow)
            c->send(round % 2 == 0 ? "X" : "a");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(logIn()) << "round " << round;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "round " << round;
        std::this_thread::sleep_for(200ms);
    }
    // A large body stops at the front.
    RawClient big(nginx->port, "127.0.0.3");
    size_t sent = 0;
    const std::string reply = big.exchange(
        [n = 0]() mutable -> std::string {
            if (n++ == 0)
                return "POST /personal/rank.php? HTTP/1.1\r\nHost: x\r\nContent-Length: "
                       "50000000\r\n\r\n";
            return n < 1000 ? std::string(64 * 1024, 'a') : std::string();
        },
        5s, &sent);
    EXPECT_EQ(statusOf(reply), 413) << reply.substr(0, 100);
}

// Three thousand clients from one address hold connections with requests that never end, more
// than Debian's nginx takes by default, and another address sends requests past its budget: a
// page for a third address is still served, and the error log stays quiet whatever is refused.
TEST_F(Front, ThousandsOfSlowConnectionsNeitherHoldAPageNorFillTheErrorLog) {
    ASSERT_GT(raiseFileLimit(), 3200);
    const auto logBytes = [this] {
        std::error_code ec;
        const auto n = std::filesystem::file_size(nginx->dir / "error.log", ec);
        return ec ? 0 : static_cast<long>(n);
    };
    const long before = logBytes();
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 3000; i++) {
        slow.push_back(std::make_unique<RawClient>(nginx->port, "127.0.0.2"));
        ASSERT_GE(slow.back()->fd, 0) << "connection " << i;
        slow.back()->send(i % 2 == 0 ? "GET /personal/ HTTP/1.1\r\n"
                                     : "POST /personal/auth.php HTTP/1.1\r\nHost: x\r\n"
                                       "Content-Length: 400\r\n\r\nid=");
    }
    for (int round = 0; round < 3; round++) {
        std::this_thread::sleep_for(300ms);
        for (auto& c : slow)
            c->send("a");
        const auto start = std::chrono::steady_clock::now();
        RawClient page(nginx->port, "127.0.0.3");
        EXPECT_EQ(statusOf(page.request(
                      "GET /personal/putrank.php?ap=tarvo HTTP/1.1\r\nHost: x\r\n\r\n", 5s)),
                  200)
            << "round " << round;
        std::cout << "[ page     ] through nginx, 3,000 slow connections, round " << round << ": "
                  << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                               start)
                         .count()
                  << " ms\n";
    }
    int refused = 0;
    for (int i = 0; i < 60; i++) {
        RawClient c(nginx->port, "127.0.0.4");
        refused += statusOf(c.request("GET /personal/ HTTP/1.1\r\nHost: x\r\n\r\n", 5s)) == 429;
    }
    EXPECT_GT(refused, 0);
    std::ifstream log(nginx->dir / "error.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_EQ(text.str().find("limiting"), std::string::npos) << text.str().substr(0, 2000);
    EXPECT_LT(logBytes() - before, 16 * 1024) << text.str().substr(0, 2000);
}

}  // namespace
