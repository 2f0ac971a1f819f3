// Playing on an ordinary PC: the keys of keyboards without a numeric pad, taps shorter than a
// frame, abandoning a text entry, resizing the window, and the saves that keep a game safe.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "in_game.h"
#include "text_helpers.h"

namespace {

std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- Keys ----

struct Alias {
    const char* name;
    int counter;  // scan code of the desktop key
    int bit;      // the keypad bit it stands for
};

const Alias kAliases[] = {
    {"escape cancels", 1, 21},
    {"backspace cancels", 14, 21},
    {"main-row 0", 11, 0},
    {"main-row 1", 2, 1},
    {"main-row 5", 6, 5},
    {"main-row 6", 7, 6},
    {"main-row 9", 10, 9},
    {"keypad slash", 309, 21},
    {"keypad 8 stays a digit", 72, 8},
    {"F6 stays the view key", 64, 6},
};

class KeyAliases : public GameFixture {};

TEST_F(KeyAliases, DesktopKeysSetTheKeypadBitsOfThePhoneKeys) {
    for (const Alias& a : kAliases) {
        g->m_btaKey.fill(0);
        g->keyDown(a.counter);
        EXPECT_EQ(g->getKeypadState(), 1 << a.bit) << a.name;
        g->keyUp(a.counter);
    }
}

TEST_F(KeyAliases, EscapeReadsAsCancelInTheKeyStates) {
    g->initKey();
    g->keyDown(1);
    g->m_scanKey();
    EXPECT_EQ(MainCanvas::m_sbaKey[5], 1);  // cancel
    EXPECT_EQ(MainCanvas::m_sbaKey[7], 1);  // soft key 1
    g->keyUp(1);
    g->m_scanKey();
    EXPECT_EQ(MainCanvas::m_sbaKey[5], 0);
}

TEST_F(KeyAliases, ATapBetweenTwoFramesIsSeenByTheNextFrame) {
    g->initKey();
    g->keyDown(keycode::kEnter);
    g->keyUp(keycode::kEnter);
    g->m_scanKey();
    EXPECT_EQ(MainCanvas::m_sbaKey[4], 1);
    g->m_scanKey();
    EXPECT_EQ(MainCanvas::m_sbaKey[4], 0);
    // A key a frame has already seen goes up at once when released.
    g->keyDown(keycode::kUp);
    g->m_scanKey();
    g->keyUp(keycode::kUp);
    EXPECT_EQ(g->getKeypadState(), 0);
    // Pressed again before the frame that would release it, the key simply stays down.
    g->keyDown(keycode::kDown);
    g->keyUp(keycode::kDown);
    g->keyDown(keycode::kDown);
    g->m_scanKey();
    g->m_scanKey();
    EXPECT_EQ(MainCanvas::m_sbaKey[1], 2);
}

TEST_F(KeyAliases, HeldKeysRepeatAsBefore) {
    g->initKey();
    std::vector<int> moves;
    g->keyDown(keycode::kUp);
    for (int i = 1; i <= 20; i++) {
        g->keyDown(keycode::kUp);  // the platform's own auto-repeat
        g->m_scanKey();
        if (MainCanvas::keyRepeats(0, 10)) moves.push_back(i);
    }
    EXPECT_EQ(moves, (std::vector<int>{1, 11, 13, 15, 17, 19}));
}

// ---- Text entry ----

class TextEntry : public GameFixture {
protected:
    int opened = 0;
    void SetUp() override {
        GameFixture::SetUp();
        g->m_onImeOn = [this] { opened++; };
        boot();
        tick(24);
        const char id[] = "player1";
        std::copy(id, id + 7, g->m_world.LoginID.begin());
        // Title, "other", "log in", then the ID row of the login form.
        press(keycode::kDown);
        press(keycode::kDown);
        press(keycode::kEnter);
        press(keycode::kEnter);
        press(keycode::kUp);
        press(keycode::kUp);
        press(keycode::kEnter);
        tick(1);
    }
    std::string id() const {
        return std::string(reinterpret_cast<const char*>(g->m_world.LoginID.data()));
    }
};

TEST_F(TextEntry, EscapeKeepsTheFieldsOldValueAndTypingReplacesIt) {
    ASSERT_EQ(opened, 1);
    ASSERT_EQ(MainCanvas::m_b2IME, 2);
    Canvas::cancelIME();
    tick(16);
    EXPECT_EQ(MainCanvas::m_b2IME, 0);
    EXPECT_EQ(id(), "player1");
    EXPECT_EQ(g->m_iState, SCREEN_LOGIN);

    press(keycode::kEnter);
    tick(1);
    ASSERT_EQ(opened, 2);
    Canvas::callbackIME("newname");
    tick(16);
    EXPECT_EQ(id(), "newname");
}

// ---- Resizing ----

class Resize : public InGame {
protected:
    struct Box {
        int y, x, h, w;
        bool operator==(const Box&) const = default;
    };
    std::vector<Box> windows() {
        std::vector<Box> v;
        const UxWnd2& t = g->m_tuw;
        for (int n = 0; n < UxWnd::MAX && t.m_iaC[n] != -2; n++) {
            v.push_back({t.m_iaY[n], t.m_iaX[n], t.m_iaW[n], t.m_iaV[n]});
            for (int i = 0; i < t.getTextCount(n); i++) {
                const int k = t.getText(n, i);
                v.push_back({t.m_t.m_iaY[k], t.m_t.m_iaX[k], t.m_t.m_iaW[k], t.m_t.m_iaV[k]});
            }
        }
        return v;
    }
    void resize(int height, int width) {
        g->_wm_size(height, width);
        g->resizeScreen();
    }
    // Every window lies inside the drawing area and every item's text fits across its window
    // (half the font height per byte, the small font's in the guidance windows and the tiny
    // font's in the legend and the first steps). The message and ranking result windows wrap long
    // texts by design; the coordinate window and the yes/no window are placed at each paint.
    void expectWhole(const char* size) {
        const int H = g->getHeight(), W = g->getWidth();
        const UxWnd2& t = g->m_tuw;
        for (int n = 0; n < UxWnd::MAX && t.m_iaC[n] != -2; n++) {
            EXPECT_GE(t.m_iaY[n], 0) << size << " window " << n;
            EXPECT_GE(t.m_iaX[n], 0) << size << " window " << n;
            EXPECT_LE(t.m_iaY[n] + t.m_iaW[n], H) << size << " window " << n;
            EXPECT_LE(t.m_iaX[n] + t.m_iaV[n], W) << size << " window " << n;
            if (n == g->m_iWndMsg || n == g->m_iWndRankResultMain) continue;
            const bool small = n == g->m_iWndPrompt || n == g->m_iWndMoney || n == g->m_iWndDiaHint;
            const bool tiny = n == g->m_iWndLegend || n == g->m_iWndGuide;
            const int h = (tiny ? g->m_fontT : small ? g->m_fontS : g->m_fontM)->getHeight();
            for (int i = 0; i < t.getTextCount(n); i++) {
                const int k = t.getText(n, i);
                const int right = t.m_t.m_iaX[k] + t.m_t.m_sa[k].byteLength() * (h / 2);
                EXPECT_LE(right, t.m_iaV[n]) << size << " window " << n << " item " << i;
            }
        }
    }
};

TEST_F(Resize, TheGameScreenIsLaidOutAgainAndKeepsItsState) {
    const std::vector<Box> at480 = windows();
    cancel();  // the command menu
    down(2);   // on "trains"
    ASSERT_EQ(g->m_bCmd, 1);
    const std::string date = text(g->m_iWndDate, 0);

    const int sizes[][2] = {{600, 800}, {1080, 1920}, {240, 240}, {1000, 480}};
    for (const auto& s : sizes) {
        resize(s[0], s[1]);
        const std::string name = std::to_string(s[1]) + "x" + std::to_string(s[0]);
        expectWhole(name.c_str());
        EXPECT_EQ(g->m_fontM->getHeight(), std::min(s[0], s[1]) / 20 * 2) << name;
        EXPECT_EQ(g->m_bCmd, 1) << name;
        EXPECT_EQ(g->m_tuw.cmdPos(g->m_iWndCmd), 2) << name;
        EXPECT_TRUE(highlighted(g->m_iWndCmd, 2)) << name;
        EXPECT_FALSE(highlighted(g->m_iWndCmd, 0)) << name;
        EXPECT_EQ(text(g->m_iWndDate, 0), date) << name;
        // The cursor cell stays on the screen.
        EXPECT_LE((g->m_world.m_swa[SW_SCREEN_Y] + 1) * g->m_iBlockSize, g->getHeight()) << name;
        EXPECT_LE((g->m_world.m_swa[SW_SCREEN_X] + 1) * g->m_iBlockSize, g->getWidth()) << name;
    }
    resize(480, 480);
    EXPECT_EQ(windows(), at480);
    // The menu still works where it was left.
    down();
    EXPECT_EQ(g->m_tuw.cmdPos(g->m_iWndCmd), 3);
}

// ---- Saving ----

class Saving : public InGame {
protected:
    // Makes every save fail: a directory stands where the temporary file would be written.
    void blockSaves() { std::filesystem::create_directory("savedata.bin.tmp"); }
    void unblockSaves() { std::filesystem::remove("savedata.bin.tmp"); }
    // Plays frames at most half a second of real time apart until the real clock reaches
    // `until`.
    void playUntil(uint32_t until) {
        while (static_cast<int32_t>(until - testclock::now) > 0)
            tick(std::min<uint32_t>(500, until - testclock::now));
    }
    // The save file once the writer thread is done; empty when there is none.
    std::string saved() {
        g->waitForSaves();
        return readFile("savedata.bin");
    }
    void quit() {
        MainCanvas::m_sbaKey[8] = 1;
        tick(0);
    }
};

// Whatever is open and whether the clock runs or not, the whole game is saved once a minute of
// real time has passed since the last save, and the windows keep holding the clock. Each case
// goes on from the one before with the keys it lists.
TEST_F(Saving, AWholeSaveFollowsEveryMinuteWhateverIsOpen) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        int hold;  // the clock hold it leaves
    };
    const Case cases[] = {
        {"the clock running", {}, 0},
        {"paused", {keycode::kPause}, 1},
        {"paused with the command menu open", {keycode::kCancel}, 3},
        {"the command menu open", {keycode::kCancel, keycode::kPause, keycode::kCancel}, 2},
    };
    for (const Case& c : cases) {
        for (int key : c.keys)
            press(key);
        ASSERT_EQ(clockHold(), c.hold) << c.name;
        std::filesystem::remove("savedata.bin");
        const uint32_t last = g->m_dwSaveTime;
        playUntil(last + MainCanvas::AUTOSAVE_MS - 100);
        EXPECT_EQ(saved(), "") << c.name << ": saved within the minute";
        tick(100);
        EXPECT_EQ(saved().size(), size_t{World::SAVE_RECORD_BYTES}) << c.name;
        EXPECT_EQ(clockHold(), c.hold) << c.name;
        EXPECT_EQ(g->m_iState, SCREEN_GAME) << c.name;
    }
}

