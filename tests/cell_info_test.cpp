// The map information: what a player reads of a cell, a junction, a station and a train, from a
// small hand-made world; and its window, which the resting pointer or the information key
// brings up beside the cell.
#include "screens/cell_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/ui.h"
#include "tests/in_game.h"
#include "tests/world/blank_world.h"
#include "texts/JText.h"

namespace {

constexpr int64_t kSixTen = (6 * 60 + 10) * 60000LL;  // 06:10 of the first day

// A plain world at 06:10 with one of each thing the information tells of: a forest, homes of
// level 3 and own land; a junction set straight until 07:00 and to its curve for that hour, on
// a line with a standing train and a running one; a station that turns trains back now, with
// homes and an office in its reach.
class CellInfo : public BlankWorldOf<World> {
protected:
    void SetUp() override {
        BlankWorldOf<World>::SetUp();
        World& g = w();
        g.m_la[LA_CLOCK] = World::GAME_START + kSixTen;
        g.setMapTyp(3, 4, CELL_FOREST, 0);
        g.setMapTyp(5, 6, CELL_HOME + 2, 0);
        g.setMapTyp(7, 8, CELL_OWN, 0);
        // A junction at (10, 10): straight on east-west, its branch to the north-east.
        g.setMapTyp(10, 10, CELL_TRACK, (1 << 2) | (1 << 6) | (1 << 1));
        g.PointY[3] = 10;
        g.PointX[3] = 10;
        World::setABit(g.PointDD.data(), 3 * 48 + 14, 1);  // 07:00
        World::setABit(g.PointDD.data(), 3 * 48 + 15, 1);  // 07:30
        g.setMapTyp(10, 11, CELL_TRACK, (1 << 2) | (1 << 6));
        g.setMapTyp(10, 12, CELL_TRACK, (1 << 2) | (1 << 6));
        // Train 5 (slot 4) stands at (10, 11) for 90 more seconds; train 6 runs east at (10, 12).
        g.TrainY[4] = 10;
        g.TrainX[4] = 11;
        g.TrainTyp[4] = 5;
        g.TrainSP[4] = -90000;
        g.TrainaPaH[4 * 16] = 7;
        g.TrainaPaO[4 * 16 + 1] = 5;
        g.m_aTrainNow[4] = {1234, 5678 * World::RUNNING_UNIT + 99};
        g.m_aTrainLast[4] = {20000, 1500 * World::RUNNING_UNIT};
        g.TrainY[5] = 10;
        g.TrainX[5] = 12;
        g.TrainV[5] = 2;
        // A station in slot 2 at (20, 20), turning trains back from 06:00 to 06:29.
        g.setMapTyp(20, 20, CELL_STATION, 2);
        g.StationY[2] = 20;
        g.StationX[2] = 20;
        g.StationDD[2 * 48 + 12] = 1;
        g.StationPTM[2] = 12;
        g.StationPLM[2] = 3456;
        g.setMapTyp(22, 20, CELL_HOME, 0);
        g.setMapTyp(18, 25, CELL_HOME + 6, 0);
        g.setMapTyp(20, 17, CELL_OFFICE + 1, 0);
        was = texts::language();
    }
    void TearDown() override { texts::setLanguage(was); }

    std::vector<std::string> lines(int y, int x) {
        std::vector<std::string> out;
        for (const J_String& s : cellInfo(w(), y, x))
            out.push_back(bytes(s));
        return out;
    }

