#pragma once
// The name of every text the player reads. Code that shows a text names it here and never holds
// its words, so the world can report a message without knowing the player's language; the words
// of each language are in that language's table (texts/Japanese.cpp, ...), in this order.
//
// A text with %1, %2, ... takes arguments in those places (texts::format); each language puts
// them in its own order.

#include <cstdint>

enum class Text : uint16_t {
    // Title screen and its "more" menus.
    TitleNew,       // start a new game
    TitleContinue,  // continue the saved game
    TitleMore,      // the "more" menu
    MoreLogin,
    MoreNewId,  // open the page that makes a new ID
    MoreSite,   // open the service's site
    MoreSend,   // send the saved game to the service
    MoreReceive,
    MoreLanguage,  // switch the game's language

    // The command menu and its sub-menus.
    CmdTrack,
    CmdStation,
    CmdTrains,
    CmdLand,
    CmdFunctions,
    TrackLay,
    TrackRemove,
    StationBuild,
    StationRemove,
    TrainPlace,
    TrainSell,
    LandBuy,
    LandSell,
    FuncTrainNumbers,  // show the trains' numbers on the map
    FuncGuide,         // open the first steps again

    // The fund window's labels.
    FundFunds,
    FundAssets,

    // Junction, station and train windows.
    RangeTo,  // between the two ends of a timetable range
    PointStraight,
    PointCurve,
    StationStop,
    StationTurnBack,
    StationStop10,  // a ten-minute stop
    StationPass,
    StationLastMonth,  // passengers on and off last month
    StationThisMonth,
    TrainLock,  // the view follows the train
    TrainDirection,
    TrainRemove,
    TrainPassengers,  // %1 passengers aboard, padded to three places
    TrainStopped,
    TrainOffMap,  // a train list row's train that is not on the map

    // The date bar: %1 year and %3 day, each padded to two places, %2 the month's name.
    Date,
    MonthJan,
    MonthFeb,
    MonthMar,
    MonthApr,
    MonthMay,
    MonthJun,
    MonthJul,
    MonthAug,
    MonthSep,
    MonthOct,
    MonthNov,
    MonthDec,

    // The game's end and the ranking.
    RankGameOver,
    RankThisScore,
    RankAskSend,
    RankNotBest,     // the score is not above the best one sent
    RankPlace,       // %1 players ranked, %2 this player's place
    RankRegistered,  // the score is registered (the reply names no place)
    CommFailed,
    LoggingIn,
    Sending,

    // The yes/no question and the train purchase window.
    Yes,
    No,
    BuySpeed,
    BuyColour,
    BuyCost,
    BuyPace,         // the cells a model crosses in a game hour: the row's label
    BuyPaceValue,    // %1 cells an hour
    BuyUpkeepValue,  // %1 of running cost a game hour
    ArrowLeft,
    ArrowRight,

    // Score entry and the ranking result.
    EntryNickname,
    EntryComment,
    EntryConfirm,
    EntryCancel,
    EntryFieldId,        // the entry box's name for the service ID it takes
    EntryFieldPassword,  // ... and for the password
    EntryLeftOut,        // %1 typed characters the entry box could not take
    ResultContinue,
    ResultRankingList,
    ResultTitle,

    // The money panel.
    MoneyTitle,
    MoneyThisMonth,
    MoneyLastMonth,
    MoneyFares,
    MoneyRunning,
    MoneyBuilding,
    MoneySales,
    MoneyInterest,
    MoneyTotal,
    LegendTitle,
    LegendHomes,
    LegendOffices,
    LegendOwnLand,
    LegendSoldLot,
    LegendField,
    LegendForest,
    LegendTrack,
    LegendJunction,
    LegendStation,
    LegendTrain,
    LegendWater,
    MoneyHistoryPage,  // %1 the page of the month history, %2 its pages
    MoneyMonth,        // %1 the year, %2 the month's name
    MoneyFundsEnd,
    MoneyTrainsPage,  // %1 the page of the trains' figures, %2 its pages
    MoneyTrainRow,    // %1 the train's number, two digits
    MoneyNoTrains,

    // Messages of the online service and the save.
    MsgLoggingIn,
    MsgSending,
    MsgReceiving,
    AskUpload,    // before the game moves to the service
    AskDownload,  // before the service's game replaces the one on this machine
    MsgPageFailed,
    MsgLoggedIn,
    MsgLoginRefused,
    MsgSendFailed,
    MsgSent,
    MsgReceiveFailed,
    MsgReceived,
    MsgSaveUnreadable,
    MsgSaveMissing,
    MsgSaveFailed,

    // Messages of play.
    MsgPaused,
    MsgResumed,
    MsgSpeed,  // %1 the game speed, %2 the game time a real second runs at it
    MsgNo3D,
    MsgJunctionLimit,
    MsgStationLimit,
    MsgReachNoOffices,
    MsgReachNoHomes,
    MsgReachNothing,
    MsgNoFunds,
    MsgDebtBegins,
    MsgDebtCharge,  // %1 the month's charge on the debt
    MsgCollision,   // %1 column, %2 row
    AskCost,        // %1 the cost; select answers the question below it
    AskSale,        // %1 the price