// The minute's save holds what the quit key would write at that moment: the windows' holds on the
// clock are left out, the player's pause is kept.
TEST_F(Saving, TheMinutesSaveIsWhatTheQuitKeyWouldWrite) {
    press(keycode::kPause);
    cancel();
    ASSERT_EQ(clockHold(), 3);
    playUntil(g->m_dwSaveTime + MainCanvas::AUTOSAVE_MS + 16);
    const std::string minute = saved();
    ASSERT_EQ(minute.size(), size_t{World::SAVE_RECORD_BYTES});
    EXPECT_EQ(minute[3], 1);
    std::filesystem::remove("savedata.bin");
    quit();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(readFile("savedata.bin"), minute);
}

// A save the writer thread could not write is told on the map on a later frame; the game goes on
// and the next minute's save, once it can be written, puts the game on the disk.
TEST_F(Saving, ASaveThatFailedInTheBackgroundIsToldOnALaterFrame) {
    blockSaves();
    // The save is due on the last frame played, so no frame can see its failure before the
    // test looks: the writer thread may fail it at any moment after it was handed over.
    playUntil(g->m_dwSaveTime + MainCanvas::AUTOSAVE_MS - 100);
    tick(116);
    g->waitForSaves();
    EXPECT_EQ(message(), " ");
    tick(16);
    EXPECT_EQ(message(), sjis("セーブできません"));
    EXPECT_GT(g->m_iMsgWait, 0);
    EXPECT_EQ(g->m_iState, SCREEN_GAME);
    EXPECT_FALSE(std::filesystem::exists("savedata.bin"));
    unblockSaves();
    playUntil(g->m_dwSaveTime + MainCanvas::AUTOSAVE_MS + 16);
    EXPECT_EQ(saved().size(), size_t{World::SAVE_RECORD_BYTES});
}

