#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/TextEntry.h"
#include "game_fixture.h"
#include "screens/screens.h"
#include "text_helpers.h"

namespace {

// The title, menus, login form and ranking screens driven with the keys.
class States : public GameFixture {
protected:
    std::vector<std::string> pages;
    bool browserOpens = true;  // whether the desktop has a browser to open pages in

    void SetUp() override {
        GameFixture::SetUp();
        g->m_onBrowse = [this](const char* url) {
            pages.push_back(url);
            return browserOpens;
        };
        boot();
        tick(24);  // line the frames up with the 16 ms quanta
    }
    // A white-on-black item is highlighted when its colours are swapped.
    bool highlighted(int w, int i) {
        return g->m_tuw.m_t.m_iaBC[g->m_tuw.getText(w, i)] == 0xFFFFFF;
    }
    std::string text(int w, int i) { return bytes(g->m_tuw.m_t.m_sa[g->m_tuw.getText(w, i)]); }
    void select() { press(keycode::kEnter); }
    void cancel() { press(keycode::kCancel); }
    void down() { press(keycode::kDown); }
    void up() { press(keycode::kUp); }
};

TEST_F(States, NewGameFromTheTitle) {
    EXPECT_EQ(g->m_iState, SCREEN_TITLE);
    EXPECT_TRUE(highlighted(g->m_iWndTitleMenu, 0));
    select();
    // The select frame goes to 9, the next frame enters the game.
    EXPECT_EQ(g->m_iState, SCREEN_GAME);
    EXPECT_FALSE(highlighted(g->m_iWndTitleMenu, 0));
    EXPECT_EQ(g->m_world.m_la[LA_CLOCK] / 1000 * 1000 >= World::GAME_START, true);
    EXPECT_EQ(g->m_world.m_la[LA_FUNDS], 100000);
    EXPECT_EQ(g->m_iCursor, 1);
    EXPECT_EQ(g->m_world.m_iFY, -1);
}

TEST_F(States, ContinueWithoutASavedGameReturnsToTheTitle) {
    down();
    select();
    tick(16);
    EXPECT_EQ(g->m_iState, SCREEN_TITLE);
    EXPECT_EQ(g->m_tuw.cmdPos(g->m_iWndTitleMenu), 1);
    EXPECT_TRUE(highlighted(g->m_iWndTitleMenu, 1));
    EXPECT_FALSE(highlighted(g->m_iWndTitleMenu, 0));
}

TEST_F(States, OtherMenuOpensPagesAndComesBack) {
    down();
    down();
    select();
    EXPECT_EQ(g->m_iState, SCREEN_MORE);
    down();
    select();
    down();
    select();
    EXPECT_EQ(g->m_iState, SCREEN_MORE);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0], std::string(kNoService) + "personal/entry.php");
    EXPECT_EQ(pages[1], std::string(kNoService) + "personal/");
    cancel();
    EXPECT_EQ(g->m_iState, SCREEN_TITLE);
}

TEST_F(States, FailedLoginShowsTheMessageUntilDismissed) {
    down();
    down();
    select();
    select();  // "log in"
    ASSERT_EQ(g->m_iState, SCREEN_LOGIN);
    EXPECT_TRUE(highlighted(g->m_iWndYesNo, 0));
    select();  // "yes" on the answer row: the request starts on the next frame
    EXPECT_EQ(g->m_iState, SCREEN_LOGGING_IN);
    settle();
    EXPECT_EQ(g->m_iState, SCREEN_LOGIN);
    EXPECT_EQ(g->m_iMsgWait, -1);
    // "通信に失敗しました": no service answers here
    EXPECT_EQ(text(g->m_iWndMsg, 0),
              "\x92\xca\x90\x4d\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd");
    EXPECT_EQ(g->m_bLogin, 0);
    cancel();  // only select dismisses it
    EXPECT_EQ(g->m_iMsgWait, -1);
    select();
    EXPECT_EQ(g->m_iMsgWait, 0);
    EXPECT_EQ(g->m_iState, SCREEN_LOGIN);
    EXPECT_TRUE(highlighted(g->m_iWndYesNo, 0));
    cancel();
    EXPECT_EQ(g->m_iState, SCREEN_MORE);
    EXPECT_EQ(g->m_bYesNo, 0);
}

