// Track: the eight directions, junctions, laying straight runs toward a cell and removing
// track cell by cell.
#include <climits>
#include <type_traits>

#include "base/Math.h"
#include "world/World.h"

namespace {

bool onMap(int y, int x) {
    return y >= 0 && y < World::MAP && x >= 0 && x < World::MAP;
}

int opposite(int d) {
    return (d + 4) & 7;
}

}  // namespace

// The lowest direction in a track mask, -1 for an empty mask.
int World::getVector(int m) {
    for (int d = 0; d < 8; d++) {
        if (m & (1 << d)) return d;
    }
    return -1;
}

// How far apart two directions turn, 0 (same) to 4 (opposite).
int World::getVectorDiff(int v, int w) {
    int x = abs(v - w);
    if (x > 4) x = 8 - x;
    return x;
}

// The turn between the lowest directions of two masks.
int World::getVectorDiffFromD(int a, int b) {
    return getVectorDiff(getVector(a), getVector(b));
}

// The turn between two directions, as the trains use it.
int World::diffVector(int a, int b) {
    return getVectorDiff(a, b);
}

// The next direction after v, turning clockwise, that the mask leaves by. An empty mask has
// none, so v itself comes back (a train whose track was removed keeps its heading).
int World::nextVector(int m, int v) {
    for (int i = 1; i <= 8; i++) {
        int w = (v + i) & 7;
        if (m & (1 << w)) return w;
    }
    return v;
}

// The eight-way direction from cell (w, v) toward cell (y, x); 0 when they are the same cell.
int World::getDirection(int y, int x, int w, int v) {
    int a = Math::atan2(x - v, y - w);
    int d = (a + 256) / 512;
    return d == 8 ? 0 : d;
}

// The axis of a mask: 0 up-down, 1 up-right, 2 left-right, 3 down-right.
int World::getDirection(int p) {
    if (p & 17) return 0;
    if (p & 34) return 1;
    if (p & 68) return 2;
    if (p & 136) return 3;
    return 0;
}

// The angle between the axes of two masks in steps of 45 degrees, 0..2.
int World::getAngle(int pa, int pb) {
    int x = abs(getDirection(pa) - getDirection(pb));
    if (x >= 2) x = 4 - x;
    return x;
}

// The junction mask made by adding bit a to mask b, or -1 when they cannot form a junction:
// one straight pair plus one branch 45 degrees off it.
int World::checkAddPoint(int a, int b) {
    a &= 0xFF;
    b &= 0xFF;
    if (a & b) return -1;
    int u = a | b;
    int pair = 0;
    for (int p : {17, 34, 68, 136}) {
        if ((u & p) == p) pair = p;
    }
    if (pair == 0) return -1;
    int rest = u & ~pair;
    if (countBitByte(rest) != 1) return -1;
    if (getAngle(pair, rest) > 1) return -1;
    return u;
}

// The lowest free junction slot; with s != 0 it is also taken for cell (y, x) with every
// switch bit cleared. -1 when the table is full.
int World::addPoint(int y, int x, int s) {
    int j = searchFreePoint();
    if (j < 0 || s == 0) return j;
    PointY[j] = static_cast<int8_t>(y);
    PointX[j] = static_cast<int8_t>(x);
    for (int i = 0; i < 6; i++)
        PointDD[j * 6 + i] = 0;
    return j;
}

// Records one cell of the plan preview; a full record keeps what it has.
void World::addPlanCell(int y, int x, int bits) {
    if (!onMap(y, x) || m_iPlanCount >= CELLS) return;
    m_swaPlanYX[m_iPlanCount] = static_cast<int16_t>(y * MAP + x);
    m_baPlanBits[m_iPlanCount] = static_cast<uint8_t>(bits);
    m_iPlanCount++;
}