TEST_F(Saving, TheQuitKeyKeepsPlayingWhenTheGameCannotBeSaved) {
    g->m_world.m_sba[SB_HOLD] = 2;  // a window holds the clock
    blockSaves();
    quit();
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(g->m_iState, SCREEN_GAME);
    EXPECT_EQ(message(), sjis("セーブできません"));
    EXPECT_EQ(clockHold(), 2);  // the window still holds it
    unblockSaves();
    tick(0);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(std::filesystem::file_size("savedata.bin"), size_t{World::SAVE_RECORD_BYTES});
}

// A game continued from the title: its save holds only the header once it was taken, until the
// first frame on the map writes the whole game back.
class ContinuedGame : public GameFixture {
protected:
    // Saves a new game whose login fields hold ID and password, paused or not.
    static void saveAGame(const char* id, const char* pass, int paused) {
        MainCanvas saved;
        saved._wm_size(480, 480);
        saved.m_world.newGame();
        saved.m_world.m_sba[SB_HOLD] = static_cast<int8_t>(paused);
        saved.m_world.m_sba[SB_SPEED] = 25;
        MainCanvas::setSByteA(saved.m_world.LoginID.data(), 15, J_String(id));
        MainCanvas::setSByteA(saved.m_world.LoginPass.data(), 15, J_String(pass));
        ASSERT_EQ(saved.saveGame(1, 0), 1);
    }
    // Boots to the title.
    void title() {
        boot();
        tick(24);
    }
    // "続きから" from the title, up to the game screen before its first frame.
    void continueGame() {
        press(keycode::kDown);
        press(keycode::kEnter);
        ASSERT_EQ(g->m_iState, SCREEN_GAME);
    }
};

