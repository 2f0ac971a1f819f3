/*
 * Tests station building, removal, straight-line distance and cell lookups against a blank world
 * whose funds start at 100000 and assets at 0. Each case reads the effects back through the funds
 * and assets ledger, the cell type, parameter and value bytes, and the station arrays. A free
 * station slot has row -1, and a built station's cell parameter holds its slot index.
 */
#include "tests/world/blank_world.h"

namespace {

using MC = World;

class Stations : public BlankWorld {};

// In every case the cost is 4000 more than the assets. Own land costs 20000 flat, a field, forest
// or office adds 64 (20064), and a vacant lot at level 8 adds 128 (20128).
TEST_F(Stations, PriceDependsOnWhetherTheLandIsOwned) {
    struct Case {
        const char* what;
        int kind, level;
        int64_t cost, assets;
    } cases[] = {
        {"field", 2, 0, 20064, 16064},
        {"own land", 0, 0, 20000, 16000},
        {"vacant lot at level 8", 1, 8, 20128, 16128},
        {"forest", 3, 0, 20064, 16064},
        {"office of level 6", 19, 0, 20064, 16064},
    };
    for (const auto& c : cases) {
        // Each case calls SetUp again so that the funds are back at 100000 before every build.
        SetUp();
        g->setMapTyp(20, 21, c.kind, 0);
        // setMapTyp sets only the type and parameter, so the value byte is written straight into
        // its row*64+col slot.
        g->m_sbaMapVal[20 * 64 + 21] = static_cast<int8_t>(c.level);
        g->StationPDH[0] = 77;
        g->StationPDO[0] = 88;
        g->StationPLM[0] = 99;
        g->StationPTM[0] = 11;
        // Filling with 1 shows which entries the build rewrites to 2: the 48 of slot 0, and none
        // of slot 1's.
        g->StationDD.fill(1);
        EXPECT_EQ(g->constructStation({20, 21}), 0) << c.what;
        EXPECT_EQ(g->m_la[LA_FUNDS], 100000 - c.cost) << c.what;
        EXPECT_EQ(g->m_la[LA_ASSETS], c.assets) << c.what;
        EXPECT_EQ(g->getMapTyp(20, 21), 5) << c.what;
        EXPECT_EQ(g->getMapPrm(20, 21), 0) << c.what;
        EXPECT_EQ(g->getMapVal(20, 21), c.level) << c.what;
        EXPECT_EQ(g->StationY[0], 20);
        EXPECT_EQ(g->StationX[0], 21);
        for (int s = 0; s < 48; s++)
            EXPECT_EQ(g->StationDD[s], 2) << s;
        EXPECT_EQ(g->StationDD[48], 1);  // the next slot's schedule is left alone
        EXPECT_EQ(g->StationPLM[0], 0);
        EXPECT_EQ(g->StationPTM[0], 0);
        EXPECT_EQ(g->StationPDH[0], 77);  // a reused slot keeps its demand
        EXPECT_EQ(g->StationPDO[0], 88);
    }
}

// Stations at columns 10, 12 and so on up to 18 take slots 0 to 4. Removing (10,14) frees slot 2,
// so the next build takes slot 2, and the one after that takes slot 5.
TEST_F(Stations, TheLowestFreeSlotIsTaken) {
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(g->constructStation({10, 10 + i * 2}), i);
    }
    EXPECT_EQ(g->removeStation({10, 14}), 1);
    EXPECT_EQ(g->constructStation({30, 30}), 2);
    EXPECT_EQ(g->getMapPrm(30, 30), 2);
    EXPECT_EQ(g->constructStation({31, 30}), 5);
}

TEST_F(Stations, AFullTableBuildsNothing) {
    // Row 40 in every slot leaves no slot at row -1, which is what a free slot holds.
    g->StationY.fill(40);
    EXPECT_EQ(g->constructStation({20, 21}), -1);
    EXPECT_EQ(g->getMapTyp(20, 21), 2);
    EXPECT_EQ(g->m_la[LA_FUNDS], 100000);
    EXPECT_EQ(g->m_la[LA_ASSETS], 0);
}

TEST_F(Stations, TrackAStationAndCellsOffTheMapTakeNoStation) {
    g->setMapTyp(20, 20, CELL_TRACK, 68);
    ASSERT_EQ(g->constructStation({20, 22}), 0);
    const auto typ = g->m_sbaMapTyp;
    const auto stations = g->StationY;
    // The four cells are track, an existing station, row 64 past the bottom edge, and column -1.
    for (auto [y, x] : {std::pair{20, 20}, std::pair{20, 22}, std::pair{64, 3}, std::pair{3, -1}}) {
        EXPECT_EQ(g->constructStation({y, x}), -1) << y << "," << x;
    }
    EXPECT_EQ(g->m_sbaMapTyp, typ);
    EXPECT_EQ(g->StationY, stations);
    EXPECT_EQ(g->getMapPrm(20, 22), 0);
    EXPECT_EQ(g->m_la[LA_FUNDS], 100000 - 20064);
}