namespace {

// The straight run from `from` toward `to`, walked the same way whether it is priced on a const
// world, planned or laid (lay), so a run laid on an unchanged map is exactly the run last
// planned. Planning records the cells to draw and says when the junction table is full; laying
// changes the map as it goes; pricing changes nothing.
template <class W>
World::RailRun walkRail(W& w, cmd::Cell from, cmd::Cell to, bool lay) {
    constexpr bool kWritable = !std::is_const_v<W>;
    const bool plan = kWritable && !lay;
    int d = World::getDirection(to.y, to.x, from.y, from.x) & 7;
    const int through = (1 << d) + (1 << opposite(d));
    auto dist = [&](int y, int x) { return (y - to.y) * (y - to.y) + (x - to.x) * (x - to.x); };
    World::RailRun run;
    run.end = from;
    int64_t price = 0;
    int prev = INT_MAX;
    int cur = -1;
    int k = 0;
    int py = from.y;
    int px = from.x;
    // No anchor on the map, or an anchor on a station: a station never becomes track.
    if (!onMap(py, px) || w.getMapTyp(py, px) == CELL_STATION) return run;
    while (cur < prev) {
        const int typ = w.getMapTyp(py, px);
        if (typ == CELL_TRACK) {
            const int mask = w.getMapPrm(py, px) & 0xFF;
            if (World::countBitByte(mask) == 1) {
                // A track end is joined only where the joint bends by 45 degrees at most.
                const int delta = World::getVectorDiff(World::getVector(mask), d);
                if (k == 0 ? delta < 3 : delta > 1) break;
            } else {
                const int b = k == 0 ? 1 << d : 1 << opposite(d);
                const int joined = World::checkAddPoint(b, mask);
                if (joined == -1) break;
                if (!lay) {
                    const int slot = w.searchFreePoint();
                    if constexpr (kWritable) {
                        if (plan) w.addPlanCell(py, px, b);
                        if (plan && slot == -1 && w.m_pEvents)
                            w.m_pEvents->message(Text::MsgJunctionLimit, 1000);
                    }
                    if (slot == -1) break;
                } else if constexpr (kWritable) {
                    if (w.addPoint(py, px, 1) == -1) break;
                    w.setMapTyp(py, px, CELL_TRACK, joined);
                }
                run.end = {py, px};
                price += 500;
                // A run that meets the middle of a track ends in the junction.
                if (k > 0) break;
            }
        }

        prev = dist(py, px);
        const int ny = py + World::getVY(d);
        const int nx = px + World::getVX(d);
        cur = dist(ny, nx);
        int bits = through;
        const int ntyp = w.getMapTyp(ny, nx);
        const int nmask = w.getMapPrm(ny, nx) & 0xFF;
        const bool blocked = cur >= prev || (typ == CELL_TRACK && k > 0) ||
                             (ntyp == CELL_TRACK && World::countBitByte(nmask) != 1 &&
                              World::checkAddPoint(1 << opposite(d), nmask) == -1) ||
                             !onMap(ny, nx) || ntyp == CELL_STATION;
        if (blocked) {
            prev = -1;
            if (k == 0) break;
            // This cell is the far end: its one bit points back along the run.
            d = opposite(d);
            bits = 1 << d;
        } else if (k == 0) {
            bits = 1 << d;
        }

        int cost = 36;
        if (typ == CELL_FOREST) {
            cost = 136;
        } else if (isBuilding(typ)) {
            cost = World::getBuildingPrice(typ);
        }
        if (typ == CELL_TRACK) {
            bits = (1 << d) | (w.getMapPrm(py, px) & 0xFF);
            price += cost / 2;
            if (k > 0) prev = -2;
        } else {
            price += cost;
        }
        // Land not yet owned is bought with the run; a track cell's price counts again too.
        int land = 0;
        if (typ != CELL_OWN) {
            land = w.getLandValue(py, px);
            price += land;
        }

        if constexpr (kWritable) {
            if (plan) {
                w.addPlanCell(py, px, bits);
            } else {
                w.setMapTyp(py, px, CELL_TRACK, bits);
                w.m_la[LA_ASSETS] += land;
            }
        }
        run.end = {py, px};
        k++;
        py = ny;
        px = nx;
    }
    run.price = price;
    return run;
}

}  // namespace

// Plans (s = 0) or lays (s = 1) a straight run from the anchor toward a cell, without paying.
// Planning records the cells the preview draws and leaves the price in m_sqwCost.
World::RailRun World::extendRail(cmd::Cell from, cmd::Cell to, int s) {
    if (s == 0) m_iPlanCount = 0;
    const RailRun run = walkRail(*this, from, to, s != 0);
    if (s == 0) m_sqwCost = run.price;
    return run;
}

// What laying the run from the anchor toward a cell would cost, as planning prices it.
World::RailRun World::priceRail(cmd::Cell from, cmd::Cell to) const {
    return walkRail(*this, from, to, false);
}

// Lays the run from the anchor toward a cell and pays for it; the next run goes on from the
// end it returns.
World::RailRun World::constructRail(cmd::Cell from, cmd::Cell to) {
    const RailRun run = extendRail(from, to, 1);
    addFund(-run.price, BOOK_BUILDING);
    return run;
}

// Removes the track on a cell for 100, leaving owned land; its neighbours lose the bits that
// pointed at it. Returns 1, or 0 when the cell holds no track.
int World::removeRail(cmd::Cell c) {
    if (getMapTyp(c.y, c.x) != CELL_TRACK) return 0;
    const int m = getMapPrm(c.y, c.x) & 0xFF;
    for (int d = 0; d < 8; d++) {
        if (m & (1 << d)) removeRail_main({c.y + getVY(d), c.x + getVX(d)}, 1 << opposite(d));
    }
    setMapTyp(c.y, c.x, CELL_OWN, 0);
    addFund(-RAIL_REMOVAL, BOOK_BUILDING);
    if (countBitByte(m) == 3) freePoints(c.y, c.x);
    return 1;
}

// Takes bit p from the track on neighbour cell c of a removed track; track left with no bit
// becomes owned land. A neighbour without that bit keeps its mask: removing never adds track.
// A junction that loses a way is a junction no more, and its slot and timetable are freed.
void World::removeRail_main(cmd::Cell c, int p) {
    const int ny = c.y;
    const int nx = c.x;
    if (getMapTyp(ny, nx) != CELL_TRACK) return;
    const int before = getMapPrm(ny, nx) & 0xFF;
    const int mask = before & ~p;
    if (mask == 0) {
        setMapTyp(ny, nx, CELL_OWN, 0);
    } else {
        setMapPrm(ny, nx, mask);
    }
    if (countBitByte(before) == 3 && countBitByte(mask) != 3) freePoints(ny, nx);
}

// Frees every junction slot at cell (y, x) with its switch bits, so that neither counts toward
// the junction limit nor comes back should the cell be a junction again.
void World::freePoints(int y, int x) {
    for (int j = 0; j < POINTS; j++) {
        if (PointY[j] == -1 || PointY[j] != y || PointX[j] != x) continue;
        PointY[j] = -1;
        for (int i = 0; i < 6; i++)
            PointDD[j * 6 + i] = 0;
    }
}
