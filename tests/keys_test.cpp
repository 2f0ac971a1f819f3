/*
 * Tests key scanning and menu keys: each frame clears m_btaKey, presses the listed keys with
 * keyDown and runs m_scanKey, which keeps a count per key in MainCanvas::m_sbaKey. checkWndKey
 * reads those counts to move a menu cursor, and checkYesNoKey moves the yes/no answer, the form
 * rows above it and the train purchase values. Counts only build up across frames that come one
 * after another, so each test presses, checks and releases in order.
 */
#include <gtest/gtest.h>

#include "game_fixture.h"

namespace {

class Keys : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // initKey runs after the fixture's own setup, before any frame is scanned.
        g->initKey();
    }
    // One frame's scan with the given desktop keys down.
    void frame(std::initializer_list<int> down) {
        // Only the keys listed are down in this frame; any key not listed counts as released.
        g->m_btaKey.fill(0);
        for (int k : down)
            g->keyDown(k);
        g->m_scanKey();
    }
    // A menu window with three white-on-black items and its cursor highlighted on item 0.
    int menu() {
        int w = g->m_tuw.add(0, 0, 10, 10, 0);
        for (int i = 0; i < 3; i++)
            g->m_tuw.addText(w, i, 0, 0xFFFFFF, 0, J_String("x"));
        // startCmd puts the cursor on item 0; highlighted reads that as a white background.
        g->m_tuw.startCmd(w);
        return w;
    }
    bool highlighted(int w, int i) {
        return g->m_tuw.m_t.m_iaBC[g->m_tuw.getText(w, i)] == 0xFFFFFF;
    }
};

TEST_F(Keys, StatesCountFramesDownAndUp) {
    // Slot 0 is the up key: while it is held the count goes 1, 2 and so on up to 127, and after
    // release it goes 0, -1 and so on down to -128, the int8 limits.
    for (int i = 1; i <= 130; i++) {
        frame({keycode::kUp});
        ASSERT_EQ(MainCanvas::m_sbaKey[0], i < 127 ? i : 127);
    }
    for (int i = 0; i <= 130; i++) {
        frame({});
        ASSERT_EQ(MainCanvas::m_sbaKey[0], -i > -128 ? -i : -128);
    }
}

TEST_F(Keys, CancelFollowsSoftKeyAndDigitZeroAsOneKey) {
    // The cancel key and keypad 0 feed slot 5 together, so holding keypad 0 after both were down
    // continues the count, 1 then 2.
    frame({keycode::kCancel, keycode::kKeypad0});
    EXPECT_EQ(MainCanvas::m_sbaKey[5], 1);
    frame({keycode::kKeypad0});
    EXPECT_EQ(MainCanvas::m_sbaKey[5], 2);
    EXPECT_EQ(MainCanvas::m_sbaKey[9], 2);
    EXPECT_EQ(MainCanvas::m_sbaKey[7], 0);  // soft key 1 alone went up
}

TEST_F(Keys, MapCursorRepeatsOnOddCountsAboveTen) {
    std::vector<int> moves;
    // keyRepeats(0, 10) fires on the first frame, then on every odd count above 10: 11, 13, 15,
    // 17, 19.
    for (int i = 1; i <= 20; i++) {
        frame({keycode::kUp});
        if (MainCanvas::keyRepeats(0, 10)) moves.push_back(i);
    }
    EXPECT_EQ(moves, (std::vector<int>{1, 11, 13, 15, 17, 19}));
}

TEST_F(Keys, MenuCursorWrapsAndReportsSelectAndCancel) {
    int w = menu();
    frame({keycode::kUp});  // from item 0 up to the last item
    EXPECT_EQ(g->checkWndKey(w), 0);
    EXPECT_EQ(g->m_tuw.cmdPos(w), 2);
    EXPECT_TRUE(highlighted(w, 2));
    EXPECT_FALSE(highlighted(w, 0));
    frame({keycode::kDown});
    EXPECT_EQ(g->checkWndKey(w), 0);
    EXPECT_EQ(g->m_tuw.cmdPos(w), 0);
    frame({keycode::kDown});  // held: no repeat in menus
    frame({keycode::kDown});
    EXPECT_EQ(g->checkWndKey(w), 0);
    EXPECT_EQ(g->m_tuw.cmdPos(w), 0);
    frame({keycode::kUp, keycode::kDown});  // down then up in one frame: back where it was
    // The empty frame releases both keys, so the next pair is a new press and not a held one.
    frame({});
    frame({keycode::kUp, keycode::kDown});
    EXPECT_EQ(g->checkWndKey(w), 0);
    EXPECT_EQ(g->m_tuw.cmdPos(w), 0);
    EXPECT_TRUE(highlighted(w, 0));
    frame({keycode::kEnter});
    // Select gives 1, cancel gives -1 and anything else gives 0; the empty frame ends the Enter
    // press first.
    EXPECT_EQ(g->checkWndKey(w), 1);
    frame({});
    frame({keycode::kCancel});
    EXPECT_EQ(g->checkWndKey(w), -1);
}

