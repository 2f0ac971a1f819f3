/*
 * Holds, as one table, the steps that bring a booted game object to each screen, with the driver
 * those steps use. ScreenDriver keeps no state of its own: every step acts on the MainCanvas it
 * holds, sending keys and advancing the test clock, so each press costs 32 ms of game time. Most
 * rows start from the title with newGame() and then walk the menus with the same key helpers.
 * Others set the canvas's fields or state directly, or put a message up, for screens that key
 * presses alone don't reach. Each row's open runs once, on a fresh object after boot, before the
 * screen is drawn at each size.
 */
#pragma once
// Every screen the player can meet, each opened on a booted game object as play opens it: the
// title and online screens, the map with every menu, panel, editor, question and message, and
// the end screens. A screen is one row of kScreens; a new window or state gets a row there.

#include <initializer_list>
#include <string>

#include "in_game.h"
#include "screens/toolbar.h"
#include "texts/JText.h"

// Drives a booted game object (480 x 480 at boot) with the keys and the test clock.
struct ScreenDriver {
    // The canvas every helper drives; the driver only forwards keys, time and field writes to it.
    MainCanvas& g;

    void tick(uint32_t ms) {
        // The clock moves before the timer runs, so the frame that timer handles sees the new
        // time.
        testclock::now += ms;
        g.wm_timer();
    }
    void press(int key) {
        // Each press takes two timer steps of 16 ms, one with the key held and one after release,
        // so one press adds 32 ms.
        g.keyDown(key);
        tick(16);
        g.keyUp(key);
        tick(16);
    }
    void press(int key, int times) {
        // press(kDown, 3) is three full presses, 96 ms of clock, one timer step for each key
        // change.
        for (int i = 0; i < times; i++)
            press(key);
    }
    void select() { press(keycode::kEnter); }
    void cancel() { press(keycode::kCancel); }
    void down(int n = 1) { press(keycode::kDown, n); }
    void right(int n = 1) { press(keycode::kRight, n); }

    // Shows a text in the message window, in the game's language, as the game's flows do.
    void message(Text text, int wait, std::initializer_list<J_String> args = {}) {
        // The text is formatted with its arguments before putMsg gets it; wait is passed through
        // unchanged, and the rows use -1, 100 or 1000.
        g.putMsg(jformat(text, args), wait);
    }

    // From the title into a new game on a plain map, with a station at (20, 20), a junction at
    // (30, 30), a train running up the track at (24, 24), an owned train off the map in slot 2,
    // 100,000 in funds, the slowest speed and the map cursor on (16, 16).
    void newGame() {
        // The select on the title starts the game; the world is then rewritten in place, so the
        // map's contents don't depend on what the new game set up.
        select();
        makePlainMap(g.m_world);
        // Assets cleared and funds fixed, so the money shown is the same on every run.
        g.m_world.m_la[LA_ASSETS] = 0;
        g.m_world.setFund(100000);
        // SB_SPEED 1 is the slowest speed, and SB_HOLD is cleared as well.
        g.m_world.m_sba[SB_SPEED] = 1;
        g.m_world.m_sba[SB_HOLD] = 0;
        g.m_world.setMapTyp(20, 20, CELL_STATION, 1);
        // The station cell at (20, 20) is also entered as station 1's position in the station
        // tables.
        g.m_world.StationY[1] = 20;
        g.m_world.StationX[1] = 20;
        g.m_world.setMapTyp(30, 30, CELL_TRACK, 0x46);
        // The junction cell at (30, 30) is recorded as point 2, the one junctionEditor() puts the
        // cursor on.
        g.m_world.PointY[2] = 30;
        g.m_world.PointX[2] = 30;
        // Column 24, rows 22 through 26, is the track the train runs on; the train at row 24 sits
        // in its middle.
        for (int y = 22; y <= 26; y++)
            g.m_world.setMapTyp(y, 24, CELL_TRACK, 0x11);
        g.m_world.TrainY[0] = 24;
        g.m_world.TrainX[0] = 24;
        // The train starts with TrainV 0; its type and colour are set right after.
        g.m_world.TrainV[0] = 0;
        g.m_world.TrainTyp[0] = 5;
        g.m_world.TrainClr[0] = 0xFF8800;
        // A row of -1 puts the train in slot 2 off the map, the train the off-map menu and placing
        // rows use.
        g.m_world.TrainY[1] = -1;
        g.m_world.TrainTyp[1] = 0;
        // Leaves the cursor on (16, 16) with the screen scrolled to match, as cursorAt() sets it.
        cursorAt(16, 16);
    }

