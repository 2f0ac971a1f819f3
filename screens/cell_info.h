#pragma once
// The map information: what a cell of the world holds and what is happening there, as the
// lines a player reads when the pointer rests on the cell or the information key asks for the
// cursor's cell. Everything comes from the world as it stands; nothing is kept.

#include <vector>

#include "base/J_String.h"
#include "world/World.h"

// The lines for cell (y, x): what stands there and where, its land (price to buy, or what
// selling brings), then for a junction its way now and its next change, for a station what
// trains do there this half-hour, its passengers this month and last and what it reaches,
// and for a train on the cell its number, speed, passengers, what it earned less what it cost
// this month and last, and whether it stands or where it runs. None off the map.
std::vector<J_String> cellInfo(const World& w, int y, int x);