TEST_F(States, TypedPasswordIsStoredCutToItsField) {
    int opened = 0;
    g->m_onImeOn = [&] { opened++; };
    down();
    down();
    select();
    select();
    up();
    up();  // the ID row: the entry shows what is typed
    select();
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(g->m_iEntryDisplay, Canvas::ENTRY_PLAIN);
    EXPECT_EQ(g->m_iEntryInput, device::ENTRY_LOGIN_ID);
    Canvas::callbackIME("player");
    tick(16);
    down();  // the password row
    EXPECT_EQ(g->m_iYesNoY, -1);
    g->keyDown(keycode::kEnter);
    tick(16);
    EXPECT_EQ(MainCanvas::m_b2IME, 1);
    tick(1);
    EXPECT_EQ(opened, 1);  // still held
    g->keyUp(keycode::kEnter);
    tick(1);
    EXPECT_EQ(opened, 2);
    // The password entry shows no typed character.
    EXPECT_EQ(g->m_iEntryDisplay, Canvas::ENTRY_SECRET);
    EXPECT_EQ(g->m_iEntryInput, device::ENTRY_PASSWORD);
    Canvas::callbackIME(" pass-word-that-is-too-long ");
    tick(16);
    EXPECT_EQ(MainCanvas::m_b2IME, 0);
    std::string pass(reinterpret_cast<const char*>(g->m_world.LoginPass.data()), 15);
    EXPECT_EQ(pass, " pass-word-that");  // spaces kept, cut at 15 bytes
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(g->m_world.LoginID.data())), "player");
}

// The upload moves the saved game to the service; when it cannot be sent, the local
// save must still hold the whole game afterwards.
TEST_F(States, FailedUploadKeepsTheWholeLocalSave) {
    g->m_world.newGame();
    ASSERT_EQ(g->saveGame(1, 0), 1);
    ASSERT_EQ(std::filesystem::file_size("savedata.bin"), size_t{World::SAVE_RECORD_BYTES});
    g->m_bLogin = 1;
    down();
    down();
    select();
    ASSERT_EQ(g->m_iState, SCREEN_MORE_LOGGED_IN);
    select();  // "send data": the question first
    EXPECT_EQ(g->m_iAskTransfer, MainCanvas::ASK_UPLOAD);
    select();  // "yes": the request starts on the next frame
    settle();
    EXPECT_EQ(g->m_iState, SCREEN_MORE_LOGGED_IN);
    EXPECT_EQ(std::filesystem::file_size("savedata.bin"), size_t{World::SAVE_RECORD_BYTES});
    // The failure stays on screen until it is dismissed.
    EXPECT_NE(g->m_iMsgWait, 0);
    cancel();
    EXPECT_EQ(g->m_iMsgWait, 0);
    EXPECT_EQ(g->m_iState, SCREEN_MORE_LOGGED_IN);
    // "continue" still finds the game (and, as every continue does, leaves a header until the
    // first frame on the map writes the game back)
    cancel();
    up();
    select();
    EXPECT_EQ(g->m_iState, SCREEN_GAME);
    EXPECT_EQ(std::filesystem::file_size("savedata.bin"), 37u);
    tick(16);
    g->waitForSaves();
    EXPECT_EQ(std::filesystem::file_size("savedata.bin"), size_t{World::SAVE_RECORD_BYTES});
}