    // Puts the 2D cursor on map cell (y, x), nine cells in from the lower left of the screen.
    void cursorAt(int y, int x) {
        // The cursor always sits nine cells in from the screen's edge, and the scroll is whatever
        // makes that true: for (16, 16) the scroll is 7 and 7, and 16 minus 7 gives the 9.
        g.m_world.m_swa[SW_SCREEN_Y] = 9;
        g.m_world.m_swa[SW_SCREEN_X] = 9;
        // The subtraction is cast to int16_t because the scroll and cursor fields are written
        // through int16_t casts.
        g.m_world.m_swa[SW_SCROLL_Y] = static_cast<int16_t>(y - 9);
        g.m_world.m_swa[SW_SCROLL_X] = static_cast<int16_t>(x - 9);
        g.m_world.m_swa[SW_CURSOR_Y] = static_cast<int16_t>(y);
        g.m_world.m_swa[SW_CURSOR_X] = static_cast<int16_t>(x);
    }

    void funds() { press(keycode::kFund); }
    // The pointer resting on a toolbar button long enough for its tooltip.
    void restOn(ToolShows shows) {
        // Draws one frame first, so the button boxes are asked for after a frame at the current
        // size.
        g.paint(g.m_g);
        for (int i = 0; i < kToolButtons; i++) {
            int x = 0, y = 0, w = 0, h = 0;
            // Only buttons whose shows field matches are rested on; toolButtonBox() returning
            // false skips a button with no box.
            if (kToolbar[i].shows != shows || !g.toolButtonBox(i, x, y, w, h)) continue;
            // Puts the pointer on the centre of the box, then lets 32 frames of 16 ms (512 ms)
            // pass without moving it.
            g.m_pointer.move(x + w / 2, y + h / 2);
            for (int f = 0; f < 32; f++)
                tick(16);
        }
    }
    void pause() { press(keycode::kPause); }
    void commandMenu(int item) {
        // From the map, cancel opens the command menu and the cursor moves down item rows. As the
        // rows use it, 0 is track, 1 station, 2 the train list, 3 land and 4 functions.
        cancel();
        down(item);
    }
    void trainList() {
        commandMenu(2);
        select();
    }
    void trainWindow() {
        // Puts the cursor on the train's cell at (24, 24) and selects it, which opens that train's
        // window.
        cursorAt(24, 24);
        select();
    }
    void junctionEditor() {
        // Puts the cursor on the junction cell at (30, 30) and selects it, which opens the
        // junction editor.
        cursorAt(30, 30);
        select();
    }
    void stationEditor() {
        // Puts the cursor on the station cell at (20, 20) and selects it, which opens the station
        // editor.
        cursorAt(20, 20);
        select();
    }
    // The train list's empty slot 3 chosen: the purchase window asks.
    void buyTrain() {
        trainList();
        // Two rows down from the top of the list reaches the third slot, the empty one after slots
        // 1 and 2 from newGame().
        down(2);
        select();
    }
    // A track plan of a few cells from the cursor.
    void trackPlan() {
        // Menu item 0, then three selects, then three cells to the right. The "laying track, its
        // first end" row stops after two selects, so the third one fixes that end at the cursor.
        commandMenu(0);
        select();
        select();
        select();
        right(3);
    }
    // The end of the ten years with a new best score: the game-over panel asks about sending it.
    void gameOver(bool newRecord) {
        // newRecord picks 0 or a twelve-digit figure for LA_SENT before drawRank() fills the
        // panel. The state is then set directly, so the next frame draws the game-over screen.
        g.m_world.m_la[LA_SENT] = newRecord ? 0 : 999999999999;
        g.drawRank();
        g.m_iState = SCREEN_GAME_OVER;
    }
    void rankResult(const char* text) {
        // The result text is put as row 0 of the result window's main part, converted to Shift-JIS
        // by sjis(), before the command window starts.
        g.m_tuw.setString(g.m_iWndRankResultMain, 0, J_String(sjis(text).c_str()));
        g.m_tuw.startCmd(g.m_iWndRankResultCmd);
        g.m_iState = SCREEN_RANK_RESULT;
    }
    // An online screen of the title: the More menu, logged out or logged in.
    void otherMenu(bool loggedIn) {
        // The login flag is set before the menu opens, so the menu is drawn for the chosen case.
        g.m_bLogin = loggedIn ? 1 : 0;
        // The More item is two rows down on the title menu; select opens it.
        press(keycode::kDown, 2);
        select();
    }
    void loginForm() {
        otherMenu(false);
        // With the logged-out menu open, select opens the form.
        select();
        const std::string id(15, 'W'), pass(15, 'p');
        // Fills both fields to fifteen characters straight in the world, not by typing; the form
        // shows them on the next frame.
        for (int i = 0; i < 15; i++) {
            g.m_world.LoginID[i] = static_cast<int8_t>(id[i]);
            g.m_world.LoginPass[i] = static_cast<int8_t>(pass[i]);
        }
    }
};