    Language was = Language::Japanese;
};

std::vector<std::string> sjisLines(std::initializer_list<const char*> utf8) {
    std::vector<std::string> out;
    for (const char* s : utf8)
        out.push_back(sjis(s));
    return out;
}

TEST_F(CellInfo, TellsEachKindOfCellInEnglish) {
    texts::setLanguage(Language::English);
    const struct {
        const char* what;
        int y, x;
        std::vector<std::string> want;
    } cases[] = {
        {"a field: its land price", 0, 0, sjisLines({"Field for sale (0,0)", "Costs 64 to buy"})},
        {"a forest: clearing included", 3, 4,
         sjisLines({"Wood for sale (4,3)", "Costs 164 to buy"})},
        {"homes: their level and clearing", 5, 6,
         sjisLines({"Homes, level 3 (6,5)", "Costs 3,264 to buy"})},
        {"own land: what selling brings", 7, 8,
         sjisLines({"Own land (8,7)", "Your land, sells for 60"})},
        {"a junction: its way now and its next change", 10, 10,
         sjisLines({"Junction (10,10)", "Your land", "Set straight now, to the curve from 07:00"})},
        {"a standing train: its money this month and last", 10, 11,
         sjisLines({"Track (11,10)", "Your land", "Train 5, speed 8, 50 cells an hour",
                    "12 passengers aboard", "This month: fares 1,234 - running cost 5,678 = -4,444",
                    "Last month: fares 20,000 - running cost 1,500 = 18,500",
                    "Standing at a station, leaves in 2 min"})},
        {"a running train: its way", 10, 12,
         sjisLines({"Track (12,10)", "Your land", "Train 6, speed 3, 18 cells an hour",
                    "0 passengers aboard", "This month: fares 0 - running cost 0 = 0",
                    "Last month: fares 0 - running cost 0 = 0", "Running east"})},
        {"a station: its rule now, its passengers and its reach", 20, 20,
         sjisLines({"Station (20,20)", "Your land", "Now: stop and turn back",
                    "On and off: 12 this month, 3,456 last", "In reach: 2 homes, 1 offices"})},
        {"off the map: nothing", -1, 3, {}},
        {"past the map's edge: nothing", 10, 64, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lines(c.y, c.x), c.want) << c.what;
}

TEST_F(CellInfo, JunctionsWithoutAChangeOrATimetableSaySoAllDay) {
    texts::setLanguage(Language::English);
    // Set to the curve at every half-hour of the day.
    for (int s = 0; s < 48; s++)
        World::setABit(w().PointDD.data(), 3 * 48 + s, 1);
    EXPECT_EQ(lines(10, 10)[2], sjis("Set to the curve all day"));
    // A junction cell with no slot runs straight on.
    w().PointY[3] = -1;
    EXPECT_EQ(lines(10, 10)[2], sjis("Set straight all day"));
}

TEST_F(CellInfo, TellsAStationInJapanese) {
    texts::setLanguage(Language::Japanese);
    EXPECT_EQ(lines(20, 20),
              sjisLines({"駅（20,20）", "自社の土地", "今の時間帯: 折り返し",
                         "乗降 今月12名 先月3,456名", "この駅の範囲 住宅2軒 会社1軒"}));
}

// The window on the game screen.
class InfoWindow : public InGame {
protected:
    void hover(int x, int y) {
        g->m_pointer.move(x, y);
        tick(16);
    }
    bool shown() {
        paint();
        for (int k = 0; k < g->m_tuw.m_iDrawn; k++)
            if (g->m_tuw.m_aDrawn[k].n == g->m_iWndInfo) return true;
        return false;
    }
    // Moves the pointer to the middle of map cell (y, x), which (px, py) then holds.
    void pointAt(int y, int x, int& px, int& py) {
        const int B = g->m_iBlockSize;
        px = (x - g->m_world.m_swa[SW_SCROLL_X]) * B + B / 2;
        py = g->getHeight() - (y - g->m_world.m_swa[SW_SCROLL_Y]) * B - B / 2;
        hover(px, py);
    }
    // Lets the pointer rest for the frames the information waits.
    void rest() {
        for (int i = 0; i < kRestFrames; i++)
            tick(16);
    }
};

// Resting on a cell for half a second brings the cell's lines up beside the pointer; moving to
// another cell starts the wait again, and a key puts them away.
TEST_F(InfoWindow, ShowsAfterThePointerRestsAndGoesWithAKey) {
    g->m_world.setMapTyp(21, 22, CELL_FOREST, 0);
    int px = 0, py = 0;
    pointAt(21, 22, px, py);
    EXPECT_FALSE(shown());
    rest();
    ASSERT_TRUE(shown());
    EXPECT_EQ(text(g->m_iWndInfo, 0), bytes(cellInfo(g->m_world, 21, 22)[0]));
    // Beside the pointer, not under it, on the screen and above the toolbar.
    const int n = g->m_iWndInfo;
    const int x0 = g->m_tuw.m_iaX[n], y0 = g->m_tuw.m_iaY[n];
    const int x1 = x0 + g->m_tuw.m_iaV[n], y1 = y0 + g->m_tuw.m_iaW[n];
    EXPECT_FALSE(px >= x0 && px < x1 && py >= y0 && py < y1);
    EXPECT_GE(x0, 0);
    EXPECT_LE(x1, g->getWidth());
    EXPECT_GE(y0, 0);
    EXPECT_LE(y1, g->toolbarTop());

    // A cell further on: the wait starts again.
    pointAt(21, 23, px, py);
    EXPECT_FALSE(shown());
    rest();
    EXPECT_TRUE(shown());
    press(keycode::kPause);
    EXPECT_FALSE(shown());
}

// A window that closes under a still pointer leaves it over another cell than the one it last
// moved onto over the map: the information then tells of the cell the pointer stands on.
TEST_F(InfoWindow, TellsOfTheCellUnderThePointerOnceAWindowClosesUnderIt) {
    g->m_world.setMapTyp(21, 22, CELL_FOREST, 0);
    int px = 0, py = 0;
    pointAt(21, 22, px, py);
    g->openGuide(false);
    tick(16);
    // The pointer moves on while the guide has it, and closes it with a click there.
    const int qx = px + 3 * g->m_iBlockSize;
    hover(qx, py);
    g->m_pointer.button(PointerEvent::LEFT, true, qx, py);
    g->m_pointer.button(PointerEvent::LEFT, false, qx, py);
    tick(16);
    tick(16);
    ASSERT_EQ(g->m_bGuide, 0);
    rest();
    ASSERT_TRUE(shown());
    EXPECT_EQ(text(g->m_iWndInfo, 0), bytes(cellInfo(g->m_world, 21, 25)[0]));
}

// The information key shows the cursor's cell and follows the cursor until it is pressed again;
// a menu puts it away while it is open.
TEST_F(InfoWindow, KeyShowsTheCursorsCellUntilPressedAgain) {
    g->m_world.setMapTyp(20, 21, CELL_OWN, 0);
    EXPECT_FALSE(shown());
    press(keycode::kInfo);
    ASSERT_TRUE(shown());
    EXPECT_EQ(text(g->m_iWndInfo, 0), bytes(cellInfo(g->m_world, 20, 20)[0]));
    right();
    ASSERT_TRUE(shown());
    EXPECT_EQ(text(g->m_iWndInfo, 1), bytes(cellInfo(g->m_world, 20, 21)[1]));
    cancel();  // the command menu
    EXPECT_FALSE(shown());
    cancel();
    EXPECT_TRUE(shown());
    press(keycode::kInfo);
    EXPECT_FALSE(shown());
}

}  // namespace
