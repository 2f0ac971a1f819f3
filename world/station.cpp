// Stations: building and removing them on a cell, and the distance that fares pay for.
#include "base/Math.h"
#include "world/World.h"

// A station's price with the land under it when the player does not own it yet.
int64_t World::getStationCost(cmd::Cell c) const {
    return STATION_PRICE + (getMapTyp(c.y, c.x) != CELL_OWN ? getLandValue(c.y, c.x) : 0);
}

// Builds a station on a cell in the lowest free slot and pays for it: 20,000, of which 16,000
// is booked as assets, plus the land when the player does not own it yet. Returns the slot, or
// -1 when every slot is taken or the cell cannot hold a station (track, a station, off the
// map); then nothing changes.
int World::constructStation(cmd::Cell c) {
    const int cy = c.y;
    const int cx = c.x;
    const int typ = getMapTyp(cy, cx);
    if (typ < 0 || typ == CELL_TRACK || typ == CELL_STATION) return -1;
    const int i = searchFreeStation();
    if (i < 0) return -1;
    StationY[i] = static_cast<int8_t>(cy);
    StationX[i] = static_cast<int8_t>(cx);
    for (int s = 0; s < 48; s++)
        StationDD[i * 48 + s] = 2;
    StationPLM[i] = 0;
    StationPTM[i] = 0;
    if (typ != CELL_OWN) {
        const int land = getLandValue(cy, cx);
        m_la[LA_ASSETS] += land;
        addFund(-land, BOOK_BUILDING);
    }
    setMapTyp(cy, cx, CELL_STATION, i);
    m_la[LA_ASSETS] += 16000;
    addFund(-STATION_PRICE, BOOK_BUILDING);
    return i;
}

// Removes the station on a cell for 1,000; the land stays owned and the slot keeps its schedule
// and counters until a new station takes it. Returns 1, or 0 when the cell holds no station.
int World::removeStation(cmd::Cell c) {
    const int cy = c.y;
    const int cx = c.x;
    if (getMapTyp(cy, cx) != CELL_STATION) return 0;
    const int i = searchStationIndex(cy, cx);
    if (i >= 0) StationY[i] = -1;
    setMapTyp(cy, cx, CELL_OWN, 0);
    addFund(-STATION_REMOVAL, BOOK_BUILDING);
    return 1;
}

// Distance in whole cells between the cells of stations a and b; 0 for a slot number
// outside the table.
int World::distance(int a, int b) const {
    if (a < 0 || a >= STATIONS || b < 0 || b >= STATIONS) return 0;
    const int dy = StationY[a] - StationY[b];
    const int dx = StationX[a] - StationX[b];
    return Math::sqrt(dy * dy + dx * dx);
}
