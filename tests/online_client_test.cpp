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

#include "device/Http.h"
#include "game_fixture.h"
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
        MainCanvas::setSByteA(g->LoginID.data(), 15, J_String(id));
        MainCanvas::setSByteA(g->LoginPass.data(), 15, J_String(pass));
    }
    std::string text(int w, int i) { return bytes(g->m_tuw.m_t.m_sa[g->m_tuw.getText(w, i)]); }
    std::string lastBody() {
        return srv.requests().empty() ? "<none>" : srv.requests().back().body;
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
        EXPECT_EQ(lastBody(), c.body);
    }
    // A 15-byte ID fills its field with no zero byte and is still sent whole.
    EXPECT_EQ(g->LoginID[14], 'O');
    const auto seen = srv.requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].path, "/personal/auth.php");
    EXPECT_EQ(seen[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[0].userAgent, HttpConnection::userAgent());
    EXPECT_EQ(seen[0].userAgent.rfind("Windows ", 0), 0u);
}

TEST_F(Client, LoginRepliesSetTheNicknameOnlyOnZero) {
    login("abc", "xyz");
    srv.reply = "1";
    EXPECT_EQ(g->auth(), 0);
    EXPECT_EQ(g->m_bLogin, 0);
    EXPECT_FALSE(g->m_sNickName);
    srv.reply = "0\nabc";
    EXPECT_EQ(g->auth(), 1);
    EXPECT_EQ(g->m_bLogin, 1);
    ASSERT_TRUE(g->m_sNickName);
    EXPECT_EQ(bytes(*g->m_sNickName), "abc");
    // A later failure keeps the earlier login.
    srv.reply = "";
    EXPECT_EQ(g->auth(), 0);
    EXPECT_EQ(g->m_bLogin, 1);
    EXPECT_EQ(bytes(*g->m_sNickName), "abc");
}

TEST_F(Client, AnErrorPageCountsByItsFirstByteAlone) {
    login("abc", "xyz");
    srv.status = 404;
    srv.reply = "0";
    EXPECT_EQ(g->auth(), 1);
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
        g->m_la[1] = c.funds;
        g->m_la[3] = c.assets;
        MainCanvas::m_sIME = J_String(sjis(c.comment).c_str());
        g->sendRank();
        EXPECT_EQ(lastBody(), c.body);
        EXPECT_EQ(srv.requests().back().path, "/personal/rank.php?");
    }
}

TEST_F(Client, ScoreRepliesAndWhatTheyRecord) {
    login("abc", "xyz");
    g->m_la[1] = 1500000;
    g->m_la[3] = 500000;
    g->m_la[4] = 100;
    struct Case {
        const char* reply;
        std::string shown;
        bool sent;
    };
    const Case cases[] = {
        {"1\n", sjis("通信に失敗しました"), false},
        {"", sjis("通信に失敗しました"), false},
        {"0\n", sjis("ランキングに登録しました"), true},
        {"0\n1234\t56", "1234" + sjis(" 人中 ") + "56" + sjis(" 位"), true},
    };
    for (const Case& c : cases) {
        g->m_sba[2] = 0;
        g->m_la[4] = 100;
        srv.reply = c.reply;
        g->sendRank();
        EXPECT_EQ(g->m_iState, 14) << c.reply;
        EXPECT_EQ(text(g->m_iWndRankResultMain, 0), c.shown) << c.reply;
        EXPECT_EQ(g->m_sba[2], c.sent ? 1 : 0) << c.reply;
        EXPECT_EQ(g->m_la[4], c.sent ? 2000000 : 100) << c.reply;
        EXPECT_EQ(g->m_bSend, 0);
    }
}

TEST_F(Client, ALongScoreReplyIsCutAt1024Bytes) {
    login("abc", "xyz");
    srv.reply = "0\n7\t" + std::string(3000, '9');
    g->sendRank();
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
    g->newGame();
    ASSERT_EQ(g->saveGame(1, 0), 1);
    const std::vector<int8_t> record = g->getSaveRecord(1);
    srv.reply = "1\n";
    g->m_iState = 7;
    tick(32);
    EXPECT_EQ(g->m_iState, 6);
    EXPECT_EQ(std::filesystem::file_size(Connector::SCRATCHPAD_FILE), 35081u);
    EXPECT_EQ(text(g->m_iWndMsg, 0), sjis("データ送信に失敗しました"));
    EXPECT_NE(g->m_iMsgWait, 0);
    // The body was the login fields and the whole record.
    EXPECT_TRUE(lastBody() == "id=abc&pass=xyz&apl=tarvo&data=" + bytesOf(record));
    // Select dismisses the message before the menu takes keys again.
    press(keycode::kEnter);
    EXPECT_EQ(g->m_iMsgWait, 0);
    EXPECT_EQ(g->m_iState, 6);
}

TEST_F(Client, AnUploadWithoutALocalGameSendsNothing) {
    login("abc", "xyz");
    g->m_iState = 7;
    tick(32);
    EXPECT_EQ(g->m_iState, 6);
    EXPECT_TRUE(srv.requests().empty());
    EXPECT_EQ(text(g->m_iWndMsg, 0), sjis("セーブがありません"));
}

TEST_F(Client, ADownloadThatHoldsNoWholeGameChangesNothing) {
    login("abc", "xyz");
    g->newGame();
    ASSERT_EQ(g->saveGame(1, 0), 1);
    const std::vector<int8_t> before = g->getSaveRecord(1);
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
    };
    for (const std::string& r : replies) {
        srv.reply = r;
        EXPECT_EQ(g->loadGame(1, 1), 0) << r.size();
        EXPECT_TRUE(g->getSaveRecord(1) == before) << r.size();
        EXPECT_EQ(std::filesystem::file_size(Connector::SCRATCHPAD_FILE), 35081u);
    }
    EXPECT_EQ(lastBody(), "id=abc&pass=xyz&apl=tarvo");
    g->m_iState = 8;
    tick(32);
    EXPECT_EQ(g->m_iState, 6);
    EXPECT_EQ(text(g->m_iWndMsg, 0), sjis("データ受信に失敗しました"));
}

// An https address is spoken to over TLS: a server that only speaks plain HTTP never sees a
// request, and the exchange fails as any other.
TEST_F(Client, AnHttpsAddressIsReachedOverTls) {
    login("abc", "xyz");
    srv.reply = "0\nabc";
    setenv("VALMORE_SERVICE_URL", ("https://127.0.0.1:" + std::to_string(srv.port) + "/").c_str(),
           1);
    EXPECT_EQ(g->auth(), 0);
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
    IApplication::launch("file:///etc/passwd");  // not a web page: not opened
    IApplication::launch("http://127.0.0.1:8080/personal/?a=1&b=$(touch x);");
    const J_String texts[] = {J_String("https://example.test/personal/")};
    IApplication::launch(IApplication::LAUNCH_BROWSER, texts, 1);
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
