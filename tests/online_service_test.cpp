// The game against the real ranking server: accounts, scores, ranks and saved games end to
// end, the exchanges' refusals, and a server that is gone or never answers. The exchanges run
// on both engines the server keeps its data in, SQLite and PostgreSQL.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game_fixture.h"
#include "http/Http.h"
#include "service_fixture.h"
#include "text_helpers.h"

namespace {

std::string bytesOf(const std::vector<int8_t>& v) {
    return std::string(v.begin(), v.end());
}

class Online : public GameFixture {
protected:
    std::unique_ptr<TestService> service;
    virtual Engine engine() const { return Engine::Sqlite; }

    void SetUp() override {
        GameFixture::SetUp();
        SKIP_WITHOUT_ENGINE(engine());
        service = std::make_unique<TestService>(server::FrontLimits{}, unlimitedPasswords(),
                                                nullptr, engine());
        setenv("VALMORE_SERVICE_URL", srv().url().c_str(), 1);
        boot();
        ASSERT_EQ(srv().registerAccount("player-1", "pa$$w0rd", "テスト太郎"), 200);
        login("player-1", "pa$$w0rd");
    }
    TestService& srv() { return *service; }
    void login(const char* id, const char* pass) {
        MainCanvas::setSByteA(g->m_world.LoginID.data(), 15, J_String(id));
        MainCanvas::setSByteA(g->m_world.LoginPass.data(), 15, J_String(pass));
    }
    std::string text(int w, int i) { return bytes(g->m_tuw.m_t.m_sa[g->m_tuw.getText(w, i)]); }
    std::string sendScore(int64_t score) {
        g->m_world.m_la[LA_FUNDS] = score;
        g->m_world.m_la[LA_ASSETS] = 0;
        g->sendRank();
        settle();
        return text(g->m_iWndRankResultMain, 0);
    }
};

// The exchanges of the game, on each engine.
class OnlineOn : public Online, public ::testing::WithParamInterface<Engine> {
protected:
    Engine engine() const override { return GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(Engines, OnlineOn, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         engineName);

TEST_P(OnlineOn, LoginBringsTheNicknameInShiftJis) {
    login("player-1", "wrong");
    g->m_iState = SCREEN_LOGGING_IN;
    settle();
    EXPECT_EQ(g->m_bLogin, 0);
    EXPECT_EQ(text(g->m_iWndMsg, 0), sjis("ID又はPASSが違います"));
    login("player-1", "pa$$w0rd");
    g->m_iState = SCREEN_LOGGING_IN;
    settle();
    EXPECT_EQ(g->m_bLogin, 1);
    EXPECT_EQ(text(g->m_iWndMsg, 0), sjis("ログインしました"));
    EXPECT_EQ(bytes(*g->m_sNickName), sjis("テスト太郎"));
}

TEST_P(OnlineOn, ScoresGetTheirRankAmongThePlayers) {
    ASSERT_EQ(srv().registerAccount("second", "secret", "Second"), 200);
    MainCanvas::m_sIME = J_String(sjis("よろしく").c_str());
    EXPECT_EQ(sendScore(5000000), "1" + sjis(" 人中 ") + "1" + sjis(" 位"));
    EXPECT_EQ(g->m_world.m_sba[SB_RANK_SENT], 1);
    EXPECT_EQ(g->m_world.m_la[LA_SENT], 5000000);
    login("second", "secret");
    EXPECT_EQ(sendScore(7000000), "2" + sjis(" 人中 ") + "1" + sjis(" 位"));
    // A lower score keeps the player's best, and so the place.
    EXPECT_EQ(sendScore(-1), "2" + sjis(" 人中 ") + "1" + sjis(" 位"));
    login("player-1", "pa$$w0rd");
    EXPECT_EQ(sendScore(6000000), "2" + sjis(" 人中 ") + "2" + sjis(" 位"));
    EXPECT_EQ(srv().store->scoresSent(), 4);
    // A refused submission leaves the score unsent.
    login("player-1", "nope");
    g->m_world.m_sba[SB_RANK_SENT] = 0;
    EXPECT_EQ(sendScore(9000000), sjis("通信に失敗しました"));
    EXPECT_EQ(g->m_world.m_sba[SB_RANK_SENT], 0);
    EXPECT_EQ(g->m_world.m_la[LA_SENT], 6000000);
}

TEST_P(OnlineOn, AGameGoesUpAndComesBackByteForByte) {
    g->m_world.newGame();
    g->m_world.m_la[LA_FUNDS] = 424242;
    g->m_world.setMapTyp(10, 10, CELL_TRACK, 0x11);
    ASSERT_EQ(g->saveGame(1, 0), 1);
    const std::vector<int8_t> record = g->m_world.getSaveRecord(1);
    // The upload flow moves the local game to the service.
    g->m_iState = SCREEN_SENDING_DATA;
    settle();
    EXPECT_EQ(g->m_iState, SCREEN_MORE_LOGGED_IN);
    EXPECT_EQ(text(g->m_iWndMsg, 0), sjis("データ送信完了"));
    EXPECT_EQ(std::filesystem::file_size(Connector::SCRATCHPAD_FILE), 37u);
    // The service keeps the game but not the password.
    auto kept = srv().store->getSave(srv().store->findAccount("player-1")->id);
    ASSERT_TRUE(kept);
    std::string expected = bytesOf(record);
    expected.replace(22, 15, 15, '\0');
    EXPECT_TRUE(*kept == expected);

    // Another machine: a fresh world with only the login typed in.
    g->m_world.newGame();
    g->m_world.m_la[LA_FUNDS] = 1;
    g->m_iState = SCREEN_RECEIVING_DATA;
    settle();
    EXPECT_EQ(g->m_iState, SCREEN_MORE_LOGGED_IN);
    EXPECT_EQ(text(g->m_iWndMsg, 0), sjis("データ受信完了"));
    EXPECT_TRUE(g->m_world.getSaveRecord(1) == record);
    EXPECT_EQ(std::filesystem::file_size(Connector::SCRATCHPAD_FILE),
              size_t{World::SAVE_RECORD_BYTES});
}

// The end of a game with the keys: the entry screen logs in for the nickname, the score goes
// out with the comment, the result shows the place, and the ranking list holds the line.
TEST_P(OnlineOn, AFinishedGameIsSentFromTheEntryScreen) {
    auto press = [this](int key) {
        g->keyDown(key);
        tick(16);
        g->keyUp(key);
        tick(16);
    };
    tick(24);                // line the frames up with the 16 ms quanta
    press(keycode::kEnter);  // new game
    ASSERT_EQ(g->m_iState, SCREEN_GAME);
    g->m_world.m_la[LA_CLOCK] = World::GAME_END - 1000;
    tick(16);
    ASSERT_EQ(g->m_iState, SCREEN_GAME_OVER);
    press(keycode::kEnter);  // send? yes
    settle();
    ASSERT_EQ(g->m_iState, SCREEN_SCORE_ENTRY);
    EXPECT_EQ(text(g->m_iWndEntryMain, 0), sjis("テスト太郎"));
    MainCanvas::m_sIME = J_String(sjis("はじめまして").c_str());
    press(keycode::kDown);
    press(keycode::kEnter);  // send
    settle();
    ASSERT_EQ(g->m_iState, SCREEN_RANK_RESULT);
    EXPECT_EQ(text(g->m_iWndRankResultMain, 0), "1" + sjis(" 人中 ") + "1" + sjis(" 位"));
    EXPECT_EQ(g->m_world.m_sba[SB_RANK_SENT], 1);
    EXPECT_EQ(g->m_world.m_la[LA_SENT], 100000);
    const std::string page = srv().get("/personal/putrank.php?ap=tarvo");
    EXPECT_NE(page.find("<td>テスト太郎</td><td class=\"num\">100,000</td><td "
                        "class=\"comment\">はじめまして</td>"),
              std::string::npos);
}

// A service that takes the connection and never answers: the frames go on with "logging in"
// on screen until the exchange's time-out, which is a failed exchange, not a wrong password.
TEST_F(Online, AServerThatNeverAnswersIsACommunicationFailure) {
    SilentPort silent;
    setenv("VALMORE_SERVICE_URL", silent.url().c_str(), 1);
    g->putMsg(sjis("ログイン中……").c_str(), -1);
    g->m_iState = SCREEN_LOGGING_IN;
    for (int i = 0; i < 30; i++) {
        tick(16);
        g->paint(g->m_g);
    }
    EXPECT_TRUE(g->exchangeBusy());
    EXPECT_EQ(g->m_iState, SCREEN_LOGGING_IN);
    EXPECT_EQ(text(g->m_iWndMsg, 0), sjis("ログイン中……"));
    settle();
    EXPECT_EQ(g->m_iState, SCREEN_LOGIN);
    EXPECT_EQ(g->m_bLogin, 0);
    EXPECT_EQ(text(g->m_iWndMsg, 0), sjis("通信に失敗しました"));
}

// Nothing listens: every flow fails at once with its own message, and the local game stays.
TEST_F(Online, ADeadPortFailsAtOnce) {
    int port = 0;
    {
        SilentPort closed;
        port = closed.port;
    }
    setenv("VALMORE_SERVICE_URL", ("http://127.0.0.1:" + std::to_string(port) + "/").c_str(), 1);
    g->m_world.newGame();
    ASSERT_EQ(g->saveGame(1, 0), 1);
    const std::vector<int8_t> record = g->m_world.getSaveRecord(1);
    const struct {
        int state;
        std::string shown;
    } cases[] = {
        {SCREEN_LOGGING_IN, sjis("通信に失敗しました")},
        {SCREEN_SENDING_DATA, sjis("データ送信に失敗しました")},
        {SCREEN_RECEIVING_DATA, sjis("データ受信に失敗しました")},
    };
    for (const auto& c : cases) {
        g->m_iState = c.state;
        settle();
        EXPECT_EQ(text(g->m_iWndMsg, 0), c.shown) << c.state;
        EXPECT_EQ(std::filesystem::file_size(Connector::SCRATCHPAD_FILE),
                  size_t{World::SAVE_RECORD_BYTES})
            << c.state;
        EXPECT_TRUE(g->m_world.getSaveRecord(1) == record) << c.state;
    }
}

// The service's refusals: every one answers "1\n" and changes nothing.
class Service : public ::testing::TestWithParam<Engine> {
protected:
    std::unique_ptr<TestService> service;
    void SetUp() override {
        SKIP_WITHOUT_ENGINE(GetParam());
        service = std::make_unique<TestService>(server::FrontLimits{}, unlimitedPasswords(),
                                                nullptr, GetParam());
        ASSERT_EQ(srv().registerAccount("alice", "secret1", "Alice"), 200);
    }
    TestService& srv() { return *service; }
    MainCanvas game;
    std::string wholeRecord() {
        game.m_world.newGame();
        game.m_world.m_sba[SB_SAVED] = game.m_world.m_sba[SB_WHOLE] = 1;
        return bytesOf(game.m_world.getSaveRecord(1));
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, Service, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         engineName);

TEST_P(Service, MalformedExchangesAreRefused) {
    const std::string id15 = "alice" + std::string(11, 'x');
    struct Case {
        const char* path;
        std::string body;
    };
    const Case cases[] = {
        {"/personal/auth.php", "id=alice&pass=secret1&apl=other"},
        {"/personal/auth.php", "id=alice&pass=secret1"},
        {"/personal/auth.php", "pass=secret1&id=alice&apl=tarvo"},
        {"/personal/auth.php", "id=" + id15 + "&pass=secret1&apl=tarvo"},
        {"/personal/auth.php", "id=alice' OR '1'='1&pass=x' OR '1'='1&apl=tarvo"},
        {"/personal/rank.php?", "ap=tarvo&re=0&sc=12a&id=alice&pa=secret1&v0=x"},
        {"/personal/rank.php?", "ap=tarvo&re=0&sc=&id=alice&pa=secret1&v0=x"},
        {"/personal/rank.php?", "ap=tarvo&re=0&sc=+5&id=alice&pa=secret1&v0=x"},
        {"/personal/rank.php?", "ap=tarvo&re=0&sc=9223372036854775808&id=alice&pa=secret1&v0=x"},
        {"/personal/rank.php?", "ap=tarvo&re=0&sc=5&id=alice&pa=secret1"},
        {"/personal/rank.php?", "ap=other&re=0&sc=5&id=alice&pa=secret1&v0="},
        {"/personal/rank.php?", "ap=tarvo&re=0&sc=5&id=alice&pa=wrong&v0="},
        {"/personal/pd_receive.php", "id=alice&pass=secret1&apl=tarvo"},  // nothing stored yet
    };
    for (const Case& c : cases) {
        EXPECT_EQ(srv().post(c.path, c.body), "1\n") << c.path << " " << c.body;
    }
    EXPECT_EQ(srv().store->scoresSent(), 0);
}

TEST_P(Service, OnlyWholeRecordsTheGameCanLoadAreStored) {
    const std::string head = "id=alice&pass=secret1&apl=tarvo&data=";
    const std::string good = wholeRecord();
    std::string corrupt = good;
    corrupt[121] = 77;  // a cell kind that does not exist
    std::string headerOnly = good.substr(0, 37);
    headerOnly[1] = 0;
    for (const std::string& bad :
         {good.substr(0, good.size() - 1), good + "x", corrupt, headerOnly}) {
        const std::string reply = srv().post("/personal/pd_send.php", head + bad);
        EXPECT_EQ(reply.substr(0, 64), "1\n") << bad.size();
    }
    EXPECT_EQ(srv().post("/personal/pd_receive.php", "id=alice&pass=secret1&apl=tarvo"), "1\n");
    EXPECT_EQ(srv()
                  .post("/personal/pd_send.php", "id=alice&pass=wrong&apl=tarvo&data=" + good)
                  .substr(0, 64),
              "1\n");
    EXPECT_EQ(srv().post("/personal/pd_send.php", head + good), "0\n");
    // A bad upload after a good one leaves the good one.
    EXPECT_EQ(srv().post("/personal/pd_send.php", head + corrupt), "1\n");
    std::string kept = good;
    kept.replace(22, 15, 15, '\0');
    EXPECT_TRUE(srv().post("/personal/pd_receive.php", "id=alice&pass=secret1&apl=tarvo") ==
                "0\n" + kept);
}

TEST_P(Service, OversizedBodiesAndUnknownPathsAreRefused) {
    httplib::Client c("127.0.0.1", srv().port);
    auto res = c.Post("/personal/rank.php", std::string(70 * 1024, 'a'),
                      "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413);
    int status = 0;
    srv().get("/personal/missing.php", &status);
    EXPECT_EQ(status, 404);
    srv().get("/personal/putrank.php?ap=other", &status);
    EXPECT_EQ(status, 404);
    res = c.Post("/personal/other.php", "id=alice&pass=secret1&apl=tarvo",
                 "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
}

TEST_P(Service, RegistrationRefusesWhatTheGameCannotCarry) {
    struct Case {
        const char* id;
        const char* pass;
        const char* nick;
    };
    const Case cases[] = {
        {"", "secret", "n"},
        {"abcdefghijklmnop", "secret", "n"},
        {"a b", "secret", "n"},
        {"a'--", "secret", "n"},
        {"日本", "secret", "n"},
        {"ok", "abc", "n"},
        {"ok", "abcdefghijklmnop", "n"},
        {"ok", "ab&cd", "n"},
        {"ok", "ab=cd", "n"},
        {"ok", "ab cd", "n"},
        {"ok", "secret", ""},
        {"ok", "secret", "123456789012345678901"},
        {"ok", "secret", "絵文字😀"},
        {"ok", "secret", "tab\there"},
        {"alice", "another", "Again"},  // taken
    };
    for (const Case& c : cases) {
        EXPECT_EQ(srv().registerAccount(c.id, c.pass, c.nick), 400)
            << c.id << " " << c.pass << " " << c.nick;
    }
    EXPECT_FALSE(srv().store->findAccount("ok"));
    EXPECT_EQ(srv().post("/personal/auth.php", "id=alice&pass=secret1&apl=tarvo"), "0\nAlice");
    // The longest of each is taken, a nickname counted in characters.
    EXPECT_EQ(srv().registerAccount("abcdefghijklmno", "!#$%'()*+,-./:;",
                                    "あいうえおかきくけこさしすせそたちつてと"),
              200);
    EXPECT_EQ(srv().post("/personal/auth.php", "id=abcdefghijklmno&pass=!#$%'()*+,-./:;&apl=tarvo"),
              "0\n" + sjis("あいうえおかきくけこさしすせそたちつてと"));
}

TEST_P(Service, MarkupAndSqlInEveryFieldStayText) {
    const std::string nick = "<i>');DROP TABLE a--";
    ASSERT_EQ(srv().registerAccount("mallory", "p'OR\"1\"<>'", nick), 200);
    const std::string comment = "'); DELETE FROM scores;--<script>alert(1)</script>&amp;\x82";
    EXPECT_EQ(srv().post("/personal/rank.php?",
                         "ap=tarvo&re=0&sc=10&id=mallory&pa=p'OR\"1\"<>'&v0=" + comment),
              "0\n1\t1");
    EXPECT_EQ(srv().post("/personal/auth.php", "id=mallory&pass=p'OR\"1\"<>'&apl=tarvo"),
              "0\n" + nick);
    EXPECT_EQ(srv().store->scoresSent(), 1);
    const std::string page = srv().get("/personal/putrank.php?ap=tarvo");
    EXPECT_NE(page.find("&lt;i&gt;&#39;);DROP TABLE a--"), std::string::npos);
    EXPECT_NE(page.find("&#39;); DELETE FROM "
                        "scores;--&lt;script&gt;alert(1)&lt;/script&gt;&amp;amp;\xEF\xBF\xBD"),
              std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<i>"), std::string::npos);
    // The registration form echoes a refused entry escaped too.
    httplib::Client c("127.0.0.1", srv().port);
    auto res =
        c.Post("/personal/entry.php",
               httplib::Params{{"id", "\"><script>"}, {"pass", "secret"}, {"nick", "\"><i>"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body.find("<script>"), std::string::npos);
    EXPECT_EQ(res->body.find("<i>"), std::string::npos);
}

// Bytes that are no UTF-8 are echoed by the form as U+FFFD, never as they came: the page is
// UTF-8 whatever was posted.
TEST_P(Service, TheFormShowsBytesThatAreNotUtf8AsReplacements) {
    httplib::Client c("127.0.0.1", srv().port);
    auto res =
        c.Post("/personal/entry.php",
               httplib::Params{
                   {"id", "a\xFF"}, {"pass", "secret"}, {"nick", "\xE3\x81<\xC0\xAF\xE3\x81\x82"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    const std::string r = "\xEF\xBF\xBD";
    EXPECT_NE(res->body.find("value=\"a" + r + "\""), std::string::npos);
    EXPECT_NE(res->body.find("value=\"" + r + r + "&lt;" + r + r + "\xE3\x81\x82\""),
              std::string::npos);
}

TEST_P(Service, TheRankingListsAHundredPlayersAPage) {
    for (int i = 0; i < 101; i++) {
        const std::string id = "p" + std::to_string(i);
        ASSERT_EQ(srv().store->addAccount(id, "x", "Player " + std::to_string(i), 0),
                  server::Store::Created::Ok);
        srv().store->addScore(srv().store->findAccount(id)->id, 1000 - i, "", 1700000000);
    }
    auto rows = [](const std::string& page) {
        size_t n = 0;
        for (size_t p = page.find("<tr><td"); p != std::string::npos;
             p = page.find("<tr><td", p + 1))
            n++;
        return n;
    };
    const std::string first = srv().get("/personal/putrank.php?ap=tarvo");
    EXPECT_EQ(rows(first), 100u);
    EXPECT_NE(first.find("<td class=\"num\">1</td><td>Player 0</td><td class=\"num\">1,000</td>"),
              std::string::npos);
    EXPECT_NE(first.find("page=2"), std::string::npos);
    EXPECT_EQ(first.find("page=0"), std::string::npos);
    EXPECT_NE(first.find("2023-11-14 22:13"), std::string::npos);
    const std::string second = srv().get("/personal/putrank.php?ap=tarvo&page=2");
    EXPECT_EQ(rows(second), 1u);
    EXPECT_NE(second.find("<td class=\"num\">101</td><td>Player 100</td>"), std::string::npos);
    EXPECT_NE(second.find("page=1"), std::string::npos);
    EXPECT_EQ(second.find("page=3"), std::string::npos);
    // Players with the same best share their place.
    srv().store->addScore(srv().store->findAccount("p100")->id, 1000, "", 1700000001);
    EXPECT_NE(srv()
                  .get("/personal/putrank.php?ap=tarvo")
                  .find("<td class=\"num\">1</td><td>Player 100</td>"),
              std::string::npos);
}

// A ranking page is kept between changes, yet shows a score at once when this process stored
// it, and within moments when another process sharing the database did. Only the pages say a
// front may keep them; the game's exchanges, which carry passwords, never do.
TEST_P(Service, KeptPagesFollowEveryScore) {
    const int64_t alice = srv().store->findAccount("alice")->id;
    httplib::Client c("127.0.0.1", srv().port);
    const std::string path = "/personal/putrank.php?ap=tarvo";
    auto empty = c.Get(path);
    ASSERT_TRUE(empty);
    EXPECT_NE(empty->body.find("<p>0 "), std::string::npos) << empty->body;
    EXPECT_EQ(empty->get_header_value("Cache-Control"), "public, max-age=1");
    EXPECT_EQ(c.Get(path)->body, empty->body);
    // Through the game's exchange, as a player sends it.
    EXPECT_EQ(
        srv().post("/personal/rank.php", "ap=tarvo&re=0&sc=4242&id=alice&pa=secret1&v0=hello"),
        "0\n1\t1");
    EXPECT_NE(c.Get(path)->body.find("<td class=\"num\">4,242</td>"), std::string::npos);
    auto exchange = c.Post("/personal/rank.php", "ap=tarvo&re=0&sc=1&id=alice&pa=secret1&v0=x",
                           "application/x-www-form-urlencoded");
    ASSERT_TRUE(exchange);
    EXPECT_FALSE(exchange->has_header("Cache-Control"));
    // Another process's score, which this one cannot hear of: the kept page gives way shortly.
    std::string error;
    std::unique_ptr<server::Store> other = server::Store::open(srv().database, error);
    ASSERT_TRUE(other) << error;
    ASSERT_TRUE(other->addScore(alice, 9999, "", 1700000000));
    std::string page;
    for (int i = 0; i < 100 && page.find("9,999") == std::string::npos; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        page = c.Get(path)->body;
    }
    EXPECT_NE(page.find("<td class=\"num\">9,999</td>"), std::string::npos) << page;
}

// The program itself: started on a free port with a new database file, it makes the file,
// serves the pages and stops on SIGTERM.
TEST(ServerProgram, StartsServesAndStops) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "valmore-srv-XXXXXX").string();
    const std::filesystem::path dir = mkdtemp(tmpl.data());
    const std::string db = (dir / "data.db").string();
    const std::string cmd =
        std::string(VALMORE_SERVER_PROGRAM) + " --listen 127.0.0.1:0 --db " + db + " & echo $!";
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof line, p), nullptr);  // the pid
    const int pid = std::atoi(line);
    ASSERT_NE(fgets(line, sizeof line, p), nullptr);  // the address
    const std::string address = line;
    const size_t colon = address.rfind(':');
    ASSERT_NE(colon, std::string::npos) << address;
    const int port = std::atoi(address.c_str() + colon + 1);
    httplib::Client c("127.0.0.1", port);
    auto res = c.Get("/personal/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->body.find("entry.php"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(db));
    kill(pid, SIGTERM);
    pclose(p);
    for (int i = 0; i < 500 && kill(pid, 0) == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(c.Get("/personal/"));
    std::filesystem::remove_all(dir);
}

// Password work per address: the lock on failed logins belongs to the ID and the address the
// guesses came from, a player whose password just passed is not locked out by them, and each
// address gets only so many hashes for logins and registrations.
class Passwords : public ::testing::TestWithParam<Engine> {
protected:
    std::unique_ptr<TestService> srv;
    void SetUp() override { SKIP_WITHOUT_ENGINE(GetParam()); }
    void start(server::PasswordLimits limits) {
        srv = std::make_unique<TestService>(server::FrontLimits{}, limits, nullptr, GetParam());
        ASSERT_FALSE(srv->service->registerAccount("alice", "secret1", "Alice", "admin"));
    }
    std::string login(const char* pass, const char* from) {
        return srv->service->authExchange(std::string("id=alice&pass=") + pass + "&apl=tarvo",
                                          from);
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, Passwords, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         engineName);

TEST_P(Passwords, GuessesLockTheIdOnlyForTheirAddress) {
    server::PasswordLimits limits = unlimitedPasswords();
    limits.lock = {5, 60, 60};
    start(limits);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(login("guess", "10.0.0.66"), "1\n");
    EXPECT_EQ(login("secret1", "10.0.0.66"), "1\n");  // locked for the guessing address
    EXPECT_EQ(login("secret1", "10.0.0.7"), "0\nAlice");
    // More guesses keep their own address locked and leave the player alone.
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(login("guess", "10.0.0.66"), "1\n");
    EXPECT_EQ(login("secret1", "10.0.0.7"), "0\nAlice");
    // The lock holds in the database, for every server process that shares it.
    EXPECT_EQ(srv->store->reserveLoginTry("alice", "10.0.0.66", std::time(nullptr), limits.lock),
              server::Store::Try::Locked);
}

TEST_P(Passwords, EachAddressGetsOnlySoManyHashes) {
    server::PasswordLimits limits = unlimitedPasswords();
    limits.checksPerMinute = 1;
    limits.checkBurst = 3;
    limits.registrationsPerMinute = 1;
    limits.registrationBurst = 2;
    start(limits);
    // Random IDs spend the address's checks; then even a right password waits its turn there,
    // while another address is checked.
    for (const char* id : {"r1", "r2", "r3"})
        EXPECT_EQ(
            srv->service->authExchange(std::string("id=") + id + "&pass=x&apl=tarvo", "10.0.0.66"),
            "1\n");
    EXPECT_EQ(login("secret1", "10.0.0.66"), "1\n");
    EXPECT_EQ(login("secret1", "10.0.0.7"), "0\nAlice");
    // Checked once, the player's password costs no more hashing, from any address.
    EXPECT_EQ(login("secret1", "10.0.0.66"), "0\nAlice");
    // Two registrations from one address, then a refusal; another address still registers.
    EXPECT_FALSE(srv->service->registerAccount("bob1", "secret2", "Bob", "10.0.0.66"));
    EXPECT_FALSE(srv->service->registerAccount("bob2", "secret2", "Bob", "10.0.0.66"));
    EXPECT_TRUE(srv->service->registerAccount("bob3", "secret2", "Bob", "10.0.0.66"));
    EXPECT_FALSE(srv->service->registerAccount("bob4", "secret2", "Bob", "10.0.0.7"));
    EXPECT_FALSE(srv->store->findAccount("bob3"));
}

// Two server processes on one database: an address's budget spent at one is spent at the
// other, and a password checked by one saves the others its hash when they share the secret.
TEST_P(Passwords, ProcessesSharingTheDatabaseShareBudgetsAndChecks) {
    server::PasswordLimits limits = unlimitedPasswords();
    limits.checksPerMinute = 1;
    limits.checkBurst = 3;
    limits.secret = std::string(32, 's');
    start(limits);
    struct Process {
        std::unique_ptr<server::Store> store;
        std::unique_ptr<server::Service> service;
        httplib::Server http;
    };
    auto process = [this](server::PasswordLimits l) {
        auto p = std::make_unique<Process>();
        std::string error;
        p->store = server::Store::open(srv->database, error);
        EXPECT_TRUE(p->store) << error;
        p->service = std::make_unique<server::Service>(*p->store, server::HashCost::minimal(), l);
        EXPECT_TRUE(p->service->install(p->http));
        return p;
    };
    std::unique_ptr<Process> other = process(limits);
    auto guess = [](server::Service& s) {
        return s.authExchange("id=nobody&pass=guess&apl=tarvo", "10.0.0.66");
    };
    // Three checks from the address in all, wherever they land.
    EXPECT_EQ(guess(*srv->service), "1\n");
    EXPECT_EQ(guess(*other->service), "1\n");
    EXPECT_EQ(guess(*srv->service), "1\n");
    EXPECT_EQ(login("secret1", "10.0.0.66"), "1\n");
    EXPECT_EQ(other->service->authExchange("id=alice&pass=secret1&apl=tarvo", "10.0.0.66"), "1\n");
    // Checked at the first process, the password passes at the second without a check, even
    // from the spent address; a process with another secret must check it again.
    EXPECT_EQ(login("secret1", "10.0.0.7"), "0\nAlice");
    EXPECT_EQ(other->service->authExchange("id=alice&pass=secret1&apl=tarvo", "10.0.0.66"),
              "0\nAlice");
    limits.secret = std::string(32, 't');
    std::unique_ptr<Process> stranger = process(limits);
    EXPECT_EQ(stranger->service->authExchange("id=alice&pass=secret1&apl=tarvo", "10.0.0.66"),
              "1\n");
}

// Only the trusted front names the client; anyone else's X-Real-IP is ignored.
TEST(ClientAddress, ComesFromTheTrustedFrontOnly) {
    std::string error;
    auto store = server::Store::open(":memory:", error);
    server::PasswordLimits limits;
    limits.proxy = "127.0.0.1";
    server::Service service(*store, server::HashCost::minimal(), limits);
    struct Case {
        const char* peer;
        const char* header;
        const char* client;
    };
    const Case cases[] = {
        {"127.0.0.1", "203.0.113.5", "203.0.113.5"},
        {"127.0.0.1", "2001:db8::1", "2001:db8::1"},
        {"127.0.0.1", "", "127.0.0.1"},
        {"127.0.0.1", "1.2.3.4, 5.6.7.8", "127.0.0.1"},
        {"127.0.0.1", "evil\"name", "127.0.0.1"},
        {"198.51.100.9", "203.0.113.5", "198.51.100.9"},
    };
    for (const Case& c : cases) {
        httplib::Request req;
        req.remote_addr = c.peer;
        if (*c.header != '\0') req.set_header("X-Real-IP", c.header);
        EXPECT_EQ(service.clientAddress(req), c.client) << c.peer << " " << c.header;
    }
}

}  // namespace
