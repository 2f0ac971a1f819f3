// The player's commands as values: check changes nothing and tells what apply then costs, a
// refused command says why and changes nothing, and what apply says it cost is what the funds
// lost.
#include <memory>
#include <optional>
#include <vector>

#include "tests/world/blank_world.h"

namespace {

using Bytes = std::vector<int8_t>;

// Track along row 30 from column 10 to 20 with a junction at (30, 14) branching up to
// (33, 17), a station at (31, 12), owned land from (20, 20) to (21, 22), train 0 on the map at
// (30, 16) heading east, train 1 owned but off it: every command has something to act on.
class Commands : public BlankWorld {
protected:
    void SetUp() override {
        g = std::make_unique<World>();
        BlankWorld::SetUp();
        const cmd::Command building[] = {
            cmd::LayTrack{{30, 10}, {30, 20}},
            cmd::LayTrack{{30, 14}, {33, 17}},
            cmd::BuildStation{{31, 12}},
            cmd::BuyLand{{20, 20}, {21, 22}},
            cmd::BuyTrain{0, 0},
            cmd::PlaceTrain{0, {30, 16}, 2},
            cmd::BuyTrain{1, 0},
        };
        for (const cmd::Command& c : building)
            ASSERT_TRUE(g->apply(c)) << c.index();
        ASSERT_EQ(g->searchPointIndex(30, 14), 0);
        heard = HeardEvents();
    }

