#pragma once
// The toolbar's buttons, left to right: what each shows, its name, and the key it presses. A
// click on a button presses its key, so a new button is one more row.

#include <iterator>

#include "screens/ui.h"
#include "texts/TextId.h"
#include "world/names.h"

// What a button shows, and for the few that press no plain key, what it does instead.
enum class ToolShows {
    Pause,   // pause, or resume while the player's pause holds the clock
    Slower,  //
    Speed,   // the game time one real second runs; no button
    Faster,  //
    View,    // the 3D view
    Funds,   // the fund window
    Money,   // the money panel
    Legend,  // the map's legend
    Save,    // saves the game as the periodic save does
    Quit,    // asks first, then presses the quit key
};

constexpr int kNoKey = -1;

struct ToolButton {
    ToolShows shows;
    Text name;
    int key;
};

inline constexpr ToolButton kToolbar[] = {
    {ToolShows::Pause, Text::ToolPause, kPause},
    {ToolShows::Slower, Text::ToolSlower, kSlower},
    {ToolShows::Speed, Text::ToolSpeed, kNoKey},
    {ToolShows::Faster, Text::ToolFaster, kFaster},
    {ToolShows::View, Text::ToolView, kView},
    {ToolShows::Funds, Text::ToolFunds, kFundKey},
    {ToolShows::Money, Text::ToolMoney, kMoneyKey},
    {ToolShows::Legend, Text::ToolLegend, kLegendKey},
    {ToolShows::Save, Text::ToolSave, kNoKey},
    {ToolShows::Quit, Text::ToolQuit, kQuit},
};

constexpr int kToolButtons = static_cast<int>(std::size(kToolbar));