TEST_F(Stations, RemovingCostsAThousandAndKeepsTheLand) {
    ASSERT_EQ(g->constructStation({12, 10}), 0);
    g->StationPDH[0] = 50;
    const int64_t assets = g->m_la[LA_ASSETS];
    EXPECT_EQ(g->removeStation({12, 10}), 1);
    // Removal charges a flat 1000 on top of the build and refunds nothing.
    EXPECT_EQ(g->m_la[LA_FUNDS], 100000 - 20064 - 1000);
    EXPECT_EQ(g->m_la[LA_ASSETS], assets);
    EXPECT_EQ(g->getMapTyp(12, 10), 0);
    EXPECT_EQ(g->getMapPrm(12, 10), 0);
    EXPECT_EQ(g->StationY[0], -1);
    EXPECT_EQ(g->StationPDH[0], 50);
    EXPECT_EQ(g->searchStationIndex(12, 10), -1);

    // A run may now pass through the cell, which is priced as own land.
    EXPECT_EQ(g->constructRail({8, 10}, {14, 10}).price, 6 * 100 + 36);
    // A mask of 17 is bits 0 and 4, the steps down and up; 16 is an end with only the up bit.
    EXPECT_EQ(mask(12, 10), 17);
    EXPECT_EQ(mask(14, 10), 16);
}

TEST_F(Stations, RemovingWhereThereIsNoStationDoesNothing) {
    g->setMapTyp(12, 10, CELL_TRACK, 68);
    for (auto [y, x] : {std::pair{12, 10}, std::pair{12, 11}}) {
        const int typ = g->getMapTyp(y, x);
        EXPECT_EQ(g->removeStation({y, x}), 0);
        EXPECT_EQ(g->getMapTyp(y, x), typ);
    }
    EXPECT_EQ(g->m_la[LA_FUNDS], 100000);
    // A station cell whose record is lost is still cleared, without touching the byte before
    // the station table.
    g->setMapTyp(5, 5, CELL_STATION, 3);
    // PointDD holds 6 bytes (48 switch bits) per junction, so this is its last byte.
    g->PointDD[MC::POINTS * 6 - 1] = 21;
    EXPECT_EQ(g->removeStation({5, 5}), 1);
    EXPECT_EQ(g->getMapTyp(5, 5), 0);
    EXPECT_EQ(g->PointDD[MC::POINTS * 6 - 1], 21);
}

TEST_F(Stations, DistanceIsTheTruncatedStraightLine) {
    struct Case {
        int ay, ax, by, bx, want;
    } cases[] = {
        {0, 0, 3, 4, 5}, {0, 0, 1, 1, 1}, {5, 5, 5, 5, 0}, {63, 0, 0, 63, 89}, {10, 10, 12, 13, 3}};
    for (const auto& c : cases) {
        g->StationY[3] = static_cast<int8_t>(c.ay);
        g->StationX[3] = static_cast<int8_t>(c.ax);
        g->StationY[7] = static_cast<int8_t>(c.by);
        g->StationX[7] = static_cast<int8_t>(c.bx);
        EXPECT_EQ(g->distance(3, 7), c.want);
        EXPECT_EQ(g->distance(7, 3), c.want);
    }
    // An index below 0 or at STATIONS yields 0 instead of reading outside the tables.
    EXPECT_EQ(g->distance(-1, 3), 0);
    EXPECT_EQ(g->distance(3, MC::STATIONS), 0);
}

TEST_F(Stations, FreeSlotsAndUnplacedTrainsAreNeverFound) {
    // A free station slot keeps a stale column; a train on row 0 must not find it on row -1.
    g->StationY[0] = -1;
    g->StationX[0] = 5;
    EXPECT_EQ(g->searchStationIndex(-1, 5), -1);
    ASSERT_EQ(g->constructStation({0, 5}), 0);
    g->StationY[1] = -1;
    g->StationX[1] = 5;
    // Slot 1 has the same stale column at row -1, yet the search still returns the built slot 0.
    EXPECT_EQ(g->searchStationIndex(0, 5), 0);
    EXPECT_EQ(g->searchStationIndex(64, 5), -1);

    // An owned train not on the map (row -1) is not on any cell.
    g->TrainY[0] = -1;
    g->TrainX[0] = 3;
    g->TrainY[1] = 0;
    g->TrainX[1] = 3;
    // Train 0 sits at row -1 and column 3, but a lookup at row -1 still finds no train.
    EXPECT_EQ(g->getMapTrain(-1, 3), -1);
    EXPECT_EQ(g->getMapTrain(0, 3), 1);
    EXPECT_EQ(g->getMapTrain(-2, 3), -1);
}

}  // namespace
