// The commands of the game screen played with the keys: laying and removing track, building
// and removing stations, trading land, buying, placing, turning and removing trains, the
// train list, the fund window and the clock hold of every window.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "in_game.h"

namespace {

class Commands : public InGame {
protected:
    // Moves the command cursor of a window onto its item.
    void moveTo(int window, int item) {
        for (int i = 0; i < 6 && g->m_tuw.cmdPos(window) != item; i++)
            down();
        ASSERT_EQ(g->m_tuw.cmdPos(window), item);
    }
    // From the free map cursor: the command menu with its cursor on the item.
    void menu(int item) {
        cancel();
        moveTo(g->m_iWndCmd, item);
    }
    // The command menu, its command `item`, then the entry `sub` of that sub-menu.
    void startCommand(int item, int sub) {
        menu(item);
        select();
        const int subs[] = {g->m_iWndCRail, g->m_iWndCStation, -1, g->m_iWndCTochi, g->m_iWndCFunc};
        moveTo(subs[item], sub);
        select();
    }
    bool fundShown() const { return g->fundShown(); }
    // The player's own choice of the fund window, which the save keeps.
    bool fundChosen() const { return (g->m_world.m_sba[SB_FUND] & 1) != 0; }
    // Puts an owned train of model 0 in slot n on cell (y, x) heading v.
    void train(int n, int y, int x, int v) {
        g->m_world.TrainY[n] = static_cast<int8_t>(y);
        g->m_world.TrainX[n] = static_cast<int8_t>(x);
        g->m_world.TrainV[n] = static_cast<int8_t>(v);
        g->m_world.TrainTyp[n] = 0;
        g->m_world.TrainC[n] = 0;
        g->m_world.TrainSP[n] = 0;
    }
};

TEST_F(Commands, LayATrackRunByKeysAndGoOnFromItsEnd) {
    cancel();
    EXPECT_EQ(g->m_bCmd, 1);
    EXPECT_EQ(g->m_iCursor, 0);
    EXPECT_EQ(clockHold(), 2);
    select();  // "線路"
    EXPECT_EQ(g->m_bCRail, 1);
    EXPECT_TRUE(highlighted(g->m_iWndCRail, 0));
    select();  // "敷設"
    EXPECT_EQ(g->m_iCmdNow, CMD_LAY_TRACK);
    EXPECT_EQ(g->m_iCursor, 1);
    EXPECT_EQ(g->m_bCmd, 0);
    EXPECT_EQ(g->m_bCRail, 0);
    EXPECT_FALSE(highlighted(g->m_iWndCRail, 0));
    select();
    EXPECT_EQ(g->m_iCmdNow, CMD_LAY_TRACK_END);
    EXPECT_EQ(g->m_world.m_iFY, 20);
    EXPECT_EQ(g->m_world.m_iFX, 20);
    EXPECT_EQ(g->m_world.m_iFT, 0);
    right(5);
    select();
    // Six field cells at 36 for the track and 64 for the land each.
    EXPECT_EQ(g->m_iCmdNow, CMD_LAY_TRACK_ASK);
    EXPECT_EQ(g->m_iCursor, 0);
    EXPECT_EQ(message(), sjis("費用:600  決定？"));
    EXPECT_EQ(g->m_iMsgWait, -1);
    EXPECT_TRUE(fundShown());
    const int64_t clock = g->m_world.m_la[LA_CLOCK];
    tick(16);
    EXPECT_EQ(g->m_world.m_la[LA_CLOCK], clock);
    EXPECT_EQ(g->m_iMsgWait, -1);
    select();
    EXPECT_EQ(g->m_iCmdNow, CMD_LAY_TRACK_END);
    EXPECT_EQ(g->m_iCursor, 1);
    EXPECT_EQ(g->m_iMsgWait, 0);
    EXPECT_FALSE(fundShown());
    EXPECT_EQ(funds(), 99400);
    EXPECT_EQ(g->m_world.m_la[LA_ASSETS], 6 * 64);
    EXPECT_EQ(g->m_world.getMapPrm(20, 20) & 0xFF, 0x04);
    for (int x = 21; x <= 24; x++)
        EXPECT_EQ(g->m_world.getMapPrm(20, x) & 0xFF, 0x44) << x;
    EXPECT_EQ(g->m_world.getMapPrm(20, 25) & 0xFF, 0x40);
    // The plan goes on from the new end; a question answered with cancel lays nothing.
    EXPECT_EQ(g->m_world.m_iFX, 25);
    right(3);
    select();
    EXPECT_EQ(g->m_iCmdNow, CMD_LAY_TRACK_ASK);
    cancel();
    EXPECT_EQ(g->m_iCmdNow, CMD_LAY_TRACK_END);
    EXPECT_EQ(funds(), 99400);
    EXPECT_EQ(g->m_world.getMapTyp(20, 26), 2);
    // Cancel steps back: the anchor goes, then the command, then the menu.
    cancel();
    EXPECT_EQ(g->m_iCmdNow, CMD_LAY_TRACK);
    EXPECT_EQ(g->m_world.m_iFY, -1);
    cancel();
    EXPECT_EQ(g->m_iCmdNow, CMD_NONE);
    EXPECT_EQ(g->m_bCmd, 1);
    EXPECT_EQ(g->m_iCursor, 0);
    cancel();
    EXPECT_EQ(g->m_bCmd, 0);
    EXPECT_EQ(g->m_iCursor, 1);
    EXPECT_EQ(clockHold(), 0);
    tick(16);
    EXPECT_GT(g->m_world.m_la[LA_CLOCK], clock);
}

// Track must cost strictly less than funds and assets together; short of that select does
// nothing and says nothing.
TEST_F(Commands, TrackNeedsMoreThanItsCost) {
    struct Case {
        int64_t money, assets;
        bool asked;
    };
    const Case cases[] = {{600, 0, false}, {300, 300, false}, {601, 0, true}, {1, 600, true}};
    for (const Case& c : cases) {
        g->m_world.m_la[LA_FUNDS] = c.money;
        g->m_world.m_la[LA_ASSETS] = c.assets;
        startCommand(0, 0);
        select();
        right(5);
        select();
        EXPECT_EQ(g->m_iCmdNow, c.asked ? 102 : 101) << c.money;
        if (c.asked) {
            EXPECT_EQ(g->m_iMsgWait, -1) << c.money;
        } else {
            // The world's refusal says why nothing is asked.
            EXPECT_EQ(message(), sjis("資金不足です")) << c.money;
            EXPECT_GT(g->m_iMsgWait, 900) << c.money;
        }
        if (c.asked) cancel();
        cancel();
        cancel();
        cancel();
        cursorAt(20, 20);
        ASSERT_EQ(g->m_bCmd, 0);
        ASSERT_EQ(clockHold(), 0);
    }
}

TEST_F(Commands, StationsCostTheirPriceAndTheLandNotYetOwned) {
    struct Case {
        const char* name;
        int kind;
        int64_t money;
        const char* question;  // nullptr: nothing asked
        bool shortage;
        int64_t after;
    };
    const Case cases[] = {
        {"own land, exactly affordable", 0, 20000, "費用:20,000  決定？", false, 0},
        {"forest", 3, 30000, "費用:20,064  決定？", false, 30000 - 20064},
        {"field one short", 2, 20063, nullptr, true, 20063},
        {"track", 4, 30000, nullptr, false, 30000},
    };
    for (const Case& c : cases) {
        g->m_world.StationY.fill(-1);
        g->m_world.setMapTyp(20, 20, c.kind, c.kind == 4 ? 0x44 : 0);
        g->m_world.m_la[LA_FUNDS] = c.money;
        g->m_world.m_la[LA_ASSETS] = 0;
        startCommand(1, 0);
        ASSERT_EQ(g->m_iCmdNow, CMD_BUILD_STATION) << c.name;
        select();
        if (c.question) {
            EXPECT_EQ(g->m_iCmdNow, CMD_BUILD_STATION_ASK) << c.name;
            EXPECT_EQ(message(), sjis(c.question)) << c.name;
            select();
            EXPECT_EQ(g->m_world.getMapTyp(20, 20), 5) << c.name;
            EXPECT_EQ(g->m_world.StationY[0], 20) << c.name;
        } else {
            EXPECT_EQ(g->m_world.getMapTyp(20, 20), c.kind) << c.name;
            EXPECT_EQ(g->m_world.StationY[0], -1) << c.name;
        }
        if (c.shortage) {
            EXPECT_EQ(message(), sjis("資金不足です")) << c.name;
            EXPECT_GT(g->m_iMsgWait, 900) << c.name;
        }
        EXPECT_EQ(g->m_iCmdNow, CMD_BUILD_STATION) << c.name;
        EXPECT_EQ(g->m_iCursor, 1) << c.name;
        EXPECT_EQ(funds(), c.after) << c.name;
        cancel();
        cancel();
        ASSERT_EQ(clockHold(), 0) << c.name;
    }
}

// While a station is placed its reach is counted on screen, and a new station that reaches no
// offices or no homes says so at once; one that reaches both says nothing.
TEST_F(Commands, PlacingAStationCountsItsReachAndWarnsWhenOneKindIsMissing) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> homes, offices;
        const char* counts;
        const char* warning;  // nullptr: no message
    };
    const Case cases[] = {
        {"nothing near",
         {{20, 36}},
         {{36, 20}},
         "この駅の範囲 住宅0軒 会社0軒",
         "この駅の範囲には住宅も会社もありません。ここでは誰ひとり乗り降りしません。"},
        {"homes only",
         {{20, 21}, {20, 35}},
         {},
         "この駅の範囲 住宅2軒 会社0軒",
         "この駅の範囲には会社がありません。住宅から来た乗客はここでは降りません。"},
        {"offices only",
         {},
         {{5, 20}},
         "この駅の範囲 住宅0軒 会社1軒",
         "この駅の範囲には住宅がありません。会社から来た乗客はここでは降りません。"},
        {"both", {{19, 20}}, {{27, 28}, {28, 28}}, "この駅の範囲 住宅1軒 会社1軒", nullptr},
    };
    for (const Case& c : cases) {
        // Each case on a fresh game.
        TearDown();
        SetUp();
        for (const auto& [y, x] : c.homes)
            g->m_world.setMapTyp(y, x, CELL_HOME, 0);
        for (const auto& [y, x] : c.offices)
            g->m_world.setMapTyp(y, x, CELL_OFFICE, 0);
        startCommand(1, 0);
        paint();
        bool shown = false;
        for (int k = 0; k < g->m_tuw.m_iDrawn; k++)
            shown = shown || g->m_tuw.m_aDrawn[k].n == g->m_iWndReach;
        EXPECT_TRUE(shown) << c.name;
        EXPECT_EQ(text(g->m_iWndReach, 0), sjis(c.counts)) << c.name;
        select();
        select();
        ASSERT_EQ(g->m_world.getMapTyp(20, 20), CELL_STATION) << c.name;
        if (c.warning) {
            EXPECT_EQ(message(), sjis(c.warning)) << c.name;
            EXPECT_GT(g->m_iMsgWait, 0) << c.name;
        } else {
            EXPECT_EQ(g->m_iMsgWait, 0) << c.name;
        }
    }
}