// One test case: name labels the case and its failure messages, and rowName() turns it into the
// test's name by replacing each character that isn't a letter or digit with '_'.
struct ScreenRow {
    const char* name;
    // Called once on the driver after boot and a 24 ms tick; whatever it leaves open is what gets
    // drawn at each size.
    void (*open)(ScreenDriver&);
};

// Every screen, opened from the title a fresh game object shows after its boot (and a tick that
// lines the frames up with the 16 ms quanta).
// Fourteen closed months from the first April, with figures as wide as their columns take and
// the funds in and out of debt.
inline std::vector<World::MonthMoney> fourteenMonths() {
    // Each month carries an index counted as year times 12 plus month: 1970 * 12 + 3 is the first
    // April, 23643, and the fourteen months run from there.
    std::vector<World::MonthMoney> months;
    for (int m = 0; m < 14; m++) {
        // Even months end with 98765432 in funds and odd months with -12345678, so the history
        // holds months both in and out of debt.
        months.push_back({1970 * 12 + 3 + m,
                          {98765432, -2345678, -12345678, 3456789, -45678},
                          m % 2 == 0 ? 98765432 : -12345678});
    }
    return months;
}

// Each row's lambda starts from the title a fresh object shows after boot; the order of the rows
// only sets the order of the tests.
inline const ScreenRow kScreens[] = {
    {"title", [](ScreenDriver&) {}},
    {"title saying no game is saved",
     [](ScreenDriver& d) {
         // The title's second item with nothing saved brings up the title's no-save message.
         d.down();
         d.select();
     }},
    {"online menu", [](ScreenDriver& d) { d.otherMenu(false); }},
    {"online menu logged in", [](ScreenDriver& d) { d.otherMenu(true); }},
    {"login form", [](ScreenDriver& d) { d.loginForm(); }},
    {"logging in",
     [](ScreenDriver& d) {
         d.loginForm();
         // The message is shown and the state set by hand, since the login itself isn't run.
         d.message(Text::MsgLoggingIn, -1);
         d.g.m_iState = SCREEN_LOGGING_IN;
     }},
    {"login refused",
     [](ScreenDriver& d) {
         d.loginForm();
         d.message(Text::MsgLoginRefused, -1);
     }},
    {"logged in",
     [](ScreenDriver& d) {
         d.loginForm();
         d.message(Text::MsgLoggedIn, -1);
     }},
    {"online menu with a page that would not open",
     [](ScreenDriver& d) {
         d.otherMenu(false);
         d.message(Text::MsgPageFailed, 100);
     }},
    {"login without an answer",
     [](ScreenDriver& d) {
         d.loginForm();
         d.message(Text::CommFailed, -1);
     }},
    {"game sent",
     [](ScreenDriver& d) {
         d.otherMenu(true);
         d.message(Text::MsgSent, -1);
     }},
    {"asking before the upload",
     [](ScreenDriver& d) {
         d.otherMenu(true);
         d.select();
     }},
    {"asking before the download replaces a game",
     [](ScreenDriver& d) {
         d.otherMenu(true);
         // Asks the download question directly, with the question's own kind and text.
         d.g.askTransfer(MainCanvas::ASK_DOWNLOAD, Text::AskDownload);
     }},
    {"sending the game",
     [](ScreenDriver& d) {
         d.otherMenu(true);
         d.message(Text::MsgSending, -1);
         // The state is set directly, as no transfer is started.
         d.g.m_iState = SCREEN_SENDING_DATA;
     }},
    {"sending failed",
     [](ScreenDriver& d) {
         d.otherMenu(true);
         d.message(Text::MsgSendFailed, -1);
     }},
    {"receiving failed",
     [](ScreenDriver& d) {
         d.otherMenu(true);
         d.message(Text::MsgReceiveFailed, -1);
     }},
    {"nothing saved to send",
     [](ScreenDriver& d) {
         d.otherMenu(true);
         d.message(Text::MsgSaveUnreadable, -1);
     }},
    {"map", [](ScreenDriver& d) { d.newGame(); }},
    {"map with funds",
     [](ScreenDriver& d) {
         d.newGame();
         d.funds();
     }},
    {"command menu",
     [](ScreenDriver& d) {
         d.newGame();
         d.commandMenu(0);
     }},
    {"track menu",
     [](ScreenDriver& d) {
         d.newGame();
         d.commandMenu(0);
         d.select();
     }},
    {"station menu",
     [](ScreenDriver& d) {
         d.newGame();
         d.commandMenu(1);
         d.select();
     }},
    {"placing a station: its reach",
     [](ScreenDriver& d) {
         d.newGame();
         d.commandMenu(1);
         d.select();
         d.select();
     }},
    {"placing a station: its reach under the money panel",
     [](ScreenDriver& d) {
         d.newGame();
         d.press(keycode::kMoney);
         d.commandMenu(1);
         d.select();
         d.select();
     }},
    {"a station's cost question with its reach",
     [](ScreenDriver& d) {
         d.newGame();
         d.commandMenu(1);
         d.select();
         d.select();
         d.select();
     }},
    {"the pointer on a station: its reach",
     [](ScreenDriver& d) {
         d.newGame();
         // Where the pointer rests, not its pixel: the screen is drawn again at other sizes,
         // where that pixel may lie on the date bar.
         d.g.m_bHover = 1;
         // Row 20 times 64 plus column 20 is 1300, the station built at (20, 20) by newGame().
         d.g.m_iHoverCell = 20 * 64 + 20;
     }},
    {"a station built that reaches nothing",
     [](ScreenDriver& d) {
         d.newGame();
         d.message(Text::MsgReachNothing, 1000);
     }},
    {"land menu",
     [](ScreenDriver& d) {
         d.newGame();
         d.commandMenu(3);
         d.select();
     }},
    {"functions menu",
     [](ScreenDriver& d) {
         d.newGame();
         d.commandMenu(4);
         d.select();
     }},
    {"train list",
     [](ScreenDriver& d) {
         d.newGame();
         d.trainList();
     }},
    {"off-map train's menu",
     [](ScreenDriver& d) {
         d.newGame();
         d.trainList();
         d.down();
         d.select();
     }},
    {"buying a train",
     [](ScreenDriver& d) {
         d.newGame();
         d.buyTrain();
     }},
    {"buying a train on the model row",
     [](ScreenDriver& d) {
         d.newGame();
         d.buyTrain();
         d.press(keycode::kUp, 2);
     }},
    {"buying the fastest train, its red being changed",
     [](ScreenDriver& d) {
         d.newGame();
         d.buyTrain();
         // m_iBuyTrain is set to the last model, then one up and one right, which the row's name
         // calls changing its red.
         d.g.m_iBuyTrain = World::MODELS - 1;
         d.press(keycode::kUp);
         d.right();
     }},
    {"buying a train without the money",
     [](ScreenDriver& d) {
         d.newGame();
         // The funds are emptied before the list opens, so the final select meets a price that 0
         // can't pay.
         d.g.m_world.setFund(0);
         d.buyTrain();
         d.select();
     }},
    {"track plan",
     [](ScreenDriver& d) {
         d.newGame();
         d.trackPlan();
     }},
    {"cost question",
     [](ScreenDriver& d) {
         d.newGame();
         d.trackPlan();
         d.select();
     }},
    {"largest cost question",
     [](ScreenDriver& d) {
         d.newGame();
         d.trackPlan();
         d.select();
         // Replaces the cost question's text with the same question formatted for 99,999,999,999,
         // so the widest figure is drawn.
         d.message(Text::AskCost, -1, {J_String("99,999,999,999")});
     }},
    {"train window",
     [](ScreenDriver& d) {
         d.newGame();
         d.trainWindow();
     }},
    {"following a train",
     [](ScreenDriver& d) {
         d.newGame();
         d.trainWindow();
         d.select();
     }},
    {"turning a train",
     [](ScreenDriver& d) {
         d.newGame();
         d.trainWindow();
         d.down();
         d.select();
     }},
    {"money panel",
     [](ScreenDriver& d) {
         d.newGame();
         d.press(keycode::kMoney);
     }},
    {"money panel with funds",
     [](ScreenDriver& d) {
         d.newGame();
         d.funds();
         d.press(keycode::kMoney);
         // The books are written after the panel opens; the frame drawn later reads them.
         d.g.m_world.m_laBookNow = {1234567, -2345678, -12345678, 345678, -45678};
         d.g.m_world.m_laBookLast = {-9876543, 98765432, 0, -1, 1};
     }},
    {"legend",
     [](ScreenDriver& d) {
         d.newGame();
         d.press(keycode::kLegend);
     }},
    {"legend with funds and the money panel",
     [](ScreenDriver& d) {
         d.newGame();
         d.funds();
         d.press(keycode::kMoney);
         d.press(keycode::kLegend);
     }},
    {"legend while laying track, with a plan's cost",
     [](ScreenDriver& d) {
         d.newGame();
         d.press(keycode::kLegend);
         d.trackPlan();
     }},
    {"month history, its first page, before a month has closed",
     [](ScreenDriver& d) {
         d.newGame();
         d.press(keycode::kMoney, 2);
     }},
    {"month history, its first page, with the fund window and fourteen months",
     [](ScreenDriver& d) {
         d.newGame();
         d.funds();
         d.g.m_world.m_vMonths = fourteenMonths();
         d.press(keycode::kMoney, 2);
     }},
    {"month history, its second page, with the fund window and fourteen months",
     [](ScreenDriver& d) {
         d.newGame();
         d.funds();
         d.g.m_world.m_vMonths = fourteenMonths();
         d.press(keycode::kMoney, 3);
     }},
    {"month history, its third page, with the fund window and fourteen months",
     [](ScreenDriver& d) {
         d.newGame();
         d.funds();
         d.g.m_world.m_vMonths = fourteenMonths();
         d.press(keycode::kMoney, 4);
     }},
    {"month history's chart, with the fund window and fourteen months",
     [](ScreenDriver& d) {
         d.newGame();
         d.funds();
         d.g.m_world.m_vMonths = fourteenMonths();
         d.press(keycode::kMoney, 5);
     }},
    {"the trains' money, with the fund window and figures as wide as their columns",
     [](ScreenDriver& d) {
         d.newGame();
         d.funds();
         // The second figure is a multiple of RUNNING_UNIT, so what is shown for it comes out as
         // 1234567 and 98765432.
         d.g.m_world.m_aTrainNow[0] = {98765432, 1234567 * World::RUNNING_UNIT};
         d.g.m_world.m_aTrainLast[1] = {0, 98765432 * World::RUNNING_UNIT};
         d.press(keycode::kMoney, 6);
     }},
    {"map information of the train on its track, beside the cursor",
     [](ScreenDriver& d) {
         d.newGame();
         d.g.m_world.m_aTrainNow[0] = {98765432, 1234567 * World::RUNNING_UNIT};
         d.g.m_world.m_aTrainLast[0] = {12345678, 98765432 * World::RUNNING_UNIT};
         d.cursorAt(24, 24);
         d.press(keycode::kInfo);
     }},
    {"map information of a station, with funds",
     [](ScreenDriver& d) {
         d.newGame();
         d.funds();
         d.g.m_world.StationPTM[1] = 99999;
         d.g.m_world.StationPLM[1] = 123456;
         d.cursorAt(20, 20);
         d.press(keycode::kInfo);
     }},
    {"map information of a junction under the resting pointer",
     [](ScreenDriver& d) {
         d.newGame();
         d.g.paint(d.g.m_g);
         const int B = d.g.m_iBlockSize;
         // With the scroll at 7 from newGame(), column 30 is 23 cells across. The y is counted up
         // from the bottom edge, and B / 2 puts the pointer in the middle of the cell.
         d.g.m_pointer.move((30 - d.g.m_world.m_swa[SW_SCROLL_X]) * B + B / 2,
                            d.g.getHeight() - (30 - d.g.m_world.m_swa[SW_SCROLL_Y]) * B - B / 2);
         // 32 frames of 16 ms, the same rest restOn() gives a toolbar button.
         for (int f = 0; f < 32; f++)
             d.tick(16);
     }},
    {"map information in 3D",
     [](ScreenDriver& d) {
         d.newGame();
         d.press(keycode::kView);
         d.press(keycode::kInfo);
     }},
    {"first steps over a new game, with funds, the legend and the money panel asked for",
     [](ScreenDriver& d) {
         d.newGame();
         d.funds();
         d.press(keycode::kLegend);
         d.press(keycode::kMoney);
         // The guide opens after the legend and the money panel were asked for, so all of them are
         // on screen together.
         d.g.openGuide(false);
     }},
    {"laying track, its first end",
     [](ScreenDriver& d) {
         d.newGame();
         d.commandMenu(0);
         d.select();
         d.select();
     }},
    {"buying land, its second corner, with the money panel",
     [](ScreenDriver& d) {
         d.newGame();
         d.press(keycode::kMoney);
         d.commandMenu(3);
         d.select();
         d.select();
         d.select();
         d.right(2);
     }},
    {"placing a train, its direction",
     [](ScreenDriver& d) {
         d.newGame();
         d.trainList();
         d.down();
         d.select();
         d.select();
         // After the slot is chosen and placing starts, the cursor goes to row 22 of the track
         // column, and the select there moves placing on to the direction.
         d.cursorAt(22, 24);
         d.select();
     }},
    {"junction editor",
     [](ScreenDriver& d) {
         d.newGame();
         d.junctionEditor();
     }},
    {"station editor",
     [](ScreenDriver& d) {
         d.newGame();
         d.stationEditor();
     }},
    {"junction editor with funds",
     [](ScreenDriver& d) {
         d.newGame();
         d.funds();
         d.junctionEditor();
     }},
    {"station editor with funds and a range",
     [](ScreenDriver& d) {
         d.newGame();
         d.funds();
         d.stationEditor();
         d.select();
         d.right(5);
     }},
    {"paused",
     [](ScreenDriver& d) {
         d.newGame();
         d.pause();
     }},
    {"paused with funds",
     [](ScreenDriver& d) {
         d.newGame();
         d.funds();
         d.pause();
     }},
    {"paused while following a train, back at its window",
     [](ScreenDriver& d) {
         d.newGame();
         d.trainWindow();
         // The select in the train window starts following; pause and a second select then bring
         // back the window, as the row's name says.
         d.select();
         d.pause();
         d.select();
     }},
    {"collision while following a train, back at its window",
     [](ScreenDriver& d) {
         d.newGame();
         d.trainWindow();
         d.select();
         // The collision message takes two text arguments, both given here as "63".
         d.message(Text::MsgCollision, 1000, {J_String("63"), J_String("63")});
         d.select();
     }},
    {"speed while following a train",
     [](ScreenDriver& d) {
         d.newGame();
         d.trainWindow();
         d.select();
         d.press(keycode::kFaster);
     }},
    {"collision",
     [](ScreenDriver& d) {
         d.newGame();
         d.funds();
         d.message(Text::MsgCollision, 1000, {J_String("63"), J_String("63")});
     }},
    {"game speed",
     [](ScreenDriver& d) {
         d.newGame();
         d.g.m_world.m_sba[SB_SPEED] = 25;
         // The text shows the speed just written to SB_SPEED, with speedText() for its second
         // argument.
         d.message(Text::MsgSpeed, 100, {J_String("25"), d.g.speedText()});
     }},
    {"no 3D view",
     [](ScreenDriver& d) {
         d.newGame();
         d.message(Text::MsgNo3D, 100);
     }},
    {"tooltip on the toolbar",
     [](ScreenDriver& d) {
         d.newGame();
         d.restOn(ToolShows::Pause);
     }},
    {"tooltip on the toolbar's last button, with funds",
     [](ScreenDriver& d) {
         d.newGame();
         d.funds();
         d.restOn(ToolShows::Quit);
     }},
    {"tooltip on the game speed, with the money panel",
     [](ScreenDriver& d) {
         d.newGame();
         d.press(keycode::kMoney);
         d.restOn(ToolShows::Speed);
     }},
    {"quit question",
     [](ScreenDriver& d) {
         d.newGame();
         d.g.askQuit();
     }},
    {"quit question with funds",
     [](ScreenDriver& d) {
         d.newGame();
         d.funds();
         d.g.askQuit();
     }},
    {"game saved",
     [](ScreenDriver& d) {
         d.newGame();
         d.message(Text::MsgSaved, 100);
     }},
    {"game over with a new record",
     [](ScreenDriver& d) {
         d.newGame();
         d.gameOver(true);
     }},
    {"game over",
     [](ScreenDriver& d) {
         d.newGame();
         d.gameOver(false);
     }},
    {"score entry",
     [](ScreenDriver& d) {
         d.newGame();
         d.gameOver(true);
         d.select();
     }},
    {"score entry with the longest comment",
     [](ScreenDriver& d) {
         d.newGame();
         d.gameOver(true);
         d.select();
         // 254 bytes, wide and narrow characters mixed, as the entry box takes at most.
         std::string comment;
         while (comment.size() + 3 <= 254)
             comment += sjis("長いW");
         // Row 1 of the entry window's main part takes the comment, as a J_String built from the
         // Shift-JIS bytes.
         d.g.m_tuw.setString(d.g.m_iWndEntryMain, 1, J_String(comment.c_str()));
     }},
    {"sending the score",
     [](ScreenDriver& d) {
         d.newGame();
         d.gameOver(true);
         // Row 5 of the rank window shows the sending text while the state is set straight to
         // sending.
         d.g.m_tuw.setString(d.g.m_iWndRank, 5, J_String(sjis("送信中……").c_str()));
         d.g.m_iState = SCREEN_SENDING_SCORE;
     }},
    {"ranking result",
     [](ScreenDriver& d) {
         d.newGame();
         d.rankResult("123456 人中 123456 位");
     }},
    {"ranking result with a failed save",
     [](ScreenDriver& d) {
         d.newGame();
         d.rankResult("123456 人中 123456 位");
         d.message(Text::MsgSaveFailed, 100);
     }},
    {"ranking without a place",
     [](ScreenDriver& d) {
         d.newGame();
         d.rankResult("ランキングに登録しました");
     }},
    {"ranking failed",
     [](ScreenDriver& d) {
         d.newGame();
         d.rankResult("通信に失敗しました");
     }},
};
