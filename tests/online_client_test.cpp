// The game's side of the online service: the exact bytes of every request, how each reply is
// read, and what the flows do with success and failure.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// A game object whose online requests go to a scripted server.
class Client : public GameFixture {
protected:
    ScriptedServer srv;

    void SetUp() override {
        GameFixture::SetUp();
        setenv("VALMORE_SERVICE_URL", srv.url().c_str(), 1);
        boot();
    }
    void login(const char* id, const char* pass) {
        MainCanvas::setSByteA(g->m_world.LoginID.data(), 15, J_String(id));
        MainCanvas::setSByteA(g->m_world.LoginPass.data(), 15, J_String(pass));
    }
    std::string text(int w, int i) { return bytes(g->m_tuw.m_t.m_sa[g->m_tuw.getText(w, i)]); }
    std::string lastBody() {
        return srv.requests().empty() ? "<none>" : srv.requests().back().body;
    }
    std::string fileBytes() {
        std::ifstream in(Connector::SCRATCHPAD_FILE, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(Client, LoginBodiesCarryTheFieldsAsTyped) {
    struct Case {
        const char* id;
        const char* pass;
        const char* body;
    };
    const Case cases[] = {
        {"abc", "xyz", "id=abc&pass=xyz&apl=tarvo"},
        {"abc", "", "id=abc&pass=&apl=tarvo"},
        {"ABCDEFGHIJKLMNO", "123456789012345", "id=ABCDEFGHIJKLMNO&pass=123456789012345&apl=tarvo"},
    };
    srv.reply = "1";
    for (const Case& c : cases) {
        login(c.id, c.pass);
        g->auth();
        settle();
        EXPECT_EQ(lastBody(), c.body);
    }
    // A 15-byte ID fills its field with no zero byte and is still sent whole.
    EXPECT_EQ(g->m_world.LoginID[14], 'O');
    const auto seen = srv.requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].path, "/personal/auth.php");
    EXPECT_EQ(seen[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[0].userAgent, HttpConnection::userAgent());
    EXPECT_EQ(seen[0].userAgent.rfind("Windows ", 0), 0u);
}

// The login form's answer: only the service's "1" says the ID or password is wrong; a reply
// that is not the service's is a failed exchange. The player is logged in only on "0", and a
// later failure keeps that login.
TEST_F(Client, LoginRepliesAndWhatTheFormSays) {
    login("abc", "xyz");
    struct Case {
        int status;
        const char* reply;
        std::string shown;
        bool loggedIn;
    };
    const Case cases[] = {
        {200, "1", sjis("ID又はPASSが違います"), false},
        {200, "1\n", sjis("ID又はPASSが違います"), false},
        {200, "", sjis("通信に失敗しました"), false},
        {502, "<html>Bad Gateway</html>", sjis("通信に失敗しました"), false},
        {200, "0\nabc", sjis("ログインしました"), true},
        {200, "", sjis("通信に失敗しました"), true},
        {200, "1\n", sjis("ID又はPASSが違います"), true},
    };
    for (const Case& c : cases) {
        srv.status = c.status;
        srv.reply = c.reply;
        g->m_iState = SCREEN_LOGGING_IN;
        settle();
        EXPECT_EQ(g->m_iState, SCREEN_LOGIN) << c.reply;
        EXPECT_EQ(text(g->m_iWndMsg, 0), c.shown) << c.reply;
        EXPECT_EQ(g->m_iMsgWait, -1);
        EXPECT_EQ(g->m_bLogin, c.loggedIn ? 1 : 0) << c.reply;
        EXPECT_EQ(g->m_sNickName ? bytes(*g->m_sNickName) : "<none>",
                  c.loggedIn ? "abc" : "<none>");
    }
}

TEST_F(Client, AnErrorPageCountsByItsFirstByteAlone) {
    login("abc", "xyz");
    srv.status = 404;
    srv.reply = "0";
    g->auth();
    settle();
    EXPECT_EQ(g->m_bLogin, 1);
    EXPECT_EQ(bytes(*g->m_sNickName), "");
}

TEST_F(Client, ScoreBodyHoldsTheScoreAndTheRawComment) {
    login("abc", "xyz");
    srv.reply = "1";
    struct Case {
        int64_t funds, assets;
        const char* comment;
        std::string body;
    };
    const Case cases[] = {
        {123000000, 456789, "こんにちは",
         "ap=tarvo&re=0&sc=123456789&id=abc&pa=xyz&v0=" + sjis("こんにちは")},
        {-600000, 100000, "", "ap=tarvo&re=0&sc=-500000&id=abc&pa=xyz&v0="},
        {1, 1, "a&b=c d%", "ap=tarvo&re=0&sc=2&id=abc&pa=xyz&v0=a&b=c d%"},
    };
    for (const Case& c : cases) {
        g->m_world.m_la[LA_FUNDS] = c.funds;
        g->m_world.m_la[LA_ASSETS] = c.assets;
        MainCanvas::m_sIME = J_String(sjis(c.comment).c_str());
        g->sendRank();
        settle();
        EXPECT_EQ(lastBody(), c.body);
        EXPECT_EQ(srv.requests().back().path, "/personal/rank.php?");
    }
}

TEST_F(Client, ScoreRepliesAndWhatTheyRecord) {
    login("abc", "xyz");
    g->m_world.m_la[LA_FUNDS] = 1500000;
    g->m_world.m_la[LA_ASSETS] = 500000;
    g->m_world.m_la[LA_SENT] = 100;
    struct Case {
        const char* reply;
        std::string shown;
        bool sent;
    };
    const Case cases[] = {
        {"1\n", sjis("通信に失敗しました"), false},
        {"", sjis("通信に失敗しました"), false},
        {"<html>", sjis("通信に失敗しました"), false},
        {"0\n", sjis("ランキングに登録しました"), true},
        {"0\n1234\t56", "1234" + sjis(" 人中 ") + "56" + sjis(" 位"), true},
    };
    for (const Case& c : cases) {
        g->m_world.m_sba[SB_RANK_SENT] = 0;
        g->m_world.m_la[LA_SENT] = 100;
        srv.reply = c.reply;
        g->sendRank();
        settle();
        EXPECT_EQ(g->m_iState, SCREEN_RANK_RESULT) << c.reply;
        EXPECT_EQ(text(g->m_iWndRankResultMain, 0), c.shown) << c.reply;
        EXPECT_EQ(g->m_world.m_sba[SB_RANK_SENT], c.sent ? 1 : 0) << c.reply;
        EXPECT_EQ(g->m_world.m_la[LA_SENT], c.sent ? 2000000 : 100) << c.reply;
        EXPECT_EQ(g->m_bSend, 0);
    }
}

TEST_F(Client, ALongScoreReplyIsCutAt1024Bytes) {
    login("abc", "xyz");
    srv.reply = "0\n7\t" + std::string(3000, '9');
    g->sendRank();
    settle();
    // 1,024 bytes read: "0\n7\t" and 1,020 digits.
    EXPECT_EQ(text(g->m_iWndRankResultMain, 0),
              "7" + sjis(" 人中 ") + std::string(1020, '9') + sjis(" 位"));
}

TEST_F(Client, TheConnectionSendsWhatWasWrittenAndReadsTheWholeReply) {
    srv.reply = std::string(3000, 'r');
    HttpConnection c((srv.url() + "personal/x.php?").c_str());
    c.connect();  // nothing written: nothing sent, nothing read
    EXPECT_TRUE(srv.requests().empty());
    std::vector<int8_t> buf(1024);
    EXPECT_EQ(c.openInputStream().read(buf), 0);

    const int8_t body[] = {'a', '=', 0, -126, 0x20};
    c.openOutputStream().write(body, 5);
    c.connect();
    ASSERT_EQ(srv.requests().size(), 1u);
    EXPECT_EQ(srv.requests()[0].body, std::string("a=\0\x82 ", 5));
    EXPECT_EQ(srv.requests()[0].path, "/personal/x.php?");
    // A 1,024-byte read takes the first 1,024; the rest is there too.
    EXPECT_EQ(c.openInputStream().read(buf), 1024);
    std::vector<int8_t> rest(4096);
    EXPECT_EQ(c.openDataInputStream().read(rest), 3000);
}

TEST_F(Client, AFailedUploadKeepsTheLocalGameWhole) {
    login("abc", "xyz");
    g->m_world.newGame();
    ASSERT_EQ(g->saveGame(1, 0), 1);
    const std::vector<int8_t> record = g->m_world.getSaveRecord(1);
    srv.reply = "1\n";
    g->m_iState = SCREEN_SENDING_DATA;
    settle();
    EXPECT_EQ(g->m_iState, SCREEN_MORE_LOGGED_IN);
    EXPECT_EQ(std::filesystem::file_size(Connector::SCRATCHPAD_FILE),
              size_t{World::SAVE_RECORD_BYTES});
    EXPECT_EQ(text(g->m_iWndMsg, 0), sjis("データ送信に失敗しました"));
    EXPECT_NE(g->m_iMsgWait, 0);
    // The body was the login fields and the whole record.
    EXPECT_TRUE(lastBody() == "id=abc&pass=xyz&apl=tarvo&data=" + bytesOf(record));
    // Select dismisses the message before the menu takes keys again.
    press(keycode::kEnter);
    EXPECT_EQ(g->m_iMsgWait, 0);
    EXPECT_EQ(g->m_iState, SCREEN_MORE_LOGGED_IN);
}

TEST_F(Client, AnUploadWithoutALocalGameSendsNothing) {
    login("abc", "xyz");
    g->m_iState = SCREEN_SENDING_DATA;
    settle();
    EXPECT_EQ(g->m_iState, SCREEN_MORE_LOGGED_IN);
    EXPECT_TRUE(srv.requests().empty());
    EXPECT_EQ(text(g->m_iWndMsg, 0), sjis("セーブがありません"));
}

TEST_F(Client, ADownloadThatHoldsNoWholeGameChangesNothing) {
    login("abc", "xyz");
    g->m_world.newGame();
    ASSERT_EQ(g->saveGame(1, 0), 1);
    const std::vector<int8_t> before = g->m_world.getSaveRecord(1);
    std::vector<int8_t> other = before;
    other[57 + 7] ^= 1;  // another clock
    std::vector<int8_t> broken = other;
    broken[4] = 99;  // a speed no game has
    const std::string status = "0\n";
    const std::string replies[] = {
        "",
        "1\n",
        status + bytesOf(std::vector<int8_t>(other.begin(), other.begin() + 37)),
        status + bytesOf(std::vector<int8_t>(other.begin(), other.end() - 1)),
        status + bytesOf(broken),
        // A whole game behind any status but success.
        "1\n" + bytesOf(other),
        "0 " + bytesOf(other),
    };
    for (const std::string& r : replies) {
        srv.reply = r;
        g->m_iState = SCREEN_RECEIVING_DATA;
        settle();
        EXPECT_EQ(g->m_iState, SCREEN_MORE_LOGGED_IN);
        EXPECT_EQ(text(g->m_iWndMsg, 0), sjis("データ受信に失敗しました")) << r.size();
        EXPECT_TRUE(g->m_world.getSaveRecord(1) == before) << r.size();
        EXPECT_EQ(std::filesystem::file_size(Connector::SCRATCHPAD_FILE),
                  size_t{World::SAVE_RECORD_BYTES});
    }
    EXPECT_EQ(lastBody(), "id=abc&pass=xyz&apl=tarvo");
}

// While the service is silent the frames go on; cancel gives the exchange up, and so does
// closing the window. The flow ends as after a failure: nothing of the exchange is recorded,
// the player stays logged out and the local save holds what it held.
TEST_F(Client, AnAbandonedExchangeRecordsNothing) {
    SilentPort silent;
    setenv("VALMORE_SERVICE_URL", silent.url().c_str(), 1);
    login("abc", "xyz");
    g->m_world.newGame();
    g->m_world.m_la[LA_FUNDS] = 5000;
    g->m_world.m_la[LA_SENT] = 10;
    ASSERT_EQ(g->saveGame(1, 0), 1);
    const std::vector<int8_t> record = g->m_world.getSaveRecord(1);
    const std::string failed = sjis("通信に失敗しました");
    struct Case {
        int state;
        bool key;  // cancel pressed, or the window closed
        int after;
        std::string shown;
    };
    const Case cases[] = {
        {SCREEN_LOGGING_IN, true, SCREEN_LOGIN, failed},
        {SCREEN_SENDING_DATA, true, SCREEN_MORE_LOGGED_IN, sjis("データ送信に失敗しました")},
        {SCREEN_SENDING_DATA, false, SCREEN_MORE_LOGGED_IN, sjis("データ送信に失敗しました")},
        {SCREEN_RECEIVING_DATA, true, SCREEN_MORE_LOGGED_IN, sjis("データ受信に失敗しました")},
        {SCREEN_SENDING_SCORE, true, SCREEN_RANK_RESULT, failed},
        {SCREEN_SENDING_SCORE, false, SCREEN_RANK_RESULT, failed},
    };
    for (const Case& c : cases) {
        g->m_iState = c.state;
        for (int i = 0; i < 10; i++)
            tick(16);
        ASSERT_TRUE(g->exchangeBusy()) << c.state;
        EXPECT_EQ(g->m_iState, c.state);
        if (c.key) {
            press(keycode::kCancel);
        } else {
            g->abandonExchange();
        }
        EXPECT_FALSE(g->exchangeBusy());
        EXPECT_EQ(g->m_iState, c.after) << c.state;
        const int w = c.after == 14 ? g->m_iWndRankResultMain : g->m_iWndMsg;
        EXPECT_EQ(text(w, 0), c.shown) << c.state;
        EXPECT_EQ(g->m_bLogin, 0);
        EXPECT_EQ(g->m_world.m_sba[SB_RANK_SENT], 0);
        EXPECT_EQ(g->m_world.m_la[LA_SENT], 10);
        EXPECT_TRUE(g->m_world.getSaveRecord(1) == record) << c.state;
        EXPECT_TRUE(fileBytes() == bytesOf(record)) << c.state;
    }
}

// The entry screen wants the nickname: a login fetches it while the result panel says so and
// offers no answer. Given up with cancel, the entry screen opens without it.
TEST_F(Client, TheNicknameLoginCanBeGivenUp) {
    SilentPort silent;
    setenv("VALMORE_SERVICE_URL", silent.url().c_str(), 1);
    login("abc", "xyz");
    tick(24);                // line the frames up with the 16 ms quanta
    press(keycode::kEnter);  // new game
    ASSERT_EQ(g->m_iState, SCREEN_GAME);
    g->m_world.m_la[LA_CLOCK] = World::GAME_END - 1000;
    tick(16);
    ASSERT_EQ(g->m_iState, SCREEN_GAME_OVER);
    press(keycode::kEnter);  // send? yes
    for (int i = 0; i < 10; i++)
        tick(16);
    ASSERT_TRUE(g->exchangeBusy());
    EXPECT_EQ(g->m_iState, SCREEN_GAME_OVER);
    EXPECT_EQ(text(g->m_iWndRank, 5), sjis("ログイン中……"));
    press(keycode::kCancel);
    EXPECT_FALSE(g->exchangeBusy());
    EXPECT_EQ(g->m_iState, SCREEN_SCORE_ENTRY);
    EXPECT_EQ(text(g->m_iWndEntryMain, 0), "NO-NAME");
    EXPECT_EQ(g->m_bLogin, 0);
    // Back from the entry screen, the question is asked again with "yes" lit.
    press(keycode::kCancel);
    EXPECT_EQ(g->m_iState, SCREEN_GAME_OVER);
    EXPECT_EQ(text(g->m_iWndRank, 5), sjis("ランキング送信？"));
    EXPECT_EQ(g->m_tuw.m_t.m_iaBC[g->m_tuw.getText(g->m_iWndYesNo, 0)], 0xFFFFFF);
}

// A game that arrived or a score that was taken is saved locally; when that save fails the
// player is told, on the screen the flow ends on.
TEST_F(Client, ASaveThatFailsAfterAnExchangeIsReported) {
    login("abc", "xyz");
    g->m_world.newGame();
    g->m_world.m_la[LA_FUNDS] = 777;
    g->m_world.m_sba[SB_SAVED] = g->m_world.m_sba[SB_WHOLE] =
        1;  // a whole game, as a save marks it
    const std::vector<int8_t> arriving = g->m_world.getSaveRecord(1);
    g->m_world.newGame();
    std::filesystem::create_directory("savedata.bin.tmp");  // no save can be written
    const std::string cannotSave = sjis("セーブできません");

    srv.reply = "0\n" + bytesOf(arriving);
    g->m_iState = SCREEN_RECEIVING_DATA;
    settle();
    EXPECT_EQ(g->m_iState, SCREEN_MORE_LOGGED_IN);
    EXPECT_EQ(text(g->m_iWndMsg, 0), cannotSave);
    EXPECT_EQ(g->m_world.m_la[LA_FUNDS], 777);  // the game is here, in memory only

    srv.reply = "0\n1\t1";
    g->m_iState = SCREEN_SENDING_SCORE;
    settle();
    EXPECT_EQ(g->m_iState, SCREEN_RANK_RESULT);
    EXPECT_EQ(text(g->m_iWndRankResultMain, 0), "1" + sjis(" 人中 ") + "1" + sjis(" 位"));
    EXPECT_EQ(text(g->m_iWndMsg, 0), cannotSave);
    EXPECT_GT(g->m_iMsgWait, 0);
}

// A login on the title leaves the yes/no answers as the question found them: the ranking
// question at the end of the game lights "yes" alone, and left and right move the light.
TEST_F(Client, TheRankingQuestionLightsOneAnswerAfterALogin) {
    auto lit = [this](int i) {
        return g->m_tuw.m_t.m_iaBC[g->m_tuw.getText(g->m_iWndYesNo, i)] == 0xFFFFFF;
    };
    srv.reply = "0\nabc";
    tick(24);  // line the frames up with the 16 ms quanta
    press(keycode::kDown);
    press(keycode::kDown);
    press(keycode::kEnter);  // "その他"
    press(keycode::kEnter);  // "ログイン"
    press(keycode::kEnter);  // "はい"
    settle();
    ASSERT_EQ(g->m_bLogin, 1);
    press(keycode::kEnter);  // "ログインしました" read: the logged-in menu
    ASSERT_EQ(g->m_iState, SCREEN_MORE_LOGGED_IN);
    press(keycode::kCancel);
    press(keycode::kUp);
    press(keycode::kUp);
    press(keycode::kEnter);  // "始めから"
    ASSERT_EQ(g->m_iState, SCREEN_GAME);
    g->m_world.m_la[LA_CLOCK] = World::GAME_END - 1000;
    tick(16);
    ASSERT_EQ(g->m_iState, SCREEN_GAME_OVER);
    EXPECT_TRUE(lit(0));
    EXPECT_FALSE(lit(1));
    press(keycode::kRight);
    EXPECT_FALSE(lit(0));
    EXPECT_TRUE(lit(1));
    press(keycode::kLeft);
    EXPECT_TRUE(lit(0));
    EXPECT_FALSE(lit(1));
}

// The messages of the transfers and of a page that cannot be opened stay on one line of the
// message window at 480 × 480 (half the font height per byte).
TEST_F(Client, TheTransferMessagesFitTheMessageWindow) {
    const int h = g->m_fontM->getHeight();
    const UxWnd2& t = g->m_tuw;
    const int k = t.getText(g->m_iWndMsg, 0);
    for (const char* m : {"データ送信完了", "データ受信完了", "ページを開けません"}) {
        g->putMsg(sjis(m).c_str(), -1);
        EXPECT_LE(t.m_t.m_iaX[k] + t.m_t.m_sa[k].byteLength() * (h / 2), t.m_iaV[g->m_iWndMsg])
            << m;
    }
}

// An https address is spoken to over TLS: a server that only speaks plain HTTP never sees a
// request, and the exchange fails as any other.
TEST_F(Client, AnHttpsAddressIsReachedOverTls) {
    login("abc", "xyz");
    srv.reply = "0\nabc";
    setenv("VALMORE_SERVICE_URL", ("https://127.0.0.1:" + std::to_string(srv.port) + "/").c_str(),
           1);
    g->auth();
    settle();
    EXPECT_EQ(g->m_bLogin, 0);
    EXPECT_EQ(text(g->m_iWndMsg, 0), sjis("通信に失敗しました"));
    EXPECT_TRUE(srv.requests().empty());
}

TEST(ServiceUrl, TheEnvironmentOverridesTheBuildDefault) {
    unsetenv("VALMORE_SERVICE_URL");
    EXPECT_EQ(device::serviceUrl(), VALMORE_TEST_SERVICE_URL);
    setenv("VALMORE_SERVICE_URL", "https://valmore.example:8443/game", 1);
    EXPECT_EQ(device::serviceUrl(), "https://valmore.example:8443/game/");
    unsetenv("VALMORE_SERVICE_URL");
}

// The browser is the desktop's opener, started without a shell: a stand-in opener on the
// PATH writes down the address it was given.
TEST(Launch, OpensWebAddressesWithTheDesktopOpener) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "valmore-open-XXXXXX").string();
    const std::filesystem::path dir = mkdtemp(tmpl.data());
    const std::filesystem::path log = dir / "opened";
    {
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log.string() << "'\n";
    }
    std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
    const std::string oldPath = getenv("PATH") != nullptr ? getenv("PATH") : "";
    setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    EXPECT_FALSE(IApplication::launch("file:///etc/passwd"));  // not a web page: not opened
    EXPECT_TRUE(IApplication::launch("http://127.0.0.1:8080/personal/?a=1&b=$(touch x);"));
    const J_String texts[] = {J_String("https://example.test/personal/")};
    EXPECT_TRUE(IApplication::launch(IApplication::LAUNCH_BROWSER, texts, 1));
    // A desktop without the opener opens nothing, and says so.
    setenv("PATH", (dir / "none").c_str(), 1);
    EXPECT_FALSE(IApplication::launch("http://127.0.0.1:8080/personal/"));
    setenv("PATH", oldPath.c_str(), 1);
    // The openers are not waited for; wait here for both lines.
    std::string seen;
    for (int i = 0; i < 500; i++) {
        std::ifstream in(log);
        seen.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (std::count(seen.begin(), seen.end(), '\n') >= 2) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(seen.find("http://127.0.0.1:8080/personal/?a=1&b=$(touch x);\n"), std::string::npos);
    EXPECT_NE(seen.find("https://example.test/personal/\n"), std::string::npos);
    EXPECT_EQ(seen.find("file:"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("x"));
    std::filesystem::remove_all(dir);
}

}  // namespace
