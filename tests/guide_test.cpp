// The first steps: shown over a new game until the player closes them, remembered beside the
// save, opened again from the functions menu.
#include <gtest/gtest.h>

#include <filesystem>

#include "device/Settings.h"
#include "in_game.h"

namespace {

class Guide : public GameFixture {
protected:
    // From the title into a new game, by a player who has never closed the guide.
    void newGameOfANewPlayer() {
        std::filesystem::remove(device::SETTINGS_FILE);
        boot();
        tick(24);
        press(keycode::kEnter);
        ASSERT_EQ(g->m_iState, SCREEN_GAME);
        g->m_world.m_sba[SB_SPEED] = 1;
    }
    bool shown() {
        g->paint(g->m_g);
        for (int k = 0; k < g->m_tuw.m_iDrawn; k++)
            if (g->m_tuw.m_aDrawn[k].n == g->m_iWndGuide) return true;
        return false;
    }
};

// The guide holds the clock and the keys until select closes it; then the clock runs, the
// setting remembers it, and the next new game starts without it.
TEST_F(Guide, ShowsOverANewGameUntilClosedOnce) {
    newGameOfANewPlayer();
    ASSERT_TRUE(shown());
    const int64_t clock = g->m_world.m_la[LA_CLOCK];
    const int16_t column = g->m_world.m_swa[SW_CURSOR_X];
    press(keycode::kRight);
    for (int i = 0; i < 20; i++)
        tick(16);
    EXPECT_EQ(g->m_world.m_la[LA_CLOCK], clock);
    EXPECT_EQ(g->m_world.m_swa[SW_CURSOR_X], column);
    EXPECT_TRUE(shown());

    press(keycode::kEnter);
    EXPECT_FALSE(shown());
    EXPECT_EQ(g->m_world.m_sba[SB_HOLD], 0);
    EXPECT_EQ(device::readSetting(device::SETTINGS_FILE, "guide"), "read");
    for (int i = 0; i < 20; i++)
        tick(16);
    EXPECT_GT(g->m_world.m_la[LA_CLOCK], clock);

    // Back on the title and into a second new game: no guide.
    g->m_iState = SCREEN_TITLE;
    press(keycode::kEnter);
    ASSERT_EQ(g->m_iState, SCREEN_GAME);
    EXPECT_FALSE(shown());
}

// The functions menu's second item opens the guide again in the menu's place, keeping the
// clock held; a click anywhere closes it and lets the clock run.
TEST_F(Guide, TheFunctionsMenuOpensItAgainAndAClickClosesIt) {
    newGameOfANewPlayer();
    press(keycode::kCancel);  // the guide closes as select does
    ASSERT_FALSE(shown());
    press(keycode::kCancel);  // the command menu
    for (int i = 0; i < 4; i++)
        press(keycode::kDown);
    press(keycode::kEnter);  // functions
    press(keycode::kDown);
    press(keycode::kEnter);  // the guide
    ASSERT_TRUE(shown());
    EXPECT_EQ(g->m_bCmd, 0);
    EXPECT_EQ(g->m_world.m_sba[SB_HOLD], 2);
    g->m_pointer.button(PointerEvent::LEFT, true, 200, 200);
    g->m_pointer.button(PointerEvent::LEFT, false, 200, 200);
    tick(16);
    tick(16);
    tick(16);
    EXPECT_FALSE(shown());
    EXPECT_EQ(g->m_world.m_sba[SB_HOLD], 0);
    EXPECT_EQ(g->m_iCursor, 1);
}

}  // namespace