TEST_F(ContinuedGame, IsWholeInTheSaveFromItsFirstFrame) {
    for (int paused : {0, 1}) {
        g = std::make_unique<MainCanvas>();
        g->_wm_size(480, 480);
        saveAGame("", "", paused);
        title();
        continueGame();
        EXPECT_EQ(std::filesystem::file_size("savedata.bin"), 37u) << "paused " << paused;
        tick(16);
        g->waitForSaves();
        const std::string first = readFile("savedata.bin");
        ASSERT_EQ(first.size(), size_t{World::SAVE_RECORD_BYTES}) << "paused " << paused;
        EXPECT_EQ(first[3], paused);
        // The quit key at this moment writes the very same record.
        std::filesystem::remove("savedata.bin");
        MainCanvas::m_sbaKey[8] = 1;
        tick(0);
        MainCanvas::m_sbaKey[8] = 0;
        EXPECT_EQ(readFile("savedata.bin"), first) << "paused " << paused;
    }
}

// A login made in this run is kept through "continue" and saved with the game; without one, the
// saved game's login fields are taken.
TEST_F(ContinuedGame, KeepsTheLoginMadeInThisRun) {
    struct Case {
        bool loggedIn;
        const char* id;
        const char* pass;
    } cases[] = {{true, "typed", "typedpw"}, {false, "saved", "savedpw"}};
    for (const Case& c : cases) {
        g = std::make_unique<MainCanvas>();
        g->_wm_size(480, 480);
        saveAGame("saved", "savedpw", 0);
        title();
        EXPECT_EQ(bytes(MainCanvas::toString(g->m_world.LoginID.data(), 15)), "saved");
        if (c.loggedIn) {
            MainCanvas::setSByteA(g->m_world.LoginID.data(), 15, J_String("typed"));
            MainCanvas::setSByteA(g->m_world.LoginPass.data(), 15, J_String("typedpw"));
            const std::string ok = "0 nick";
            ASSERT_EQ(g->authReply(std::vector<int8_t>(ok.begin(), ok.end())), 1);
        }
        continueGame();
        tick(16);
        g->waitForSaves();
        const std::string file = readFile("savedata.bin");
        ASSERT_EQ(file.size(), size_t{World::SAVE_RECORD_BYTES});
        EXPECT_EQ(file.substr(7, 15), (c.id + std::string(15, '\0')).substr(0, 15)) << c.id;
        EXPECT_EQ(file.substr(22, 15), (c.pass + std::string(15, '\0')).substr(0, 15)) << c.id;
        EXPECT_EQ(bytes(g->getPostHed()),
                  std::string("id=") + c.id + "&pass=" + c.pass + "&apl=tarvo");
    }
}

