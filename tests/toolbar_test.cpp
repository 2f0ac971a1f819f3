// The toolbar at the foot of the map: each button against the key it stands for, compared by
// the game state both leave; the save and the quit against the quit key's save; where the
// strip makes way and keeps clicks from the map; the tooltip; the speed as game time per second.
#include "screens/toolbar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "device/Pointer.h"
#include "tests/frame_colours.h"
#include "tests/in_game.h"
#include "texts/JText.h"
#include "texts/Texts.h"
#include "tools/gl/HeadlessGL.h"

namespace {

using MC = MainCanvas;

std::string readSave() {
    std::ifstream in("savedata.bin", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int rowOf(ToolShows shows) {
    for (int i = 0; i < kToolButtons; i++) {
        if (kToolbar[i].shows == shows) return i;
    }
    return -1;
}

class Toolbar : public InGame {
protected:
    // What a case sets up before the key or the click.
    enum Before { PLAIN, PAUSED, SPEED_12, SPEED_25, WITH_GL, FOLLOWING, MENU, LAYING_TRACK };

    void prepare(Before b) {
        switch (b) {
            case PAUSED:
                press(keycode::kPause);
                break;
            case SPEED_12:
                g->m_world.m_sba[SB_SPEED] = 12;
                break;
            case SPEED_25:
                // Paused, so that the hours a frame runs at this speed change nothing.
                g->m_world.m_sba[SB_SPEED] = 25;
                g->m_world.m_sba[SB_HOLD] = 1;
                break;
            case WITH_GL:
                g->m_gl.m_bContext = true;
                break;
            case FOLLOWING:
                track(22, 24, 0, 5, 0x11);
                g->m_world.TrainY[0] = 24;
                g->m_world.TrainX[0] = 24;
                g->m_world.TrainV[0] = 0;
                g->m_world.TrainTyp[0] = 5;
                cursorAt(24, 24);
                select();  // the train's window
                select();  // follow it
                ASSERT_EQ(g->m_bTrainLock, 1);
                break;
            case MENU:
                cancel();
                ASSERT_EQ(g->m_bCmd, 1);
                break;
            case LAYING_TRACK:
                cancel();
                select();
                select();
                ASSERT_EQ(g->m_iCmdNow, CMD_LAY_TRACK);
                break;
            case PLAIN:
                break;
        }
    }

    void click(int x, int y, int button = PointerEvent::LEFT) {
        g->m_pointer.button(button, true, x, y);
        g->m_pointer.button(button, false, x, y);
        tick(16);
        tick(16);
    }
    void hover(int x, int y) {
        g->m_pointer.move(x, y);
        tick(16);
    }
    // The middle of button i as a fresh paint draws it; false when the strip is not drawn.
    bool buttonPoint(int i, int& x, int& y) {
        paint();
        int bx = 0, by = 0, bw = 0, bh = 0;
        if (!g->toolButtonBox(i, bx, by, bw, bh)) return false;
        x = bx + bw / 2;
        y = by + bh / 2;
        return true;
    }
    void clickButton(ToolShows shows) {
        int x = 0, y = 0;
        ASSERT_TRUE(buttonPoint(rowOf(shows), x, y));
        click(x, y);
    }
    bool stripDrawn() const {
        for (int k = 0; k < g->m_tuw.m_iDrawn; k++) {
            if (g->m_tuw.m_aDrawn[k].n == g->m_iWndToolbar) return true;
        }
        return false;
    }
    bool tipDrawn() const {
        for (int k = 0; k < g->m_tuw.m_iDrawn; k++) {
            if (g->m_tuw.m_aDrawn[k].n == g->m_iWndToolTip) return true;
        }
        return false;
    }

    // Everything a button and its key could leave differently; the game time is left out, as
    // the clock runs on the free map cursor.
    std::vector<int64_t> state() const {
        std::vector<int64_t> s = slotsButTheClock();
        for (int v : {g->m_iState, g->m_iCmdNow, g->m_iCursor, g->m_bCmd, g->m_bTrainLock,
                      g->m_bTrainCmd, g->m_iBlockSize, g->m_iMsgWait, g->m_bYesNo, g->m_bMoney,
                      g->m_bLegend, g->m_bQuitAsk, quits})
            s.push_back(v);
        const J_String& msg = g->m_tuw.m_t.m_sa[g->m_tuw.getText(g->m_iWndMsg, 0)];
        for (char c : bytes(msg))
            s.push_back(c);
        return s;
    }
};

TEST_F(Toolbar, EachButtonDoesWhatItsKeyDoesAndIsGreyWhereTheKeyDoesNothing) {
    struct Case {
        const char* name;
        ToolShows button;
        int key;
        Before before;
        bool acts;
        int width = 480, height = 480;
    };
    const Case cases[] = {
        {"pause", ToolShows::Pause, keycode::kPause, PLAIN, true},
        {"resume", ToolShows::Pause, keycode::kPause, PAUSED, true},
        {"slower", ToolShows::Slower, keycode::kSlower, SPEED_12, true},
        {"slower at the slowest", ToolShows::Slower, keycode::kSlower, PLAIN, false},
        {"faster", ToolShows::Faster, keycode::kFaster, PLAIN, true},
        {"faster at the fastest", ToolShows::Faster, keycode::kFaster, SPEED_25, false},
        {"3D view", ToolShows::View, keycode::kView, WITH_GL, true},
        {"3D view without OpenGL says so", ToolShows::View, keycode::kView, PLAIN, true},
        {"fund window", ToolShows::Funds, keycode::kFund, PLAIN, true},
        {"money panel", ToolShows::Money, keycode::kMoney, PLAIN, true},
        {"legend", ToolShows::Legend, keycode::kLegend, PLAIN, true},
        {"legend while laying track", ToolShows::Legend, keycode::kLegend, LAYING_TRACK, true},
        {"pause while following a train", ToolShows::Pause, keycode::kPause, FOLLOWING, true},
        {"faster while laying track", ToolShows::Faster, keycode::kFaster, LAYING_TRACK, true},
        // The command menu holds the clock: the pause key does nothing there.
        {"pause while laying track", ToolShows::Pause, keycode::kPause, LAYING_TRACK, false},
        {"3D view while laying track", ToolShows::View, keycode::kView, LAYING_TRACK, false},
        // On a large screen the strip stays beside an open command menu.
        {"pause with the command menu open", ToolShows::Pause, keycode::kPause, MENU, false, 1920,
         1080},
        {"fund window with the command menu open", ToolShows::Funds, keycode::kFund, MENU, true,
         1920, 1080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        width = c.width;
        height = c.height;
        restart();
        prepare(c.before);
        // As the program paints between frames, so does each way here.
        paint();
        const std::vector<int64_t> before = state();
        press(c.key);
        const std::vector<int64_t> keys = state();
        EXPECT_EQ(keys != before, c.acts);

        restart();
        prepare(c.before);
        EXPECT_EQ(g->toolButtonLive(rowOf(c.button)), c.acts);
        clickButton(c.button);
        EXPECT_EQ(state(), keys);
    }
}

TEST_F(Toolbar, SaveWritesWhatTheQuitKeyWritesAndSaysSo) {
    // The quit key's save of a paused game, whose clock stands still.
    press(keycode::kPause);
    press(keycode::kQuit);
    ASSERT_EQ(quits, 1);
    const std::string quitSave = readSave();
    ASSERT_FALSE(quitSave.empty());

    restart();
    press(keycode::kPause);
    clickButton(ToolShows::Save);
    g->waitForSaves();
    EXPECT_EQ(readSave(), quitSave);
    EXPECT_EQ(message(), bytes(jtext(Text::MsgSaved)));
    EXPECT_GT(g->m_iMsgWait, 0);
    EXPECT_EQ(quits, 0);
}

TEST_F(Toolbar, QuitAsksFirstThenSavesAndEndsAsTheQuitKey) {
    press(keycode::kPause);
    press(keycode::kQuit);
    const std::string quitSave = readSave();

    enum Way { CLICK_YES, CLICK_NO, CLICK_QUESTION, RIGHT_CLICK, ENTER, CANCEL, RIGHT_ENTER };
    struct Case {
        const char* name;
        Way way;
        bool quits;
    };
    const Case cases[] = {
        {"a click on yes", CLICK_YES, true},
        {"a click on no", CLICK_NO, false},
        {"a click on the question, yes chosen", CLICK_QUESTION, true},
        {"right click", RIGHT_CLICK, false},
        {"the select key", ENTER, true},
        {"the cancel key", CANCEL, false},
        {"right to no, then select", RIGHT_ENTER, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        press(keycode::kPause);
        clickButton(ToolShows::Quit);
        // The question waits, holding the clock, and nothing is saved or ended yet.
        EXPECT_EQ(g->m_bQuitAsk, 1);
        EXPECT_EQ(message(), bytes(jtext(Text::AskQuit)));
        EXPECT_EQ(clockHold(), 3);
        tick(16);
        tick(16);
        EXPECT_EQ(quits, 0);
        EXPECT_FALSE(std::filesystem::exists("savedata.bin") && readSave() == quitSave);
        paint();
        int x = 0, y = 0;
        auto answerPoint = [&](int a) {
            const int item = g->m_tuw.getText(g->m_iWndYesNo, a);
            x = g->m_tuw.m_iaX[g->m_iWndYesNo] + g->m_tuw.m_t.m_iaX[item] + 4;
            y = g->m_tuw.m_iaY[g->m_iWndYesNo] + g->m_tuw.m_t.m_iaY[item] + 4;
        };
        switch (c.way) {
            case CLICK_YES:
            case CLICK_NO:
                answerPoint(c.way == CLICK_YES ? 0 : 1);
                click(x, y);
                break;
            case CLICK_QUESTION:
                click(g->m_tuw.m_iaX[g->m_iWndMsg] + 4, g->m_tuw.m_iaY[g->m_iWndMsg] + 4);
                break;
            case RIGHT_CLICK:
                click(10, 100, PointerEvent::RIGHT);
                break;
            case ENTER:
                select();
                break;
            case CANCEL:
                cancel();
                break;
            case RIGHT_ENTER:
                right();
                select();
                break;
        }
        tick(16);
        EXPECT_EQ(quits, c.quits ? 1 : 0);
        EXPECT_EQ(g->m_bQuitAsk, 0);
        EXPECT_EQ(g->m_bYesNo, 0);
        EXPECT_EQ(g->m_iMsgWait, 0);
        EXPECT_EQ(clockHold(), 1);  // the player's pause alone, as before the question
        if (c.quits) {
            EXPECT_EQ(readSave(), quitSave);
        }
    }
}

TEST_F(Toolbar, TheStripKeepsClicksFromTheMapAndMakesWayForAnEditor) {
    // A station under the speed, which takes no click: the map gets neither the click nor an
    // outline there.
    int x = 0, y = 0;
    ASSERT_TRUE(buttonPoint(rowOf(ToolShows::Speed), x, y));
    int row = -1, col = -1;
    ASSERT_TRUE(g->cellUnder(x, y, row, col));
    g->m_world.setMapTyp(row, col, CELL_STATION, 0);
    const std::vector<int64_t> before = state();
    hover(x, y);
    EXPECT_EQ(g->m_bHover, 0);
    click(x, y);
    EXPECT_EQ(g->m_bStationDia, 0);
    EXPECT_EQ(state(), before);

    // The station's timetable covers the foot of the screen: the strip is not drawn and a
    // click where the pause button stood does not pause.
    ASSERT_TRUE(buttonPoint(rowOf(ToolShows::Pause), x, y));
    timetableWorld(g->m_world);
    cursorAt(20, 20);
    select();
    ASSERT_EQ(g->m_bStationDia, 1);
    paint();
    EXPECT_FALSE(stripDrawn());
    int bx = 0, by = 0, bw = 0, bh = 0;
    EXPECT_FALSE(g->toolButtonBox(0, bx, by, bw, bh));
    click(x, y);
    EXPECT_EQ(clockHold() & 1, 0);
    // Closed, the strip is back.
    cancel();
    paint();
    EXPECT_TRUE(stripDrawn());
}

TEST_F(Toolbar, TheTooltipNamesTheButtonAndItsKeyAfterTheAPointerRests) {
    int x = 0, y = 0;
    ASSERT_TRUE(buttonPoint(rowOf(ToolShows::Pause), x, y));
    hover(x, y);
    for (int i = 0; i < 28; i++)
        tick(16);
    paint();
    EXPECT_FALSE(tipDrawn());
    tick(16);
    tick(16);
    paint();
    ASSERT_TRUE(tipDrawn());
    EXPECT_EQ(text(g->m_iWndToolTip, 0), sjis("一時停止（F1）"));
    // The next button starts the wait afresh; off the strip there is none.
    int nx = 0, ny = 0;
    ASSERT_TRUE(buttonPoint(rowOf(ToolShows::Slower), nx, ny));
    hover(nx, ny);
    paint();
    EXPECT_FALSE(tipDrawn());
    hover(x, y - 100);
    EXPECT_EQ(g->m_iToolHover, -1);

    // Each button's name and key, in English.
    const Language was = texts::language();
    texts::setLanguage(Language::English);
    const char* const names[] = {
        "Pause (F1)",   "Slower (F2)",           "Game time per second", "Faster (F3)",
        "3D view (F6)", "Fund window (F7)",      "Money panel (F8)",     "Map key (F9)",
        "Save",         "Save and quit (Ctrl+Q)"};
    ASSERT_EQ(std::size(names), static_cast<size_t>(kToolButtons));
    for (int i = 0; i < kToolButtons; i++)
        EXPECT_EQ(bytes(g->toolTipText(i)), names[i]);
    press(keycode::kPause);
    EXPECT_EQ(bytes(g->toolTipText(rowOf(ToolShows::Pause))), "Resume (F1)");
    texts::setLanguage(was);
}

TEST_F(Toolbar, TheSpeedIsGameTimePerRealSecondInItsLargestWholeUnit) {
    struct Case {
        int speed;
        const char* english;
        const char* japanese;
    };
    // Speed s runs 2^(s - 1) game seconds a real second.
    const Case cases[] = {
        {1, "1 s/s", "1秒/秒"},        {6, "32 s/s", "32秒/秒"},    {7, "1 min/s", "1分間/秒"},
        {12, "34 min/s", "34分間/秒"}, {13, "1 h/s", "1時間/秒"},   {17, "18 h/s", "18時間/秒"},
        {18, "1 d/s", "1日/秒"},       {25, "194 d/s", "194日/秒"},
    };
    const Language was = texts::language();
    for (const Case& c : cases) {
        g->m_world.m_sba[SB_SPEED] = static_cast<int8_t>(c.speed);
        texts::setLanguage(Language::English);
        EXPECT_EQ(bytes(g->speedText()), c.english);
        texts::setLanguage(Language::Japanese);
        EXPECT_EQ(bytes(g->speedText()), sjis(c.japanese));
    }
    texts::setLanguage(was);
    // The strip shows the speed the keys set.
    g->m_world.m_sba[SB_SPEED] = 12;
    press(keycode::kFaster);
    paint();
    EXPECT_EQ(text(g->m_iWndToolbar, 0), sjis("1時間/秒"));
}

TEST_F(Toolbar, TheStripIsDrawnOverTheThreeDViewAndTakesItsClicks) {
    HeadlessGL gl;
    if (!gl.open(480, 480)) GTEST_SKIP() << "no headless OpenGL: " << gl.error();
    g->m_gl.m_bContext = true;
    press(keycode::kView);
    ASSERT_EQ(g->m_world.m_sba[SB_3D], 1);
    g->paint(g->m_gl);
    int x = 0, y = 0, w = 0, h = 0;
    const int pause = rowOf(ToolShows::Pause);
    ASSERT_TRUE(g->toolButtonBox(pause, x, y, w, h));
    // The strip's black, and the pause button's white bars in its middle.
    EXPECT_EQ(gl.rgbAt(x + 1, y + 1), 0x000000);
    int white = 0;
    for (int py = y; py < y + h; py++) {
        for (int px = x; px < x + w; px++)
            white += gl.rgbAt(px, py) == 0xFFFFFF;
    }
    EXPECT_GT(white, 0);
    g->m_pointer.button(PointerEvent::LEFT, true, x + w / 2, y + h / 2);
    g->m_pointer.button(PointerEvent::LEFT, false, x + w / 2, y + h / 2);
    tick(16);
    tick(16);
    EXPECT_EQ(clockHold(), 1);
    EXPECT_EQ(g->m_world.m_sba[SB_3D], 1);
    g->m_gl.releaseLists();
}

}  // namespace
