/*
 * Checks the world's map accessors, its start state and its slot searches on a fresh world per
 * test. Map reads and writes go by row and column, and answer -1 or do nothing off the 64 by 64
 * map. Cell bytes are signed, so values wrap and read back sign-extended. Stations, points and
 * trains are found by their cell, and a slot whose row is negative is free or off the map and
 * never matches.
 */
#include "world/World.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The fixture shares its name with the world type, so inside this namespace the world must be
// written ::World.
class World : public ::testing::Test {
protected:
    std::unique_ptr<::World> g = std::make_unique<::World>();
    // RND_type is set before newGame so that every test starts from the same random state.
    void SetUp() override {
        g->RND_type = 1;
        g->newGame();
    }
};

TEST_F(World, GettersAnswerMinusOneOffTheMap) {
    struct Case {
        int y, x;
    } cases[] = {{-1, 5}, {64, 0}, {3, 64}, {0, -1}, {-100, -100}, {1000, 1000}};
    for (const auto& c : cases) {
        EXPECT_EQ(g->getMapTyp(c.y, c.x), -1);
        EXPECT_EQ(g->getMapPrm(c.y, c.x), -1);
        EXPECT_EQ(g->getMapPr2(c.y, c.x), -1);
        EXPECT_EQ(g->getMapVal(c.y, c.x), -1);
    }
}

TEST_F(World, SettersIgnoreCellsOffTheMap) {
    // Whole copies of the arrays are compared, so a write that lands on any other cell fails the
    // test too.
    auto before = g->m_sbaMapTyp;
    auto prm = g->m_sbaMapPrm;
    g->setMapTyp(64, 0, CELL_TRACK, 1);
    g->setMapTyp(-1, 0, CELL_TRACK, 1);
    g->setMapPrm(0, 64, 9);
    g->addMapPr2(-1, -1, 9);
    EXPECT_EQ(g->m_sbaMapTyp, before);
    EXPECT_EQ(g->m_sbaMapPrm, prm);
}

TEST_F(World, SignedBytesStoreTruncatedAndReadSignExtended) {
    g->setMapTyp(10, 10, CELL_TRACK, 0x88);  // track with bits 3 and 7
    // 0x88 kept in a signed byte reads back as -120, yet the bit count still finds the two set
    // bits.
    EXPECT_EQ(g->getMapPrm(10, 10), -120);
    EXPECT_EQ(::World::countBitByte(g->getMapPrm(10, 10)), 2);
    g->setMapPr2(1, 1, 127);
    g->addMapPr2(1, 1, 1);
    // 127 plus 1 wraps round to -128 instead of saturating.
    EXPECT_EQ(g->getMapPr2(1, 1), -128);
}

TEST_F(World, LandLevelChangesAssetsOnlyOnOwnedLand) {
    struct Case {
        int kind;
        int64_t assetChange;
    } cases[] = {{0, 64}, {4, 64}, {5, 64}, {1, 0}, {2, 0}, {3, 0}, {6, 0}, {19, 0}};
    for (const auto& c : cases) {
        g->setMapTyp(20, 20, c.kind, 0);
        // The cell's value is reset and the assets are set to 1000 on every pass, so each kind
        // starts from the same state.
        g->m_sbaMapVal[20 * 64 + 20] = 0;
        g->m_la[LA_ASSETS] = 1000;
        g->setMapVal(20 * 64 + 20, 8);
        EXPECT_EQ(g->m_la[LA_ASSETS], 1000 + c.assetChange) << "kind " << c.kind;
        EXPECT_EQ(g->getMapVal(20, 20), 8);
        g->addMapVal(20 * 64 + 20, 8);
        EXPECT_EQ(g->getMapVal(20, 20), 16);
        EXPECT_EQ(g->m_la[LA_ASSETS], 1000 + c.assetChange * 3)
            << "kind " << c.kind;  // 256 - 64 = 192
    }
}