// The pointer on a station shows what that station reaches; on any other cell, nothing.
TEST_F(Commands, ThePointerOnAStationShowsItsReach) {
    g->m_world.setMapTyp(21, 21, CELL_STATION, 0);
    g->m_world.StationY[0] = 21;
    g->m_world.StationX[0] = 21;
    g->m_world.setMapTyp(21, 22, CELL_OFFICE, 0);
    struct Case {
        int y, x;
        bool shown;
    } cases[] = {{21, 21, true}, {21, 22, false}};
    for (const Case& c : cases) {
        paint();
        const int B = g->m_iBlockSize;
        g->m_pointer.move((c.x - g->m_world.m_swa[SW_SCROLL_X]) * B + B / 2,
                          g->getHeight() - (c.y - g->m_world.m_swa[SW_SCROLL_Y]) * B - B / 2);
        tick(16);
        paint();
        bool shown = false;
        for (int k = 0; k < g->m_tuw.m_iDrawn; k++)
            shown = shown || g->m_tuw.m_aDrawn[k].n == g->m_iWndReach;
        EXPECT_EQ(shown, c.shown) << c.y << "," << c.x;
        if (c.shown) {
            EXPECT_EQ(text(g->m_iWndReach, 0), sjis("この駅の範囲 住宅0軒 会社1軒"));
        }
    }
}

