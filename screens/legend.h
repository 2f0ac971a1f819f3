#pragma once
// The map's legend: a row for each thing the map shows, with the swatch it is drawn with in
// each view and its name. The swatches take their colours from the map views' own, so the
// legend shows what the map draws.

#include <iterator>

#include "screens/palette.h"
#include "texts/TextId.h"
#include "world/names.h"

// What a swatch draws over its fill: nothing, the levels of a building kind, or the mark the
// map draws for track, a junction, a station or a train.
enum class LegendMark { Fill, Levels, Track, Junction, Station, Train };

constexpr int kNoKind = -1;

struct LegendRow {
    Text name;
    LegendMark mark;
    int firstKind, lastKind;  // the cell kinds the row stands for; kNoKind for none
    int flat;                 // the 2D fill, or the first level's
    int model;                // the 3D model's colour: its ground, sides or body
};

inline constexpr LegendRow kLegend[] = {
    {Text::LegendHomes, LegendMark::Levels, CELL_HOME, CELL_HOME_TOP, kCellColor[CELL_HOME],
     buildingSide(false, 0)},
    {Text::LegendOffices, LegendMark::Levels, CELL_OFFICE, CELL_OFFICE_TOP, kCellColor[CELL_OFFICE],
     buildingSide(true, 0)},
    {Text::LegendOwnLand, LegendMark::Fill, CELL_OWN, CELL_OWN, kCellColor[CELL_OWN],
     kGroundColor[CELL_OWN]},
    {Text::LegendSoldLot, LegendMark::Fill, CELL_VACANT, CELL_VACANT, kCellColor[CELL_VACANT],
     kGroundColor[CELL_VACANT]},
    {Text::LegendField, LegendMark::Fill, CELL_FIELD, CELL_FIELD, kCellColor[CELL_FIELD],
     kGroundColor[CELL_FIELD]},
    {Text::LegendForest, LegendMark::Fill, CELL_FOREST, CELL_FOREST, kCellColor[CELL_FOREST],
     kGroundColor[CELL_FOREST]},
    {Text::LegendTrack, LegendMark::Track, CELL_TRACK, CELL_TRACK, kCellColor[CELL_TRACK],
     kGroundColor[CELL_TRACK]},
    {Text::LegendJunction, LegendMark::Junction, kNoKind, kNoKind, kCellColor[CELL_TRACK],
     kGroundColor[CELL_TRACK]},
    {Text::LegendStation, LegendMark::Station, CELL_STATION, CELL_STATION, kCellColor[CELL_STATION],
     kPlatformTop},
    {Text::LegendTrain, LegendMark::Train, kNoKind, kNoKind, kCellColor[CELL_TRACK], kTrainRoof},
    {Text::LegendWater, LegendMark::Fill, kNoKind, kNoKind, kMapSea, kSea3D},
};

constexpr int kLegendRows = static_cast<int>(std::size(kLegend));