class YesNo : public Keys {
protected:
    int form = 0;
    void SetUp() override {
        Keys::SetUp();
        g->m_tuw.add(0, 0, 1, 1);  // window 0: "no rows above" for the routine
        // Two answers at columns 0 and 5, then a form with two rows on a background of 153; the
        // answer starts on "yes", swapped to its highlight, on row 0.
        g->m_iWndYesNo = g->m_tuw.add(0, 0, 10, 10, 0);
        g->m_tuw.addText(g->m_iWndYesNo, 0, 0, 0xFFFFFF, 0, J_String("y"));
        g->m_tuw.addText(g->m_iWndYesNo, 0, 5, 0xFFFFFF, 0, J_String("n"));
        form = g->m_tuw.add(0, 0, 10, 10, 153);
        g->m_tuw.addText(form, 0, 0, 0xFFFFFF, 153, J_String("id"));
        g->m_tuw.addText(form, 1, 0, 0xFFFFFF, 153, J_String("pw"));
        g->m_bYesNo = 1;
        g->m_iYesNoPos = 0;
        g->m_iYesNoY = 0;
        g->m_tuw.swapTextColor(g->m_iWndYesNo, 0);
    }
    // A highlight swaps foreground and background, so a highlighted answer shows 0 and a
    // highlighted form row shows 153.
    int fc(int w, int i) { return g->m_tuw.m_t.m_iaFC[g->m_tuw.getText(w, i)]; }
    // An empty frame ends the last press, so the next one starts a fresh count.
    void release() { frame({}); }
};

TEST_F(YesNo, AnswerSwitchesAndSelectReturnsIt) {
    // Right moves the answer from "yes" at 0 to "no" at 1.
    frame({keycode::kRight});
    EXPECT_EQ(g->checkYesNoKey(form, 0), 0);
    EXPECT_EQ(g->m_iYesNoPos, 1);
    EXPECT_EQ(fc(g->m_iWndYesNo, 1), 0);  // "no" highlighted
    EXPECT_EQ(fc(g->m_iWndYesNo, 0), 0xFFFFFF);
    release();
    frame({keycode::kEnter});
    // With "no" chosen, select returns 2 and closes the question.
    EXPECT_EQ(g->checkYesNoKey(form, 0), 2);
    EXPECT_EQ(g->m_bYesNo, 0);
    EXPECT_EQ(fc(g->m_iWndYesNo, 1), 0xFFFFFF);  // un-highlighted on the way out
}

TEST_F(YesNo, RowsAboveHighlightAndGreyTheOtherAnswer) {
    // Up from the answers moves m_iYesNoY to -1, the form's last row, item 1.
    frame({keycode::kUp});
    g->checkYesNoKey(form, 0);
    EXPECT_EQ(g->m_iYesNoY, -1);
    EXPECT_EQ(fc(form, 1), 153);                 // password row highlighted
    EXPECT_EQ(fc(g->m_iWndYesNo, 0), 0xFFFFFF);  // chosen answer normal
    EXPECT_EQ(fc(g->m_iWndYesNo, 1), 0x666666);  // other answer grey
    release();
    frame({keycode::kUp});
    g->checkYesNoKey(form, 0);
    release();
    frame({keycode::kUp});  // already on the top row
    g->checkYesNoKey(form, 0);
    EXPECT_EQ(g->m_iYesNoY, -2);
    EXPECT_EQ(fc(form, 0), 153);
    EXPECT_EQ(fc(form, 1), 0xFFFFFF);
    release();
    frame({keycode::kEnter});  // select on a row above leaves the decision to the caller
    EXPECT_EQ(g->checkYesNoKey(form, 0), 1);
    EXPECT_EQ(g->m_iYesNoY, -2);
    release();
    // Cancel returns -1 from a row above and puts every colour back.
    frame({keycode::kCancel});
    EXPECT_EQ(g->checkYesNoKey(form, 0), -1);
    EXPECT_EQ(fc(form, 0), 0xFFFFFF);
    EXPECT_EQ(fc(g->m_iWndYesNo, 1), 0xFFFFFF);
    EXPECT_EQ(g->m_bYesNo, 0);
}

TEST_F(YesNo, WindowZeroIgnoresUpAndDown) {
    frame({keycode::kUp});
    // Window 0 has no rows, so Up leaves the answer row at 0.
    EXPECT_EQ(g->checkYesNoKey(0, 0), 0);
    EXPECT_EQ(g->m_iYesNoY, 0);
}

TEST_F(YesNo, PurchaseRowsChangeModelAndColourWithinLimits) {
    // Purchase mode (second argument 1) with model 27 and a colour of 0xFF9999; two Ups reach row
    // -2, the model row.
    g->m_bBuyTrain = 1;
    g->m_iBuyTrain = 27;
    g->m_world.BuyTrainClr[27] = 0xFF9999;
    frame({keycode::kUp});
    g->checkYesNoKey(form, 1);
    release();
    frame({keycode::kUp});
    g->checkYesNoKey(form, 1);
    EXPECT_EQ(g->m_iYesNoY, -2);
    release();
    frame({keycode::kRight});  // the last model stays the last
    g->checkYesNoKey(form, 1);
    EXPECT_EQ(g->m_iBuyTrain, 27);
    release();
    frame({keycode::kDown});
    g->checkYesNoKey(form, 1);
    EXPECT_EQ(g->m_iYesNoY, -1);
    release();
    // On the colour row Right picks channel 1, which holds the 0xFF byte.
    frame({keycode::kRight});  // choose the red channel
    g->checkYesNoKey(form, 1);
    EXPECT_EQ(g->m_iBuyTrainClr, 1);
    release();
    frame({keycode::kUp});  // red at 255 stays there
    g->checkYesNoKey(form, 1);
    EXPECT_EQ(g->m_world.BuyTrainClr[27], 0xFF9999);
    release();
    // Down lowers the chosen channel by one, 0xFF to 0xFE, and leaves the row at -1.
    frame({keycode::kDown});
    g->checkYesNoKey(form, 1);
    EXPECT_EQ(g->m_world.BuyTrainClr[27], 0xFE9999);
    EXPECT_EQ(g->m_iYesNoY, -1);
    release();
    frame({keycode::kEnter});  // "yes" on an upper row of the purchase window buys
    EXPECT_EQ(g->checkYesNoKey(form, 1), 1);
    EXPECT_EQ(g->m_iYesNoY, 0);
}

}  // namespace