// A full station table is said at once, before any cost is asked.
TEST_F(Commands, AFullStationTableAsksAndChargesNothing) {
    g->m_world.StationY.fill(0);
    startCommand(1, 0);
    select();
    EXPECT_EQ(message(), sjis("駅数の上限です"));
    EXPECT_GT(g->m_iMsgWait, 900);
    EXPECT_EQ(g->m_world.getMapTyp(20, 20), 2);
    EXPECT_EQ(funds(), 100000);
    EXPECT_EQ(g->m_iCmdNow, CMD_BUILD_STATION);
    // The next cursor key clears the message.
    right();
    EXPECT_EQ(g->m_iMsgWait, 0);
}

TEST_F(Commands, RemovingTrackAndStationsAsksAndPays) {
    track(20, 18, 2, 5, 0x44);
    g->m_world.setMapTyp(10, 10, CELL_STATION, 3);
    g->m_world.StationY[3] = 10;
    g->m_world.StationX[3] = 10;
    g->m_world.m_la[LA_FUNDS] = 50;  // removal has no test of the funds

    startCommand(0, 1);
    ASSERT_EQ(g->m_iCmdNow, CMD_REMOVE_TRACK);
    up();
    select();  // off the track: nothing asked, and the world says why
    EXPECT_EQ(g->m_iCmdNow, CMD_REMOVE_TRACK);
    EXPECT_EQ(message(), sjis("線路がありません"));
    down();
    select();
    EXPECT_EQ(g->m_iCmdNow, CMD_REMOVE_TRACK_ASK);
    EXPECT_EQ(message(), sjis("費用:100  決定？"));
    select();
    EXPECT_EQ(g->m_iCmdNow, CMD_REMOVE_TRACK);
    EXPECT_EQ(g->m_world.getMapTyp(20, 20), 0);
    EXPECT_EQ(g->m_world.getMapPrm(20, 19) & 0xFF, 0x40);
    EXPECT_EQ(g->m_world.getMapPrm(20, 21) & 0xFF, 0x04);
    EXPECT_EQ(funds(), -50);
    cancel();  // back to the menu, which keeps "線路" under its cursor

    cursorAt(10, 10);
    down();
    select();
    down();
    select();  // " 駅 ", "撤去"
    ASSERT_EQ(g->m_iCmdNow, CMD_REMOVE_STATION);
    select();
    EXPECT_EQ(g->m_iCmdNow, CMD_REMOVE_STATION_ASK);
    EXPECT_EQ(message(), sjis("費用:1,000  決定？"));
    select();
    EXPECT_EQ(g->m_world.getMapTyp(10, 10), 0);
    EXPECT_EQ(g->m_world.StationY[3], -1);
    EXPECT_EQ(funds(), -1050);
    select();  // no station left here
    EXPECT_EQ(g->m_iCmdNow, CMD_REMOVE_STATION);
    EXPECT_EQ(message(), sjis("駅がそこにありません"));
}

