#pragma once
// What the world's numbered slots and codes mean. The arrays keep their short names and
// numbered slots, which are also the layout of the saved game; these names say what each
// slot holds, so code reads m_la[LA_FUNDS] where the record holds m_la[1].
//
// The world's arrays (see World.h for their sizes):
//   m_sbaMapTyp  cell kind (CellKind below), one byte per cell, cell index row * 64 + column
//   m_sbaMapPrm  what the kind needs: a track cell's direction bits, a station's slot, a
//                building's boarding counter (0 or below: how long nobody boarded there)
//   m_sbaMapPr2  a building's arrival counter, 0..99
//   m_sbaMapVal  land value level, -1..127
//   PointY, PointX, PointDD              junctions: cell (row -1 for a free slot) and the
//                                        48 half-hours' switch bits
//   StationY, StationX, StationDD        stations: cell (row -1 for a free slot) and the stop
//                                        rule of each half-hour
//   StationPDH, StationPDO               demand of homes and of offices at a station
//   StationPLM, StationPTM               passengers last month and this month
//   TrainY, TrainX, TrainV, TrainC       trains: cell (row -2 for a free slot, -1 owned but
//                                        off the map), direction, time in the cell
//   TrainSP, TrainTyp, TrainClr          stop timer (negative while standing), model, colour
//   TrainaSS, TrainaPaH, TrainaPaO       16 passenger groups a train: boarding station, people
//                                        from homes, people from offices
//   BuyTrainClr                          the colour each model is bought in
//   RndMap                               the shuffled cell order of the development sweep

// The 64-bit slots, m_la.
enum LongSlot : int {
    LA_CLOCK = 0,    // game clock, game milliseconds since 1970-01-01 00:00
    LA_FUNDS = 1,    // funds; below zero is a debt
    LA_RUNNING = 2,  // running cost owed by the trains, in hundred-thousandths of a unit
    LA_ASSETS = 3,   // book value of the land, stations and trains the player owns
    LA_SENT = 4,     // the score last sent to the ranking, 0 when none
    // 5..7 are kept in the saved game and used by nothing.
};

// The 16-bit slots, m_swa: the development sweep and where the player looks.
enum ShortSlot : int {
    SW_SWEEP = 0,     // index into RndMap of the next cell the development sweep values
    SW_SCALE = 1,     // view scale 3..48: 2D cell size, 3D view width and cursor step
    SW_FINE_Y = 2,    // 3D cursor row, in sixteenths of a cell
    SW_FINE_X = 3,    // 3D cursor column, in sixteenths of a cell
    SW_SCREEN_Y = 4,  // 2D cursor row on the screen, in cells from the bottom
    SW_SCREEN_X = 5,  // 2D cursor column on the screen, in cells from the left
    SW_CURSOR_Y = 6,  // the cursor cell's map row
    SW_CURSOR_X = 7,  // the cursor cell's map column
    SW_SCROLL_Y = 8,  // map row shown at screen row 0; may be negative
    SW_SCROLL_X = 9,  // map column shown at screen column 0; may be negative
};

// The 8-bit slots, m_sba.
enum ByteSlot : int {
    SB_SAVED = 0,      // 1 once any save was written
    SB_WHOLE = 1,      // 1 when the last save holds the whole world, 0 the header alone
    SB_RANK_SENT = 2,  // 1 once this game's final score was sent
    SB_HOLD = 3,       // clock hold: bit 0 the player's pause, +2 per window that stops the
                       // clock, 1 after a collision; the clock runs while it is 0 or below
    SB_SPEED = 4,      // game speed 1..25: a frame runs 2^(speed - 1) game ms per real ms
    SB_FUND = 5,       // bit 0: the fund window is shown
    SB_3D = 6,         // 1 while the 3D view is on
};

// Cell kinds, m_sbaMapTyp.
enum CellKind : int {
    CELL_OWN = 0,     // land the player owns, nothing on it
    CELL_VACANT = 1,  // a vacant lot: land the player sold
    CELL_FIELD = 2,   // open ground
    CELL_FOREST = 3,
    CELL_TRACK = 4,    // parameter: the direction bits of the track
    CELL_STATION = 5,  // parameter: the station's slot
    CELL_HOME = 6,     // homes of level 0; CELL_HOME + L for level L, 0..6
    CELL_HOME_TOP = 12,
    CELL_OFFICE = 13,  // offices of level 0; CELL_OFFICE + L for level L, 0..6
    CELL_OFFICE_TOP = 19,
};

// A station's stop rule for a half-hour, StationDD: the rule in the low two bits and the
// departure mark above them (only stop and turn back carry one).
enum StopRule : int {
    RULE_STOP = 0,        // stop until the next departure mark
    RULE_TURN_BACK = 1,   // the same, and turn back
    RULE_SHORT_STOP = 2,  // stop ten minutes
    RULE_PASS = 3,        // run through
    RULE_MASK = 3,        // the bits of the rule
    RULE_DEPARTS = 4,     // the departure mark: trains leave at the end of this half-hour
};

// Whether a cell kind is a building: homes or offices of any level.
constexpr bool isBuilding(int kind) {
    return kind >= CELL_HOME && kind <= CELL_OFFICE_TOP;
}

// The running command of the game screen, m_iCmdNow: each command's steps, the last one
// its cost question.
enum CommandMode : int {
    CMD_NONE = 0,                // the free map cursor, the command menu or the train list
    CMD_BUY_LAND = 50,           // buy land: the first corner
    CMD_BUY_LAND_END = 51,       // the opposite corner
    CMD_BUY_LAND_ASK = 52,       // its cost question
    CMD_SELL_LAND = 60,          // sell land: the first corner
    CMD_SELL_LAND_END = 61,      // the opposite corner
    CMD_SELL_LAND_ASK = 62,      // its price question
    CMD_LAY_TRACK = 100,         // lay track: the start
    CMD_LAY_TRACK_END = 101,     // the end, the plan following the cursor
    CMD_LAY_TRACK_ASK = 102,     // its cost question
    CMD_REMOVE_TRACK = 110,      // remove track: the cell
    CMD_REMOVE_TRACK_ASK = 111,  // its cost question
    CMD_BUILD_STATION = 200,     // build a station: the cell
    CMD_BUILD_STATION_ASK = 201,
    CMD_REMOVE_STATION = 210,  // remove a station: the cell
    CMD_REMOVE_STATION_ASK = 211,
    CMD_BUY_TRAIN = 300,    // the purchase window
    CMD_PLACE_TRAIN = 310,  // place a train: the cell
    CMD_TURN_TRAIN = 311,   // its direction
};
