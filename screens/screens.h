#pragma once
// The table of screens: one row for each state the game object can show, saying what a frame
// does there, what it draws and what the pointer reaches. The loop, the paint, the mouse, the
// program and the tools read the row of the current state; nothing relies on the order of the
// states. A new screen is a state, a file with its row's three routines, and its line in the
// table (screens/screens.cpp).

#include "game/MainCanvas.h"

class Graphics;

// What takes the pointer on the screen as it stands, in the order the frame hands out the keys.
struct PointerTarget {
    enum Kind { None, Menu, YesNo, Dismiss, Cost, Map, TrainList, Follow, Arrow, Timetable };
    Kind kind = None;
    int window = -1;  // Menu, Timetable: the command window; YesNo: the rows above the answers
    int bSub = 0;     // YesNo: the purchase window's behaviour
};

// The pointer reaching nothing: a screen that takes no clicks.
inline PointerTarget noTarget(const MainCanvas&) {
    return {};
}

// The pointer reaching command window n's items.
inline PointerTarget menuTarget(int window) {
    return {PointerTarget::Menu, window, 0};
}

struct ScreenRow {
    ScreenState state;
    bool shown;     // the windows exist: the state is painted, ticked and takes the quit key
    bool inGame;    // a game is under way: quitting or closing saves it, the loop keeps it saved
    bool showsMap;  // the map is drawn behind the windows, by the 3D view while it is on
    // One frame while no exchange with the service is under way: the keys, and the clock
    // where it runs (elapsedMs of real time since the last frame).
    void (*tick)(MainCanvas& g, int elapsedMs);
    // Draws the state's windows, in order, into the frame being painted.
    void (*paint)(MainCanvas& g, Graphics& out);
    // What a click or a turn of the wheel reaches.
    PointerTarget (*pointer)(const MainCanvas& g);
};

// The row of state s; a number that names no state gets the row of a screen not yet shown.
const ScreenRow& screenRow(int s);

// What has the keys and the pointer on the game screen, highest first: the key frame and the
// mouse follow this one order.
enum class GameLayer {
    QuitQuestion,       // "save and quit?"
    Guide,              // the first steps
    CostQuestion,       // a command's cost, asked before it is carried out
    Purchase,           // the purchase window
    CommandMenu,        // the command menu and its sub-menus
    JunctionTimetable,  // a junction's timetable
    StationTimetable,   // a station's timetable
    TrainCommands,      // a train's command menu
    TrainFollow,        // the view following a train
    MapCursor,          // a command waiting for a cell
    TrainList,          // the train list and its sub-menu
    DirectionChoice,    // a train's direction being chosen
    Map,                // nothing open: the map itself
};
GameLayer gameLayer(const MainCanvas& g);