TEST_F(Commands, BuyAndSellARegionOfLand) {
    startCommand(3, 0);
    ASSERT_EQ(g->m_iCmdNow, CMD_BUY_LAND);
    select();
    EXPECT_EQ(g->m_iCmdNow, CMD_BUY_LAND_END);
    EXPECT_EQ(g->m_world.m_iFT, 1);
    right();
    up();
    select();
    EXPECT_EQ(g->m_iCmdNow, CMD_BUY_LAND_ASK);
    EXPECT_EQ(message(), sjis("費用:256  決定？"));
    EXPECT_EQ(g->m_iCursor, 1);  // the region stays on screen
    cancel();
    EXPECT_EQ(g->m_iCmdNow, CMD_BUY_LAND_END);
    EXPECT_EQ(funds(), 100000);
    select();
    select();
    EXPECT_EQ(g->m_iCmdNow, CMD_BUY_LAND);
    EXPECT_EQ(g->m_world.m_iFY, -1);
    EXPECT_EQ(funds(), 100000 - 256);
    EXPECT_EQ(g->m_world.m_la[LA_ASSETS], 256);
    for (int y = 20; y <= 21; y++)
        for (int x = 20; x <= 21; x++)
            EXPECT_EQ(g->m_world.getMapTyp(y, x), 0);

    cancel();
    select();  // "土地" is still under the menu cursor
    down();
    select();  // "売却"
    ASSERT_EQ(g->m_iCmdNow, CMD_SELL_LAND);
    select();
    left();
    down();
    select();
    EXPECT_EQ(g->m_iCmdNow, CMD_SELL_LAND_ASK);
    EXPECT_EQ(message(), sjis("売値:243  決定？"));  // 95% of 256
    select();
    EXPECT_EQ(g->m_iCmdNow, CMD_SELL_LAND);
    EXPECT_EQ(funds(), 100000 - 256 + 243);
    EXPECT_EQ(g->m_world.m_la[LA_ASSETS], 0);
    EXPECT_EQ(g->m_world.getMapTyp(20, 20), 1);
}

TEST_F(Commands, CancelOnTheSecondCornerScrollsBackToTheFirst) {
    startCommand(3, 0);
    select();
    const int scrollY = g->m_world.m_swa[SW_SCROLL_Y], scrollX = g->m_world.m_swa[SW_SCROLL_X];
    left(12);  // far enough to scroll the map
    ASSERT_NE(g->m_world.m_swa[SW_SCROLL_X], scrollX);
    cancel();
    EXPECT_EQ(g->m_iCmdNow, CMD_BUY_LAND);
    EXPECT_EQ(g->m_world.m_iFY, -1);
    EXPECT_EQ(g->m_world.m_swa[SW_SCROLL_Y], scrollY);
    EXPECT_EQ(g->m_world.m_swa[SW_SCROLL_X], scrollX);
    EXPECT_EQ(cursorY(), 20);
    EXPECT_EQ(cursorX(), 20);
}

TEST_F(Commands, LandBeyondTheFundsIsRefused) {
    g->m_world.m_la[LA_FUNDS] = 255;
    startCommand(3, 0);
    select();
    right();
    up();
    select();
    EXPECT_EQ(g->m_iCmdNow, CMD_BUY_LAND_END);
    EXPECT_EQ(message(), sjis("資金不足です"));
    EXPECT_GT(g->m_iMsgWait, 900);
    EXPECT_EQ(g->m_world.getMapTyp(20, 20), 2);
}

