#pragma once
// What every screen shares: the key indices of the keypad roles and the basic colours.

#include "world/names.h"

// Key indices of the per-frame key states: the arrows, select and cancel, quit, then the
// function keys in the order of their keypad digits.
constexpr int kUp = 0, kDown = 1, kLeft = 2, kRight = 3, kSelect = 4, kCancel = 5;
constexpr int kQuit = 8;
constexpr int kPause = 10, kSlower = 11, kFaster = 12, kZoomIn = 13, kZoomOut = 14, kView = 15;
constexpr int kFundKey = 16, kMoneyKey = 17, kLegendKey = 18, kInfoKey = 19, kFrameKey = 20;

// What every window that stops the clock adds to the clock hold while it is open.
constexpr int kHold = 2;

// About half a second of frames: how long the pointer rests before a tooltip or the map
// information shows.
constexpr int kRestFrames = 30;
// The most lines the map information has for one cell.
constexpr int kInfoLines = 10;

// Whether the running command waits on its cost question (track laid or removed, a station
// built or removed, land bought or sold): select or a click answers it.
constexpr bool isCostQuestion(int cmdNow) {
    return cmdNow == CMD_LAY_TRACK_ASK || cmdNow == CMD_REMOVE_TRACK_ASK ||
           cmdNow == CMD_BUILD_STATION_ASK || cmdNow == CMD_REMOVE_STATION_ASK ||
           cmdNow == CMD_BUY_LAND_ASK || cmdNow == CMD_SELL_LAND_ASK;
}

// Colours as 0xRRGGBB: menu text, menu background, and the grey of what cannot be chosen.
constexpr int kWhite = 0xFFFFFF;
constexpr int kBlack = 0x000000;
constexpr int kGrey = 0x666666;

// The money panel's columns, in half-width characters of its font: the kinds' names, then the
// amounts of this month and of last month, each right-aligned in its column, a blank between.
constexpr int kMoneyLabel = 8, kMoneyDigits = 10;
// The month history's columns: the month, then two figures of it on each page, each
// right-aligned in its column after a blank; the twelve months closed last, oldest first.
constexpr int kHistoryFigures = 2, kHistoryDigits = 10, kHistoryMonths = 12;
// The colour of each kind of money movement in the month history's chart (fares, running
// costs, construction and purchases, sales, the debt charge), which its table's names wear too.
constexpr int kChartKind[5] = {0x33CC33, 0xFF3333, 0xFF9900, 0x33CCCC, 0xCC33CC};
// The chart's funds at a month's end, above zero and below.
constexpr int kChartFunds = 0x3399FF, kChartDebt = 0xFF3333;

// The purchase window's items in the order the layout makes them: the row labels, the model
// row's arrows and three speed figures, the colour row's strip and its red, green and blue
// values, then the price, the pace and the running cost beside their labels.
enum BuyItem {
    BUY_SPEED_LABEL,
    BUY_COLOUR_LABEL,
    BUY_COST_LABEL,
    BUY_LEFT,
    BUY_SPEED_FIRST,  // three figures, slowest first
    BUY_RIGHT = BUY_SPEED_FIRST + 3,
    BUY_STRIP,
    BUY_RED,  // then green and blue
    BUY_PRICE = BUY_RED + 3,
    BUY_PACE_LABEL,
    BUY_PACE,
    BUY_UPKEEP_LABEL,
    BUY_UPKEEP,
};