    // Everything a command may change: the saved record and the money book beside it.
    Bytes state() const {
        Bytes b = g->getSaveRecord(1);
        for (int64_t v : g->m_laBookNow) {
            for (int k = 0; k < 8; k++)
                b.push_back(static_cast<int8_t>(v >> (8 * k)));
        }
        return b;
    }
};

struct Case {
    const char* name;
    cmd::Command command;
    std::optional<Text> refused;  // empty: the world takes it
    std::optional<int64_t> cost;  // what it takes from the funds, where the case says
    bool poor = false;            // funds and assets together are nothing
};

const Case kCases[] = {
    // Track: a run over fields, removing a cell of it, and what the world refuses.
    {"lay track", cmd::LayTrack{{25, 5}, {25, 9}}, {}, {}},
    {"lay track on from a track end", cmd::LayTrack{{30, 20}, {30, 24}}, {}, {}},
    {"lay track beyond the money", cmd::LayTrack{{25, 5}, {25, 9}}, Text::MsgNoFunds, {}, true},
    {"lay track from off the map", cmd::LayTrack{{25, -1}, {25, 9}}, Text::RefuseOffMap, {}},
    {"lay track toward off the map", cmd::LayTrack{{25, 5}, {64, 5}}, Text::RefuseOffMap, {}},
    {"remove track", cmd::RemoveTrack{{30, 19}}, {}, World::RAIL_REMOVAL},
    {"remove track on a field", cmd::RemoveTrack{{29, 19}}, Text::RefuseNoTrack, {}},
    {"remove track on a station", cmd::RemoveTrack{{31, 12}}, Text::RefuseNoTrack, {}},
    // Stations: the land comes with the price where it is not owned yet.
    {"build a station on a field", cmd::BuildStation{{28, 40}}, {}, World::STATION_PRICE + 64},
    {"build a station on own land", cmd::BuildStation{{20, 21}}, {}, World::STATION_PRICE},
    {"build a station on track", cmd::BuildStation{{30, 11}}, Text::RefuseCannotBuild, {}},
    {"build a station on a station", cmd::BuildStation{{31, 12}}, Text::RefuseCannotBuild, {}},
    {"build a station beyond the money", cmd::BuildStation{{28, 40}}, Text::MsgNoFunds, {}, true},
    {"build a station off the map", cmd::BuildStation{{-1, 0}}, Text::RefuseOffMap, {}},
    {"remove a station", cmd::RemoveStation{{31, 12}}, {}, World::STATION_REMOVAL},
    {"remove a station on track", cmd::RemoveStation{{30, 12}}, Text::RefuseNoStation, {}},
    // Land: a purchase is paid in full, a sale brings 95 % of the land's price.
    {"buy land", cmd::BuyLand{{10, 10}, {11, 12}}, {}, 6 * 64},
    {"buy land beyond the money", cmd::BuyLand{{10, 10}, {11, 12}}, Text::MsgNoFunds, {}, true},
    {"buy land off the map", cmd::BuyLand{{10, 10}, {11, 64}}, Text::RefuseOffMap, {}},
    {"sell land", cmd::SellLand{{21, 22}, {20, 20}}, {}, -(6 * 64 * 95 / 100)},
    {"sell land with no money", cmd::SellLand{{21, 22}, {20, 20}}, {}, -(6 * 64 * 95 / 100), true},
    {"sell land off the map", cmd::SellLand{{-1, 0}, {0, 0}}, Text::RefuseOffMap, {}},
    // Trains.
    {"buy a train", cmd::BuyTrain{2, 3}, {}, World::getTrainPrice(3)},
    {"buy into a taken slot", cmd::BuyTrain{1, 0}, Text::RefuseSlotTaken, {}},
    {"buy a model that is not", cmd::BuyTrain{2, World::MODELS}, Text::RefuseNoModel, {}},
    {"buy into no slot", cmd::BuyTrain{World::TRAINS, 0}, Text::RefuseNoTrainSlot, {}},
    {"buy a train beyond the money", cmd::BuyTrain{2, 0}, Text::MsgNoFunds, {}, true},
    {"place a train", cmd::PlaceTrain{1, {30, 18}, 6}, {}, World::TRAIN_MOVE_CHARGE},
    {"place a train with no money",
     cmd::PlaceTrain{1, {30, 18}, 6},
     {},
     World::TRAIN_MOVE_CHARGE,
     true},
    {"place a train on the map", cmd::PlaceTrain{0, {30, 18}, 6}, Text::RefuseNoTrainOffMap, {}},
    {"place a train on a field", cmd::PlaceTrain{1, {31, 18}, 2}, Text::RefuseNoFreeTrack, {}},
    {"place a train on a train", cmd::PlaceTrain{1, {30, 16}, 2}, Text::RefuseNoFreeTrack, {}},
    {"place a train across the track", cmd::PlaceTrain{1, {30, 18}, 0}, Text::RefuseDirection, {}},
    {"turn a train", cmd::TurnTrain{0, 6}, {}, 0},
    {"turn a train off the track", cmd::TurnTrain{0, 1}, Text::RefuseDirection, {}},
    {"turn a train off the map", cmd::TurnTrain{1, 6}, Text::RefuseNoTrainOnMap, {}},
    {"take a train off", cmd::RemoveTrain{0}, {}, World::TRAIN_MOVE_CHARGE},
    {"take off a train off the map", cmd::RemoveTrain{1}, Text::RefuseNoTrainOnMap, {}},
    {"sell a train", cmd::SellTrain{1}, {}, -World::getTrainRefund(0)},
    {"sell a train on the map", cmd::SellTrain{0}, Text::RefuseNoTrainOffMap, {}},
    {"sell an empty slot", cmd::SellTrain{5}, Text::RefuseNoTrainOffMap, {}},
    {"sell no slot", cmd::SellTrain{-1}, Text::RefuseNoTrainSlot, {}},
    // Timetables cost nothing.
    {"set a switch", cmd::SetSwitch{{30, 14}, 47, 1}, {}, 0},
    {"set a switch on plain track", cmd::SetSwitch{{30, 18}, 0, 1}, Text::RefuseNoJunction, {}},
    {"set a switch at no half-hour", cmd::SetSwitch{{30, 14}, 48, 1}, Text::RefuseHalfHour, {}},
    {"set a switch to no way", cmd::SetSwitch{{30, 14}, 0, 2}, Text::RefuseSetting, {}},
    {"set a stop rule", cmd::SetStopRule{{31, 12}, 0, RULE_TURN_BACK | RULE_DEPARTS}, {}, 0},
    {"set a stop rule on track", cmd::SetStopRule{{30, 12}, 0, 1}, Text::RefuseNoStation, {}},
    {"set a stop rule at no half-hour",
     cmd::SetStopRule{{31, 12}, -1, 1},
     Text::RefuseHalfHour,
     {}},
    {"set no stop rule", cmd::SetStopRule{{31, 12}, 0, 6}, Text::RefuseSetting, {}},
};

TEST_F(Commands, CheckChangesNothingAndApplyCostsWhatCheckSaid) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.poor) g->m_la[LA_FUNDS] = -g->m_la[LA_ASSETS];
        const Bytes before = state();
        const int64_t funds = g->m_la[LA_FUNDS];

        // Checking reads the world through a const reference and tells no one of anything.
        const World& seen = *g;
        const cmd::Outcome checked = seen.check(c.command);
        EXPECT_EQ(state(), before);
        EXPECT_EQ(heard.cellChanges + heard.fundChanges, 0);
        EXPECT_TRUE(heard.messages.empty());
        EXPECT_EQ(checked.refused, c.refused);

        const cmd::Outcome applied = g->apply(c.command);
        EXPECT_EQ(applied.refused, c.refused);
        if (c.refused) {
            EXPECT_EQ(state(), before);
            EXPECT_EQ(heard.cellChanges + heard.fundChanges, 0);
            continue;
        }
        EXPECT_NE(state(), before);
        EXPECT_EQ(applied.cost, checked.cost);
        EXPECT_EQ(funds - g->m_la[LA_FUNDS], applied.cost);
        if (c.cost) {
            EXPECT_EQ(applied.cost, *c.cost);
        }
        EXPECT_EQ(applied.end, checked.end);
    }
}

// A run laid where the plan stopped at a track end goes on from the cell the outcome names,
// and laying it again from there lays nothing more for nothing.
TEST_F(Commands, ALaidRunEndsWhereItsOutcomeSays) {
    const cmd::Outcome first = g->apply(cmd::LayTrack{{25, 5}, {25, 9}});
    ASSERT_TRUE(first);
    EXPECT_EQ(first.end, (cmd::Cell{25, 9}));
    EXPECT_EQ(mask(25, 9), 1 << 6);
    const cmd::Outcome on = g->apply(cmd::LayTrack{first.end, {28, 12}});
    ASSERT_TRUE(on);
    EXPECT_EQ(on.end, (cmd::Cell{28, 12}));
    EXPECT_EQ(mask(25, 9), (1 << 6) | (1 << 1));
}

}  // namespace