TEST_F(Commands, BuyAModelAndPlaceItOnTheTrack) {
    track(20, 15, 2, 10, 0x44);
    menu(2);
    select();  // "車両"
    EXPECT_EQ(g->m_bTrain, 1);
    EXPECT_EQ(g->m_bCmd, 0);
    EXPECT_TRUE(highlighted(g->m_iWndTrainList, 0));
    EXPECT_EQ(text(g->m_iWndTrainList, 0), "01  -----");
    select();
    EXPECT_EQ(g->m_iCmdNow, CMD_BUY_TRAIN);
    EXPECT_EQ(g->m_bBuyTrain, 1);
    EXPECT_EQ(g->m_bYesNo, 1);
    EXPECT_TRUE(highlighted(g->m_iWndYesNo, 0));
    EXPECT_TRUE(fundShown());
    paint();
    EXPECT_EQ(text(g->m_iWndBuyTrain, 12), "20,000");
    up(2);  // the model row
    right(2);
    down(2);
    EXPECT_EQ(g->m_iBuyTrain, 2);
    EXPECT_EQ(g->m_iYesNoY, 0);
    paint();
    EXPECT_EQ(text(g->m_iWndBuyTrain, 12), "40,000");
    select();
    EXPECT_EQ(g->m_iCmdNow, CMD_NONE);
    EXPECT_EQ(g->m_bBuyTrain, 0);
    EXPECT_FALSE(fundShown());
    EXPECT_EQ(g->m_world.TrainY[0], -1);
    EXPECT_EQ(g->m_world.TrainTyp[0], 2);
    EXPECT_EQ(funds(), 60000);
    EXPECT_EQ(text(g->m_iWndTrainList, 0), "01  " + sjis("未配置"));

    select();  // the train sub-menu
    EXPECT_EQ(g->m_bCTrain, 1);
    EXPECT_TRUE(highlighted(g->m_iWndCTrain, 0));
    select();  // "配置"
    EXPECT_EQ(g->m_iCmdNow, CMD_PLACE_TRAIN);
    EXPECT_EQ(g->m_iCursor, 1);
    EXPECT_EQ(g->m_bTrain, 0);
    EXPECT_EQ(g->m_bCTrain, 0);
    up();
    select();  // off the track: nothing
    EXPECT_EQ(g->m_iCmdNow, CMD_PLACE_TRAIN);
    down();
    select();
    EXPECT_EQ(g->m_iCmdNow, CMD_TURN_TRAIN);
    EXPECT_EQ(g->m_iArrow, 2);  // the first track direction after up
    EXPECT_EQ(g->m_iCursor, 0);
    paint();
    right();
    EXPECT_EQ(g->m_iArrow, 6);
    left();
    EXPECT_EQ(g->m_iArrow, 2);
    up();
    EXPECT_EQ(g->m_iArrow, 6);
    select();
    EXPECT_EQ(g->m_world.TrainY[0], 20);
    EXPECT_EQ(g->m_world.TrainX[0], 20);
    EXPECT_EQ(g->m_world.TrainV[0], 6);
    EXPECT_EQ(funds(), 59500);
    EXPECT_EQ(g->m_iArrow, -1);
    EXPECT_EQ(g->m_iCmdNow, CMD_NONE);
    EXPECT_EQ(g->m_bTrain, 1);
    EXPECT_EQ(text(g->m_iWndTrainList, 0), "01 (20,20)");

    cancel();
    EXPECT_EQ(g->m_bTrain, 0);
    EXPECT_EQ(g->m_bCmd, 1);
    EXPECT_FALSE(highlighted(g->m_iWndTrainList, 0));
    cancel();
    EXPECT_EQ(clockHold(), 0);
    EXPECT_EQ(g->m_iCursor, 1);
}

TEST_F(Commands, PlacingCancelledStepsBackToTheList) {
    track(20, 15, 2, 10, 0x44);
    g->m_world.TrainY[0] = -1;
    menu(2);
    select();
    select();
    select();  // "配置"
    ASSERT_EQ(g->m_iCmdNow, CMD_PLACE_TRAIN);
    select();
    ASSERT_EQ(g->m_iCmdNow, CMD_TURN_TRAIN);
    cancel();  // back to choosing the cell
    EXPECT_EQ(g->m_iCmdNow, CMD_PLACE_TRAIN);
    EXPECT_EQ(g->m_iCursor, 1);
    EXPECT_EQ(g->m_iArrow, -1);
    cancel();  // back to the list
    EXPECT_EQ(g->m_iCmdNow, CMD_NONE);
    EXPECT_EQ(g->m_bTrain, 1);
    EXPECT_EQ(g->m_iCursor, 0);
    EXPECT_EQ(g->m_world.TrainY[0], -1);
    EXPECT_EQ(funds(), 100000);
    // A train standing on the cell keeps another one off it.
    train(1, 20, 20, 2);
    select();
    select();
    select();
    EXPECT_EQ(g->m_iCmdNow, CMD_PLACE_TRAIN);
}

TEST_F(Commands, SellATrainFromTheList) {
    g->m_world.TrainY[1] = -1;
    g->m_world.TrainTyp[1] = 0;
    g->m_world.m_la[LA_ASSETS] = World::getTrainValue(0);
    menu(2);
    select();
    down();
    select();
    ASSERT_EQ(g->m_bCTrain, 1);
    down();
    select();  // "売却"
    EXPECT_EQ(g->m_world.TrainY[1], -2);
    EXPECT_EQ(g->m_bCTrain, 0);
    EXPECT_EQ(g->m_bTrain, 1);
    EXPECT_EQ(funds(), 100000 + World::getTrainRefund(0));
    EXPECT_EQ(text(g->m_iWndTrainList, 1), "02  -----");
    // Select on a train that is on the map does nothing.
    train(2, 5, 5, 0);
    g->putTrainList();
    down();
    select();
    EXPECT_EQ(g->m_bCTrain, 0);
    EXPECT_EQ(g->m_iCmdNow, CMD_NONE);
}

TEST_F(Commands, APurchaseBeyondTheFundsKeepsTheWindowOpen) {
    g->m_world.m_la[LA_FUNDS] = 10000;
    menu(2);
    select();
    select();
    select();
    EXPECT_EQ(message(), sjis("資金不足です"));
    EXPECT_EQ(g->m_iMsgWait, -1);
    EXPECT_EQ(g->m_iCmdNow, CMD_BUY_TRAIN);
    EXPECT_EQ(g->m_bBuyTrain, 1);
    EXPECT_EQ(g->m_bYesNo, 1);
    EXPECT_TRUE(highlighted(g->m_iWndYesNo, 0));
    EXPECT_EQ(g->m_world.TrainY[0], -2);
    right();  // other keys leave the message
    EXPECT_EQ(g->m_iMsgWait, -1);
    EXPECT_EQ(g->m_iYesNoPos, 0);
    cancel();  // dismisses the message only
    EXPECT_EQ(g->m_iMsgWait, 0);
    EXPECT_EQ(g->m_bBuyTrain, 1);
    cancel();
    EXPECT_EQ(g->m_bBuyTrain, 0);
    EXPECT_EQ(g->m_iCmdNow, CMD_NONE);
    EXPECT_FALSE(fundShown());
    EXPECT_FALSE(highlighted(g->m_iWndYesNo, 0));
    EXPECT_EQ(g->m_bTrain, 1);
    EXPECT_EQ(funds(), 10000);
}

