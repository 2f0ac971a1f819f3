#pragma once
// The player's commands on the world. Each is a value that names everything it acts on (cells,
// train slots, half-hours), so the keys, the mouse, the scenario tool and the tests give the
// world the same command; World::check says what it would cost or why the world refuses it,
// changing nothing, and World::apply carries it out after the same check.

#include <cstdint>
#include <optional>
#include <variant>

#include "texts/TextId.h"

namespace cmd {

// A map cell: row y (0 at the bottom), column x.
struct Cell {
    int y = 0;
    int x = 0;
    bool operator==(const Cell&) const = default;
};

// Lays a straight run of track from the anchor `from` toward `to`, buying the land under it;
// funds and assets together must be more than its price.
struct LayTrack {
    Cell from, to;
};
// Removes the track on a cell for 100, leaving owned land.
struct RemoveTrack {
    Cell cell;
};
// Builds a station on a cell for 20,000 and the land when it is not owned yet.
struct BuildStation {
    Cell cell;
};
// Removes the station on a cell for 1,000; the land stays owned.
struct RemoveStation {
    Cell cell;
};
// Buys the land of the rectangle between two corners, both included.
struct BuyLand {
    Cell corner1, corner2;
};
// Sells the owned land of the rectangle between two corners for 95 % of its price.
struct SellLand {
    Cell corner1, corner2;
};
// Buys a train of a model (0..27) into an empty slot (0..39).
struct BuyTrain {
    int slot = 0;
    int model = 0;
};
// Puts an owned train that is off the map on a free track cell, facing one of its directions
// (0 up, clockwise to 7), for 500.
struct PlaceTrain {
    int slot = 0;
    Cell cell;
    int dir = 0;
};
// Points a train on the map along its own direction or a track direction of its cell.
struct TurnTrain {
    int slot = 0;
    int dir = 0;
};
// Takes a train off the map for 500; it stays owned.
struct RemoveTrain {
    int slot = 0;
};
// Sells an owned train that is off the map.
struct SellTrain {
    int slot = 0;
};
// Sets the switch of the junction on a cell for one half-hour (0..47): 0 straight, 1 curve.
struct SetSwitch {
    Cell cell;
    int halfHour = 0;
    int way = 0;
};
// Sets the stop rule of the station on a cell for one half-hour (0..47), a RULE_ value with
// or without the departure mark (0..5).
struct SetStopRule {
    Cell cell;
    int halfHour = 0;
    int rule = 0;
};

// Every command the player gives the world.
using Command =
    std::variant<LayTrack, RemoveTrack, BuildStation, RemoveStation, BuyLand, SellLand, BuyTrain,
                 PlaceTrain, TurnTrain, RemoveTrain, SellTrain, SetSwitch, SetStopRule>;

// What the world answers a command: why it refused, or what it costs.
struct Outcome {
    // The reason shown to the player when the world refuses; empty when it takes the command.
    std::optional<Text> refused;
    // What the command takes from the funds; a sale's proceeds are negative.
    int64_t cost = 0;
    // LayTrack: the cell the run ends at, where the next run goes on from; `from` when nothing
    // is laid.
    Cell end{-1, -1};
    explicit operator bool() const { return !refused; }
};

}  // namespace cmd