TEST_F(World, NewGameSetsStartValuesAndEmptyTables) {
    EXPECT_EQ(g->m_sba[SB_SPEED], 12);
    EXPECT_EQ(g->m_la[LA_CLOCK], 7776000000LL);
    EXPECT_EQ(g->m_la[LA_FUNDS], 100000);
    EXPECT_EQ(g->m_la[LA_RUNNING], 0);
    EXPECT_EQ(g->m_la[LA_ASSETS], 0);
    EXPECT_EQ(g->m_swa[SW_SCALE], 7);
    EXPECT_EQ(g->m_swa[SW_SCROLL_Y], -1);
    EXPECT_EQ(g->m_swa[SW_SCROLL_X], -1);
    EXPECT_EQ(g->m_swa[SW_SCREEN_Y], 9);
    EXPECT_EQ(g->m_swa[SW_CURSOR_Y], 8);
    EXPECT_EQ(g->m_swa[SW_FINE_Y], 136);
    // The loop also covers the ring of cells just off the map, where every search must also answer
    // -1.
    for (int y = -1; y <= 64; y++) {
        for (int x = -1; x <= 64; x++) {
            ASSERT_EQ(g->getMapTrain(y, x), -1);
            ASSERT_EQ(g->searchPointIndex(y, x), -1);
            ASSERT_EQ(g->searchStationIndex(y, x), -1);
        }
    }
    // With empty tables, each search for a free slot returns the first one, 0.
    EXPECT_EQ(g->searchFreeStation(), 0);
    EXPECT_EQ(g->searchFreePoint(), 0);
    EXPECT_EQ(g->searchFreeTrain(), 0);
    EXPECT_EQ(g->BuyTrainClr[0], 0xFFFFFF);
    EXPECT_EQ(g->BuyTrainClr[1], 0xDDDDFF);
    EXPECT_EQ(g->BuyTrainClr[3], 0xDDFFDD);
    EXPECT_EQ(g->BuyTrainClr[9], 0xFFDDDD);
    EXPECT_EQ(g->BuyTrainClr[27], 0xFF9999);
}

// The player's switches and the score sent stay; nothing a played game left in the tables does.
TEST_F(World, NewGameKeepsThePlayersSettingsAndNothingOfTheLastGame) {
    g->m_sba[SB_HOLD] = 1;
    g->m_sba[SB_FUND] = 1;
    g->m_sba[SB_3D] = 1;
    g->m_la[LA_SENT] = 555;
    g->StationX[0] = 33;
    g->StationPDH[0] = 12;
    g->TrainaPaH[5] = 47;
    g->TrainaSS[5] = 3;
    g->m_sbaMapPr2[100] = 9;
    g->newGame();
    EXPECT_EQ(g->m_sba[SB_HOLD], 1);
    EXPECT_EQ(g->m_sba[SB_FUND], 1);
    EXPECT_EQ(g->m_sba[SB_3D], 1);
    EXPECT_EQ(g->m_la[LA_SENT], 555);
    EXPECT_EQ(g->StationX[0], 0);
    EXPECT_EQ(g->StationPDH[0], 0);
    EXPECT_EQ(g->TrainaPaH[5], 0);
    EXPECT_EQ(g->TrainaSS[5], 0);
    EXPECT_EQ(g->m_sbaMapPr2[100], 0);
}

// A free slot keeps the column of what stood there; it must never be found.
TEST_F(World, FreeSlotsNeverMatchASearch) {
    g->StationX[0] = 5;  // free slot: StationY is -1
    g->PointX[0] = 5;
    EXPECT_EQ(g->searchStationIndex(-1, 5), -1);
    EXPECT_EQ(g->searchPointIndex(-1, 5), -1);
    g->TrainY[0] = -1;  // owned but off the map
    g->TrainX[0] = 5;
    EXPECT_EQ(g->getMapTrain(-1, 5), -1);
    g->StationY[3] = 0;
    g->StationX[3] = 5;
    g->StationY[7] = 0;
    g->StationX[7] = 5;
    // Two stations stand on (0, 5); the search returns the lower slot, 3.
    EXPECT_EQ(g->searchStationIndex(0, 5), 3);
    g->TrainY[2] = 12;
    g->TrainX[2] = 13;
    EXPECT_EQ(g->getMapTrain(12, 13), 2);
}

}  // namespace