    // The window's caption after the game's name, in the game.
    CaptionSpeed,  // %1 the game speed, %2 the game time a real second runs at it
    CaptionPaused,

    // What the game costs the machine, under F12: %1 a frame's paint and %2 the slowest in
    // milliseconds, %3 the work of a frame's ticks in milliseconds, %4 game hours a second.
    FrameCost,

    // The toolbar at the foot of the map: the buttons' names, a name with its key (%1 the name,
    // %2 the key), the game time one real second runs (%1 the amount), the question before
    // quitting and the word that the game was saved.
    ToolPause,
    ToolResume,
    ToolSlower,
    ToolSpeed,
    ToolFaster,
    ToolView,
    ToolFunds,
    ToolMoney,
    ToolLegend,
    ToolSave,
    ToolQuit,
    ToolNameKey,
    SpeedSeconds,
    SpeedMinutes,
    SpeedHours,
    SpeedDays,
    AskQuit,
    MsgSaved,

    // The prompt line: the running command and what select does next.
    PromptTrackStart,
    PromptTrackEnd,
    PromptTrackChoose,
    PromptTrackRemove,
    PromptTrackRemoveChoose,
    PromptStationBuild,
    PromptStationBuildChoose,
    ReachCounts,  // %1 homes, %2 offices
    PromptStationRemove,
    PromptStationRemoveChoose,
    PromptLandBuyCorner,
    PromptLandBuyOpposite,
    PromptLandBuyChoose,
    PromptLandSellCorner,
    PromptLandSellOpposite,
    PromptLandSellChoose,
    PromptTrainPlace,
    PromptTrainPlaceDirection,
    PromptTrainLock,
    PromptTrainDirection,
    PlanCost,   // %1 what the plan on screen would cost, beside the cursor's cell
    PlanPrice,  // %1 what selling the land on screen would bring

    // The timetable editors: %1 column, %2 row of the junction or station.
    DiaTitleStation,
    DiaTitleJunction,
    DiaHintFrom,
    DiaHintTo,
    DiaHintNext,

    // The map information for the cell under the resting pointer or the cursor. Its window
    // grows with its lines, so these say things in full in either language.
    InfoCell,   // %1 what stands there, %2 column, %3 row
    InfoLevel,  // %1 homes or offices, %2 their level, 1..7
    InfoTrack,  // plain track, no junction
    InfoJunction,
    InfoStation,
    InfoForSale,            // %1 what buying the cell costs, clearing included
    InfoOwnLand,            // %1 what selling it brings
    InfoOwnBuilt,           // the player's land under track or a station
    InfoJunctionNow,        // %1 the way it is set now, %2 the other way, %3 when it changes
    InfoJunctionAllDay,     // %1 the way it is set all day
    InfoWayStraight,        // a junction set straight on
    InfoWayCurve,           // a junction set to its branch
    InfoStationNow,         // %1 what trains do at the station this half-hour
    InfoStationPassengers,  // %1 passengers on and off this month, %2 last month
    InfoTrain,              // %1 the train's number, %2 its speed figure, %3 cells an hour
    InfoTrainAboard,        // %1 passengers aboard
    InfoTrainThisMonth,     // %1 fares, %2 running cost, %3 fares less running cost
    InfoTrainLastMonth,
    InfoTrainStanding,  // %1 game minutes before it leaves
    InfoTrainHeading,   // %1 the way it runs
    InfoRuleStop,       // what trains do at a station: wait for the departure mark,
    InfoRuleTurnBack,   // wait and turn back, stop ten minutes, run through
    InfoRuleStop10,
    InfoRulePass,
    DirNorth,  // the eight ways, clockwise from up the map
    DirNorthEast,
    DirEast,
    DirSouthEast,
    DirSouth,
    DirSouthWest,
    DirWest,
    DirNorthWest,

    // The first steps a new game shows: a title and its lines, each within 38 half-width cells.
    GuideTitle,
    GuideLine1,
    GuideLine2,
    GuideLine3,
    GuideLine4,
    GuideLine5,
    GuideLine6,
    GuideLine7,
    GuideLine8,
    GuideLine9,
    GuideLine10,

    // Why the world refused a command of the player (World::check); the shortage of funds and
    // the station limit are the messages above.
    RefuseOffMap,  // a cell off the map
    RefuseNoTrack,
    RefuseCannotBuild,  // track or a station stands there
    RefuseNoStation,
    RefuseNoJunction,
    RefuseNoTrainSlot,  // a train slot outside 0..39
    RefuseSlotTaken,    // buying into a slot that holds a train
    RefuseNoModel,
    RefuseNoTrainOffMap,  // placing or selling needs an owned train off the map
    RefuseNoTrainOnMap,   // removing or turning needs a train on the map
    RefuseNoFreeTrack,    // placing needs track with no train on it
    RefuseDirection,
    RefuseHalfHour,
    RefuseSetting,  // a switch outside 0..1 or a stop rule outside 0..5

    Count
};