// Upload moves the game off this machine and download replaces the game on it: each asks first,
// and "no" or cancel leave the menu, the save and the game as they were. A download with no game
// on this machine has nothing to replace and asks nothing.
TEST_F(States, TransfersThatMoveAGameAskFirst) {
    struct Case {
        const char* name;
        int item;        // 0 upload, 1 download
        bool localGame;  // a whole game is saved on this machine
        int answer;      // what the player does at the question: select "yes", "no", or cancel
        int asked;       // the question, or none
        int state;       // the screen after the answer
    };
    enum { YES, NO, CANCEL };
    const Case cases[] = {
        {"upload, yes", 0, true, YES, MainCanvas::ASK_UPLOAD, SCREEN_SENDING_DATA},
        {"upload, no", 0, true, NO, MainCanvas::ASK_UPLOAD, SCREEN_MORE_LOGGED_IN},
        {"upload, cancel", 0, true, CANCEL, MainCanvas::ASK_UPLOAD, SCREEN_MORE_LOGGED_IN},
        {"download, yes", 1, true, YES, MainCanvas::ASK_DOWNLOAD, SCREEN_RECEIVING_DATA},
        {"download, no", 1, true, NO, MainCanvas::ASK_DOWNLOAD, SCREEN_MORE_LOGGED_IN},
        {"download, nothing to replace", 1, false, YES, MainCanvas::ASK_NONE,
         SCREEN_RECEIVING_DATA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("savedata.bin");
        g = std::make_unique<MainCanvas>();
        g->_wm_size(480, 480);
        boot();
        tick(24);
        if (c.localGame) {
            g->m_world.newGame();
            ASSERT_EQ(g->saveGame(1, 0), 1);
        }
        g->m_bLogin = 1;
        down();
        down();
        select();
        ASSERT_EQ(g->m_iState, SCREEN_MORE_LOGGED_IN);
        if (c.item == 1) down();
        select();
        EXPECT_EQ(g->m_iAskTransfer, c.asked);
        if (c.asked != MainCanvas::ASK_NONE) {
            EXPECT_EQ(g->m_iState, SCREEN_MORE_LOGGED_IN);
            if (c.answer == NO) press(keycode::kRight);
            if (c.answer == CANCEL) {
                cancel();
            } else {
                select();
            }
        }
        EXPECT_EQ(g->m_iAskTransfer, MainCanvas::ASK_NONE);
        EXPECT_EQ(g->m_iState, c.state);
        if (c.state == SCREEN_MORE_LOGGED_IN) {
            EXPECT_EQ(g->m_iMsgWait, 0);
            EXPECT_EQ(std::filesystem::file_size("savedata.bin"), size_t{World::SAVE_RECORD_BYTES});
            // The menu answers the keys again.
            cancel();
            EXPECT_EQ(g->m_iState, SCREEN_TITLE);
        }
        settle();
    }
}

class GameOver : public States {
protected:
    void SetUp() override {
        States::SetUp();
        select();
        ASSERT_EQ(g->m_iState, SCREEN_GAME);
        g->m_world.m_la[LA_CLOCK] = World::GAME_END - 1000;
        tick(16);
        ASSERT_EQ(g->m_iState, SCREEN_GAME_OVER);
    }
    // Answers the ranking question with "yes" and sends from the entry screen.
    void sendScore() {
        select();
        ASSERT_EQ(g->m_iState, SCREEN_SCORE_ENTRY);
        down();
        select();
        settle();
        ASSERT_EQ(g->m_iState, SCREEN_RANK_RESULT);
    }
};

TEST_F(GameOver, ResultPanelShowsBothScoresAndAsksForANewRecord) {
    EXPECT_EQ(text(g->m_iWndRank, 2), "             0");
    EXPECT_EQ(text(g->m_iWndRank, 4), "       100,000");
    // "ランキング送信？", with "yes" lit
    EXPECT_EQ(text(g->m_iWndRank, 5),
              "\x83\x89\x83\x93\x83\x4c\x83\x93\x83\x4f\x91\x97\x90\x4d\x81\x48");
    EXPECT_EQ(g->m_bYesNo, 1);
    EXPECT_TRUE(highlighted(g->m_iWndYesNo, 0));
    g->m_world.m_la[LA_SENT] = 100000;  // the same score again is no record
    g->m_tuw.swapTextColor(g->m_iWndYesNo, 0);
    g->m_bYesNo = 0;
    g->drawRank();
    // "記録更新ならず"
    EXPECT_EQ(text(g->m_iWndRank, 5), "\x8b\x4c\x98\x5e\x8d\x58\x90\x56\x82\xc8\x82\xe7\x82\xb8");
    EXPECT_EQ(g->m_bYesNo, 0);
    EXPECT_FALSE(highlighted(g->m_iWndYesNo, 0));
}

TEST_F(GameOver, NoNewRecordGoesBackToTheTitle) {
    g->m_world.m_la[LA_SENT] = 1000000;
    cancel();
    EXPECT_EQ(g->m_iState, SCREEN_TITLE);
    EXPECT_TRUE(highlighted(g->m_iWndTitleMenu, 0));
}

TEST_F(GameOver, SendingTheScoreWithoutTheServiceReportsFailure) {
    select();
    ASSERT_EQ(g->m_iState, SCREEN_SCORE_ENTRY);
    EXPECT_TRUE(highlighted(g->m_iWndEntryCmd, 0) ||
                g->m_tuw.m_t.m_iaFC[g->m_tuw.getText(g->m_iWndEntryCmd, 0)] == 0x666666);
    down();
    select();  // "send"
    settle();
    EXPECT_EQ(g->m_iState, SCREEN_RANK_RESULT);
    // "通信に失敗しました"
    EXPECT_EQ(text(g->m_iWndRankResultMain, 0),
              "\x92\xca\x90\x4d\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd");
    select();  // "continue the game": the clock runs on past the end, never found again
    EXPECT_EQ(g->m_iState, SCREEN_GAME);
    EXPECT_GT(g->m_world.m_la[LA_CLOCK], World::GAME_END);
    tick(16);
    EXPECT_EQ(g->m_iState, SCREEN_GAME);
}

TEST_F(GameOver, PausedGameAtTheEndReturnsToTheResult) {
    sendScore();
    g->m_world.m_sba[SB_HOLD] = 1;
    select();
    EXPECT_EQ(g->m_iState, SCREEN_GAME_OVER);
}

TEST_F(GameOver, RankingListAndTitleFromTheResult) {
    sendScore();
    down();
    select();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], std::string(kNoService) + "personal/putrank.php?ap=tarvo");
    EXPECT_EQ(g->m_iMsgWait, 0);
    // Without a browser the screen says so for a while, and the commands still answer.
    browserOpens = false;
    select();
    EXPECT_EQ(g->m_iState, SCREEN_RANK_RESULT);
    // "ページを開けません"
    EXPECT_EQ(text(g->m_iWndMsg, 0),
              "\x83\x79\x81\x5b\x83\x57\x82\xf0\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1");
    EXPECT_GT(g->m_iMsgWait, 0);
    for (int i = 0; i < 200; i++)
        tick(16);
    EXPECT_EQ(g->m_iMsgWait, 0);
    down();
    select();
    EXPECT_EQ(g->m_iState, SCREEN_TITLE);
}

}  // namespace

// Every state has its own row in the table of screens, found by its state whatever the order
// of the table; a state added without its row falls to the unstarted one and fails here. A
// screen that shows the map behind its windows shows a game under way.
TEST(ScreenTable, EveryStateHasItsRow) {
    for (int s = SCREEN_UNSTARTED; s <= SCREEN_RANK_RESULT; s++) {
        const ScreenRow& row = screenRow(s);
        EXPECT_EQ(row.state, s);
        EXPECT_TRUE(row.tick && row.paint && row.pointer) << s;
        if (row.showsMap) {
            EXPECT_TRUE(row.inGame) << s;
        }
        // Until the windows exist nothing of a game can be under way.
        if (!row.shown) {
            EXPECT_FALSE(row.inGame) << s;
        }
    }
    EXPECT_EQ(screenRow(-1).state, SCREEN_UNSTARTED);
    EXPECT_EQ(screenRow(SCREEN_RANK_RESULT + 1).state, SCREEN_UNSTARTED);
}