TEST_F(Commands, TrainCommandWindowFollowsTurnsAndRemovesTheTrain) {
    track(20, 15, 2, 10, 0x44);
    train(0, 20, 20, 2);
    g->m_iTrainC = 3;  // the list's selection plays no part here
    select();
    EXPECT_EQ(g->m_bTrainCmd, 1);
    EXPECT_EQ(g->m_iTrainNo, 0);
    EXPECT_EQ(g->m_iCursor, 0);
    EXPECT_EQ(clockHold(), 2);
    paint();
    EXPECT_EQ(text(g->m_iWndTrainState, 0), sjis("  0名"));
    EXPECT_EQ(text(g->m_iWndTrainState, 1), "20,20");

    select();  // "ロック"
    EXPECT_EQ(g->m_bTrainLock, 1);
    EXPECT_EQ(g->m_bTrainCmd, 0);
    EXPECT_EQ(clockHold(), 0);
    const int64_t clock = g->m_world.m_la[LA_CLOCK];
    press(keycode::kFaster);  // the function keys work while following
    EXPECT_EQ(g->m_world.m_sba[SB_SPEED], 2);
    EXPECT_GT(g->m_world.m_la[LA_CLOCK], clock);
    g->m_world.TrainX[0] = 22;  // it runs on before the player stops following it
    select();
    EXPECT_EQ(g->m_bTrainLock, 0);
    EXPECT_EQ(g->m_bTrainCmd, 1);
    EXPECT_EQ(clockHold(), 2);
    EXPECT_EQ(cursorY(), 20);
    EXPECT_EQ(cursorX(), 22);
    EXPECT_EQ(g->m_world.m_swa[SW_SCREEN_X] + g->m_world.m_swa[SW_SCROLL_X], 22);

    down();
    select();  // "方向"
    EXPECT_EQ(g->m_iArrow, 2);
    EXPECT_EQ(g->m_bTrainCmd, 0);
    EXPECT_EQ(clockHold(), 2);
    right();
    select();
    EXPECT_EQ(g->m_world.TrainV[0], 6);
    EXPECT_EQ(g->m_world.TrainV[3], 0);
    EXPECT_EQ(g->m_iArrow, -1);
    EXPECT_EQ(g->m_bTrainCmd, 1);

    g->m_world.m_la[LA_FUNDS] = 200;
    down();
    select();  // "撤去"
    EXPECT_EQ(g->m_world.TrainY[0], -1);
    EXPECT_EQ(funds(), -300);
    EXPECT_EQ(clockHold(), 0);
    EXPECT_EQ(g->m_iCursor, 1);
    EXPECT_EQ(g->m_iTrainNo, -1);
    EXPECT_EQ(g->m_bTrainCmd, 0);
}

