// What the screens show of the world's changes: the fund window follows the funds, a collision
// is told in the message window, and the purchase window buys into the slot it shows.
#include <gtest/gtest.h>

#include <string>

#include "game/MainCanvas.h"
#include "tests/game_world.h"
#include "tests/world/train_world.h"

namespace {

using Shown = TrainWorldOn<BlankWorldOf<MainCanvas>>;

TEST_F(Shown, FundWindowShowsFundsRedInDebtAndAssets) {
    g->m_iWndFund = g->m_tuw.add(0, 0, 40, 200, 0);
    ASSERT_GE(g->m_iWndFund, 0);
    for (int i = 0; i < 4; i++)
        g->m_tuw.addText(g->m_iWndFund, i * 10, 0, 0xFFFFFF, -1, J_String(""));
    auto text = [&](int i) { return g->m_tuw.m_t.m_sa[g->m_tuw.getText(g->m_iWndFund, i)]; };
    auto colour = [&](int i) { return g->m_tuw.m_t.m_iaFC[g->m_tuw.getText(g->m_iWndFund, i)]; };

    g->m_world.m_la[LA_ASSETS] = 1234567;
    g->m_world.setFund(-1000);
    EXPECT_EQ(g->m_world.m_la[LA_FUNDS], -1000);
    EXPECT_EQ(text(1), J_String("        -1,000"));
    EXPECT_EQ(colour(1), 0xFF3333);
    EXPECT_EQ(text(3), J_String("     1,234,567"));

    g->m_world.addFund(101000, World::BOOK_SALES);
    EXPECT_EQ(g->m_world.m_la[LA_FUNDS], 100000);
    EXPECT_EQ(text(1), J_String("       100,000"));
    EXPECT_EQ(colour(1), 0xFFFFFF);

    g->m_world.m_la[LA_ASSETS] = 0;
    g->setFund();
    EXPECT_EQ(text(3), J_String("             0"));
    EXPECT_EQ(text(0), J_String(""));
}

// Two trains meeting on (40, 12) put "衝突事故(12,40)", column first, in the message window.
TEST_F(Shown, CollisionIsToldWithItsCell) {
    g->_wm_size(480, 480);
    g->initFont();
    g->setScreen();
    line(40, 5, 2, 20);
    train(40, 11, 2);  // slot 0 enters (40, 12) first
    train(40, 13, 6);  // slot 1 runs into it
    EXPECT_EQ(run(3600000), 192000);
    EXPECT_EQ(g->m_iMsgWait, 1000);
    const auto& msg = g->m_tuw.m_t.m_sa[g->m_tuw.getText(g->m_iWndMsg, 0)].getBytes();
    EXPECT_EQ(std::string(msg.begin(), msg.end()), "\x8f\xd5\x93\xcb\x8e\x96\x8c\xcc(12,40)");
}

// The purchase window buys the model it shows into the slot selected in the train list: its
// first row plus the selector's row.
TEST_F(Shown, PurchaseWindowBuysTheChosenModelIntoTheSelectedSlot) {
    g->m_world.m_la[LA_FUNDS] = 10000;
    g->m_world.m_la[LA_ASSETS] = 300000;
    g->m_iTrainS = 30;
    g->m_iTrainC = 2;
    g->m_iBuyTrain = 27;
    g->m_world.BuyTrainClr[27] = 0xFF9999;
    EXPECT_TRUE(g->buyTrain());
    EXPECT_EQ(g->m_world.TrainY[32], -1);
    EXPECT_EQ(g->m_world.TrainTyp[32], 27);
    EXPECT_EQ(g->m_world.TrainClr[32], 0xFF9999);
    EXPECT_EQ(g->m_world.m_la[LA_FUNDS], -280000);
    EXPECT_EQ(g->m_world.m_la[LA_ASSETS], 532000);
    EXPECT_FALSE(g->buyTrain());  // the slot is taken now
}

}  // namespace