// "Continue" without a game to continue says why on the title, and leaves the file alone.
struct ContinueCase {
    const char* name;
    std::string file;  // empty: no save file at all
    const char* message;
};

class ContinueWithoutAGame : public GameFixture,
                             public ::testing::WithParamInterface<ContinueCase> {};

TEST_P(ContinueWithoutAGame, TheTitleSaysWhy) {
    const ContinueCase& c = GetParam();
    if (!c.file.empty()) std::ofstream("savedata.bin", std::ios::binary) << c.file;
    boot();
    tick(24);
    press(keycode::kDown);
    press(keycode::kEnter);
    tick(16);
    EXPECT_EQ(g->m_iState, SCREEN_TITLE);
    EXPECT_EQ(bytes(g->m_tuw.m_t.m_sa[g->m_tuw.getText(g->m_iWndMsg, 0)]), sjis(c.message));
    EXPECT_NE(g->m_iMsgWait, 0);
    if (!c.file.empty()) {
        EXPECT_EQ(readFile("savedata.bin"), c.file);
    } else {
        EXPECT_FALSE(std::filesystem::exists("savedata.bin"));
    }
    // The note goes with the next key; the menu works as before.
    press(keycode::kUp);
    EXPECT_EQ(g->m_iMsgWait, 0);
    EXPECT_EQ(g->m_tuw.cmdPos(g->m_iWndTitleMenu), 0);
}

// A header that says a save exists, holds no whole game, and keeps speed 1.
std::string header(bool whole) {
    std::string h(37, '\0');
    h[0] = 1;
    h[1] = whole ? 1 : 0;
    h[4] = 1;
    return h;
}

INSTANTIATE_TEST_SUITE_P(
    Saves, ContinueWithoutAGame,
    ::testing::Values(ContinueCase{"no_save", "", "セーブがありません"},
                      ContinueCase{"header_only", header(false), "セーブがありません"},
                      ContinueCase{"cut_short", header(true) + std::string(500, '\0'),
                                   "セーブが読めません"},
                      ContinueCase{"garbage", std::string(World::SAVE_RECORD_BYTES, '\x7f'),
                                   "セーブが読めません"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The window's caption ----

TEST_F(Saving, TheCaptionShowsTheSpeedAndAHeldClock) {
    g->m_world.m_sba[SB_SPEED] = 25;
    EXPECT_EQ(bytes(g->windowTitle()), sjis("Valmore  ゲームスピード:25 (194日/秒)"));
    g->m_world.m_sba[SB_HOLD] = 1;
    EXPECT_EQ(bytes(g->windowTitle()), sjis("Valmore  ゲームスピード:25 (194日/秒)  一時停止"));
    g->m_iState = SCREEN_TITLE;
    EXPECT_EQ(bytes(g->windowTitle()), "Valmore");
}

// ---- Sleeping between frames ----

TEST_F(Saving, TheProgramMaySleepUntilTheNextFrameIsDue) {
    tick(16);           // a frame ran: the next is due 16 ms after it
    g->m_bRepaint = 0;  // and its picture was painted
    const uint32_t frame = g->m_dwCount;
    for (uint32_t now : {frame + 1, frame + 9, frame + 15}) {
        testclock::now = now;
        EXPECT_EQ(g->idleMillis(), static_cast<int>(frame + 16 - now)) << now - frame;
    }
    testclock::now = frame + 16;
    EXPECT_EQ(g->idleMillis(), 0);
    testclock::now = frame + 3;
    g->m_bRepaint = 1;
    EXPECT_EQ(g->idleMillis(), 0);  // a repaint is asked for at the next tick
    g->m_bRepaint = 0;
    MainCanvas::m_b2IME = 1;
    EXPECT_EQ(g->idleMillis(), 0);  // every tick watches for the select key's release
    MainCanvas::m_b2IME = 0;
}

}  // namespace