TEST_F(Commands, SelectOnTheMapOpensWhatTheCellHolds) {
    struct Case {
        const char* name;
        int kind, mask;
        bool train;
        int trainCmd, pointDia, stationDia, hold;
    };
    const Case cases[] = {
        {"a train on plain track", 4, 0x44, true, 1, 0, 0, 2},
        {"a junction", 4, 0x46, false, 0, 1, 0, 2},
        {"a train on a junction", 4, 0x46, true, 1, 0, 0, 2},
        {"a station", 5, 0, false, 0, 0, 1, 2},
        {"a train in a station", 5, 0, true, 1, 0, 1, 4},
        {"a field", 2, 0, false, 0, 0, 0, 0},
        {"a corner of track", 4, 0x41, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        g->m_world.setMapTyp(20, 20, c.kind, c.kind == 5 ? 0 : c.mask);
        g->m_world.StationY[0] = c.kind == 5 ? 20 : -1;
        g->m_world.StationX[0] = 20;
        g->m_world.PointY[0] = c.mask == 0x46 ? 20 : -1;
        g->m_world.PointX[0] = 20;
        g->m_world.TrainY.fill(-2);
        if (c.train) train(0, 20, 20, 2);
        select();
        EXPECT_EQ(g->m_bTrainCmd, c.trainCmd) << c.name;
        EXPECT_EQ(g->m_bPointDia, c.pointDia) << c.name;
        EXPECT_EQ(g->m_bStationDia, c.stationDia) << c.name;
        EXPECT_EQ(clockHold(), c.hold) << c.name;
        paint();
        // The editor is served first; each window gives its hold back when it closes.
        while (g->m_bPointDia || g->m_bStationDia || g->m_bTrainCmd)
            cancel();
        EXPECT_EQ(clockHold(), 0) << c.name;
        EXPECT_EQ(g->m_iCursor, 1) << c.name;
    }
}

// A question shows the fund window while it waits; answered, the window is as the player last
// chose with the fund key, also when the player switched it during the question.
TEST_F(Commands, TheFundWindowFollowsThePlayersChoiceThroughQuestions) {
    struct Case {
        const char* name;
        bool before;       // shown by the player before the question
        int togglesAsked;  // fund key presses while the question waits
        bool yes;          // the answer
        bool after;
    } cases[] = {
        {"off, built", false, 0, true, false},
        {"on, built", true, 0, true, true},
        {"on, refused", true, 0, false, true},
        {"on, switched off while asked", true, 1, true, false},
        {"off, switched on while asked", false, 1, false, true},
    };
    for (const Case& c : cases) {
        cursorAt(20, 20);
        g->m_world.setMapTyp(20, 20, CELL_TRACK, 0x44);
        if (fundChosen() != c.before) press(keycode::kFund);
        startCommand(0, 1);
        select();
        ASSERT_EQ(g->m_iCmdNow, CMD_REMOVE_TRACK_ASK) << c.name;
        EXPECT_TRUE(fundShown()) << c.name;
        for (int i = 0; i < c.togglesAsked; i++)
            press(keycode::kFund);
        EXPECT_TRUE(fundShown()) << c.name;
        if (c.yes) {
            select();
        } else {
            cancel();
        }
        EXPECT_EQ(g->m_iCmdNow, CMD_REMOVE_TRACK) << c.name;
        EXPECT_EQ(g->m_world.getMapTyp(20, 20), c.yes ? 0 : 4) << c.name;
        EXPECT_EQ(fundShown(), c.after) << c.name;
        EXPECT_EQ(fundChosen(), c.after) << c.name;
        cancel();
        cancel();
    }

    // The purchase window shows it the same way.
    for (bool before : {false, true}) {
        if (fundChosen() != before) press(keycode::kFund);
        menu(2);
        select();
        select();
        ASSERT_EQ(g->m_iCmdNow, CMD_BUY_TRAIN);
        EXPECT_TRUE(fundShown());
        cancel();
        EXPECT_EQ(g->m_iCmdNow, CMD_NONE);
        EXPECT_EQ(fundShown(), before);
        cancel();
        cancel();
    }
}

// A cost question offers "はい" and "いいえ": left and right choose, select on "いいえ" pays
// nothing and goes back a step like cancel.
TEST_F(Commands, CostQuestionsAreAnsweredWithYesOrNo) {
    g->m_world.setMapTyp(20, 20, CELL_TRACK, 0x44);
    startCommand(0, 1);
    select();
    ASSERT_EQ(g->m_iCmdNow, CMD_REMOVE_TRACK_ASK);
    EXPECT_EQ(g->m_bYesNo, 1);
    EXPECT_TRUE(highlighted(g->m_iWndYesNo, 0));
    EXPECT_FALSE(highlighted(g->m_iWndYesNo, 1));
    right();
    EXPECT_EQ(g->m_iCmdNow, CMD_REMOVE_TRACK_ASK);
    EXPECT_TRUE(highlighted(g->m_iWndYesNo, 1));
    select();  // "いいえ"
    EXPECT_EQ(g->m_iCmdNow, CMD_REMOVE_TRACK);
    EXPECT_EQ(g->m_bYesNo, 0);
    EXPECT_FALSE(highlighted(g->m_iWndYesNo, 0));
    EXPECT_FALSE(highlighted(g->m_iWndYesNo, 1));
    EXPECT_EQ(g->m_world.getMapTyp(20, 20), 4);
    EXPECT_EQ(funds(), 100000);

    // The next question starts on "はい" again.
    select();
    ASSERT_EQ(g->m_iCmdNow, CMD_REMOVE_TRACK_ASK);
    EXPECT_TRUE(highlighted(g->m_iWndYesNo, 0));
    select();
    EXPECT_EQ(g->m_world.getMapTyp(20, 20), 0);
    EXPECT_EQ(funds(), 99900);
}

// A new or continued game starts with every menu on its first item: the keys that opened the
// command menu and chose "車両" at the end of the last game must not buy a train in the next.
TEST_F(Commands, EveryGameStartsWithItsMenusOnTheirFirstItems) {
    for (bool continued : {false, true}) {
        SCOPED_TRACE(continued ? "continued" : "new");
        // The last game: a train bought through "車両", the list and the purchase window left on
        // other rows, and every other menu moved off its first item.
        menu(2);
        select();
        select();
        up(2);
        right(3);  // model 3
        down(2);
        select();
        ASSERT_EQ(g->m_world.TrainY[0], -1);
        down(2);
        cancel();
        cancel();
        // Closed sub-menus show no cursor; the other windows move it with its highlight.
        for (int w : {g->m_iWndCRail, g->m_iWndCStation, g->m_iWndCTochi, g->m_iWndCTrain})
            g->m_tuw.m_ia2Pos[w] = 1;
        for (int w : {g->m_iWndTrainCmd, g->m_iWndPointCmd, g->m_iWndStationCmd})
            g->m_tuw.cmdDown(w);
        g->m_tuw.cmdDown(g->m_iWndTrainCmd);
        ASSERT_EQ(g->m_tuw.cmdPos(g->m_iWndCmd), 2);
        ASSERT_EQ(g->saveGame(1, 0), 1);
        const int64_t saved = funds();

        // Back at the title, as after the end of a game, and into the next one.
        g->m_iState = SCREEN_TITLE;
        g->m_tuw.startCmd(g->m_iWndTitleMenu);
        if (continued) down();
        select();
        tick(16);
        ASSERT_EQ(g->m_iState, SCREEN_GAME);
        EXPECT_EQ(funds(), continued ? saved : 100000);
        for (int w :
             {g->m_iWndCmd, g->m_iWndCRail, g->m_iWndCStation, g->m_iWndCTochi, g->m_iWndCFunc,
              g->m_iWndCTrain, g->m_iWndTrainCmd, g->m_iWndPointCmd, g->m_iWndStationCmd})
            EXPECT_EQ(g->m_tuw.cmdPos(w), 0) << w;
        // The menus that always show their cursor show it on the first item alone.
        for (int w : {g->m_iWndCmd, g->m_iWndTrainCmd}) {
            EXPECT_TRUE(highlighted(w, 0)) << w;
            EXPECT_FALSE(highlighted(w, 1)) << w;
            EXPECT_FALSE(highlighted(w, 2)) << w;
        }
        EXPECT_EQ(g->m_iTrainC + g->m_iTrainS, 0);
        EXPECT_EQ(g->m_iBuyTrain, 0);

        // Escape, Enter, Enter, Enter: the track command's first step, nothing bought.
        cancel();
        select();
        select();
        select();
        EXPECT_EQ(g->m_iCmdNow, CMD_LAY_TRACK_END);
        EXPECT_EQ(funds(), continued ? saved : 100000);
        int owned = 0;
        for (int n = 0; n < World::TRAINS; n++)
            owned += g->m_world.TrainY[n] != -2;
        EXPECT_EQ(owned, continued ? 1 : 0);
        cancel();
        cancel();
        cancel();
        ASSERT_EQ(clockHold(), 0);
        if (!continued) {
            makePlainMap(g->m_world);
            g->m_world.setFund(100000);
            g->m_world.m_la[LA_ASSETS] = 0;
            cursorAt(20, 20);
        }
    }
}

TEST_F(Commands, FunctionMenuTogglesTrainNumbers) {
    startCommand(4, 0);
    EXPECT_EQ(g->m_bPutTNo, 1);
    EXPECT_EQ(g->m_bCFunc, 0);
    EXPECT_EQ(g->m_bCmd, 1);
    EXPECT_FALSE(highlighted(g->m_iWndCFunc, 0));
    select();
    select();
    EXPECT_EQ(g->m_bPutTNo, 0);
    select();
    cancel();  // closes the sub-menu and changes nothing
    EXPECT_EQ(g->m_bPutTNo, 0);
    EXPECT_EQ(g->m_bCFunc, 0);
    EXPECT_EQ(g->m_bCmd, 1);
    cancel();
    EXPECT_EQ(clockHold(), 0);
}

// Every window opened and closed gives back exactly the hold it took, with and without the
// pause bit, and the clock runs again afterwards.
TEST_F(Commands, ClockHoldStaysBalanced) {
    track(20, 15, 2, 10, 0x44);
    g->m_world.setMapTyp(10, 10, CELL_STATION, 0);
    g->m_world.StationY[0] = 10;
    g->m_world.StationX[0] = 10;
    g->m_world.TrainY[1] = -1;
    for (int pause : {0, 1}) {
        g->m_world.m_sba[SB_HOLD] = static_cast<int8_t>(pause);
        cursorAt(20, 20);
        for (int item = 0; item < 5; item++) {
            menu(item);
            select();
            cancel();  // a sub-menu, or the train list
            cancel();
            ASSERT_EQ(clockHold(), pause) << item;
        }
        startCommand(0, 0);  // lay, then step all the way back
        select();
        right(2);
        select();
        cancel();
        cancel();
        cancel();
        cancel();
        EXPECT_EQ(clockHold(), pause);
        menu(2);  // the train list, the sub-menu of an unplaced train, placing
        select();
        if (g->m_iTrainC == 0) down();
        select();
        select();
        ASSERT_EQ(g->m_iCmdNow, CMD_PLACE_TRAIN);
        cancel();
        cancel();
        cancel();
        EXPECT_EQ(clockHold(), pause);
        cursorAt(20, 20);
        train(0, 20, 20, 2);
        select();
        ASSERT_EQ(g->m_bTrainCmd, 1);
        select();  // follow
        ASSERT_EQ(g->m_bTrainLock, 1);
        EXPECT_EQ(clockHold(), pause);
        cancel();
        cancel();
        EXPECT_EQ(clockHold(), pause);
        g->m_world.TrainY[0] = -2;
        cursorAt(10, 10);
        select();
        ASSERT_EQ(g->m_bStationDia, 1);
        EXPECT_EQ(clockHold(), pause + 2);
        cancel();
        EXPECT_EQ(clockHold(), pause);
        EXPECT_EQ(g->m_iCursor, 1);
    }
    g->m_world.m_sba[SB_HOLD] = 0;
    const int64_t clock = g->m_world.m_la[LA_CLOCK];
    tick(16);
    EXPECT_GT(g->m_world.m_la[LA_CLOCK], clock);
}

}  // namespace
