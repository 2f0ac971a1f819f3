// Passengers: the buildings around a station board a train when its stop ends, alight into
// the buildings around stations far enough from where they boarded, pay fares and raise the
// stations' demand; every hour the buildings' counters recover and neglected buildings decay.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "world/World.h"
#include "world/boarding.h"

using namespace boarding;

namespace {

constexpr int kGroups = 16;
constexpr int kRings = 15;
constexpr int kFull = 250;        // passengers aboard beyond which a ring gives only its first cell
constexpr int kFareDist = 6;      // the shortest ride, in cells, on which anyone alights
constexpr int kManyChanges = 16;  // changed cells beyond which every catchment list is remade

// Adds passengers to a station's count or demand. The count stops at the largest 32-bit number
// instead of wrapping round, and never goes below none.
void addCount(int32_t& count, int n) {
    count = static_cast<int32_t>(std::clamp<int64_t>(int64_t{count} + n, 0, INT32_MAX));
}

// One cell of a station's catchment: its offset, its ring, and the row step it belongs to
// (numbered through the whole catchment in walking order).
struct CatchCell {
    int8_t dy, dx, l;
    int16_t step;
};

constexpr int kCatchCells = 2 * kRings * (kRings + 1);  // ring l holds 4l cells

// The catchment in walking order: ring by ring, each ring from the row below the station to
// the row above it, the left cell of a row before the right one.
struct Catchment {
    CatchCell c[kCatchCells]{};
    int ringStart[kRings + 2]{};
    constexpr Catchment() {
        int i = 0;
        int16_t step = 0;
        for (int l = 1; l <= kRings; l++) {
            ringStart[l] = i;
            for (int dy = -l; dy <= l; dy++, step++) {
                const int e = l - (dy < 0 ? -dy : dy);
                c[i++] = {static_cast<int8_t>(dy), static_cast<int8_t>(-e), static_cast<int8_t>(l),
                          step};
                if (e != 0) {
                    c[i++] = {static_cast<int8_t>(dy), static_cast<int8_t>(e),
                              static_cast<int8_t>(l), step};
                }
            }
        }
        ringStart[kRings + 1] = i;
    }
};

constexpr Catchment kCatch;

// The first factor of a building's share for each hour and draw: weight x (draw + 200) / 200.
struct ShareOfDraw {
    uint8_t v[24][50]{};
    constexpr ShareOfDraw() {
        for (int h = 0; h < 24; h++)
            for (int r = 0; r < 50; r++)
                v[h][r] = static_cast<uint8_t>(kHourWeight[h] * (r + 200) / 200);
    }
    constexpr const uint8_t* operator[](int h) const { return v[h]; }
};
constexpr ShareOfDraw kShareOfDraw;

}  // namespace

// The buildings of each station's catchment, in walking order. Boarding and alighting look at
// up to 480 cells, of which only the buildings take part; the list is made again for a station
// when a cell of its catchment changes kind or the station's slot moves to another cell, so
// reading it gives what walking the cells would.
struct CatchmentCache {
    struct Entry {
        int16_t yx;
        int16_t step;    // row step of the catchment walk
        int16_t weight;  // level weight at departure, 2^L x (L + 1)
        int8_t l;        // ring
        int8_t kind;     // 0 residential, 1 office
        bool gapBefore;  // a cell that is no building lies between the previous building of
                         // the ring (or the ring's start) and this one
    };
    struct List {
        int y = -1, x = -1;
        bool valid = false;
        int ringStart[kRings + 2]{};
        Entry e[kCatchCells];
    };
    int8_t typ[World::CELLS]{};  // the cell kinds the lists were made from
    bool primed = false;
    bool still = false;  // the kinds cannot change: the trains are moving
    List list[World::STATIONS];

    // The list of station slot s standing at (sy, sx) on the map kinds typNow.
    const List& get(const int8_t* typNow, int s, int sy, int sx) {
        if (!still) follow(typNow);
        List& c = list[s];
        if (c.valid && c.y == sy && c.x == sx) return c;
        c.y = sy;
        c.x = sx;
        c.valid = true;
        int n = 0;
        for (int l = 1; l <= kRings; l++) {
            c.ringStart[l] = n;
            bool gap = false;
            for (int i = kCatch.ringStart[l]; i < kCatch.ringStart[l + 1]; i++) {
                const int yx = cellAt(sy + kCatch.c[i].dy, sx + kCatch.c[i].dx);
                if (yx < 0 || typNow[yx] < 6 || typNow[yx] > 19) {
                    gap = true;
                    continue;
                }
                const int typ = typNow[yx];
                const int kind = isResidential(typ) ? 0 : 1;
                c.e[n++] = {
                    static_cast<int16_t>(yx),
                    kCatch.c[i].step,
                    static_cast<int16_t>(levelWeight(typ - (kind == 0 ? CELL_HOME : CELL_OFFICE))),
                    kCatch.c[i].l,
                    static_cast<int8_t>(kind),
                    gap};
                gap = false;
            }
        }
        c.ringStart[kRings + 1] = n;
        return c;
    }

    // Takes in the kinds as they are now; a station within 15 cells of a changed cell loses
    // its list.
    void follow(const int8_t* typNow) {
        if (!primed) {
            std::memcpy(typ, typNow, sizeof typ);
            primed = true;
            return;
        }
        if (std::memcmp(typ, typNow, sizeof typ) == 0) return;
        // A map loaded or made anew changes many cells at once: dropping every list is then
        // cheaper than finding the stations near each changed cell.
        int changed = 0;
        for (int yx = 0; yx < World::CELLS && changed <= kManyChanges; yx++)
            changed += typ[yx] != typNow[yx] ? 1 : 0;
        if (changed > kManyChanges) {
            std::memcpy(typ, typNow, sizeof typ);
            for (List& c : list)
                c.valid = false;
            return;
        }
        for (int yx = 0; yx < World::CELLS; yx++) {
            if (typ[yx] == typNow[yx]) continue;
            typ[yx] = typNow[yx];
            const int y = yx / 64;
            const int x = yx % 64;
            for (List& c : list) {
                const int d = (c.y > y ? c.y - y : y - c.y) + (c.x > x ? c.x - x : x - c.x);
                if (d <= kRings) c.valid = false;
            }
        }
    }
};

// The building list of station s's catchment, kept up to date with the map.
static const CatchmentCache::List& catchmentOf(World& g, int s) {
    if (!g.m_pCatchment) g.m_pCatchment = std::make_shared<CatchmentCache>();
    return g.m_pCatchment->get(g.m_sbaMapTyp.data(), s, g.StationY[s], g.StationX[s]);
}

// While the trains move nothing changes a cell's kind (boarding and alighting change only the
// buildings' counters), so the station lists are checked against the map once for the whole
// movement step instead of at every stop.
void World::holdCatchments(bool on) {
    if (!m_pCatchment) m_pCatchment = std::make_shared<CatchmentCache>();
    m_pCatchment->still = false;
    if (on) {
        m_pCatchment->follow(m_sbaMapTyp.data());
        m_pCatchment->still = true;
    }
}

// Passengers aboard train n: every group's residential- and office-origin counts.
int World::getTrainP(int n) const {
    if (n < 0 || n >= TRAINS) return 0;
    int p = 0;
    for (int k = 0; k < kGroups; k++)
        p += TrainaPaH[n * kGroups + k] + TrainaPaO[n * kGroups + k];
    return p;
}

static_assert(sizeof(World::Reach::cell) / sizeof(int16_t) == kCatchCells);

// The cells a station at (y, x) would walk for boarding and alighting, in the same order, and
// the homes and offices among them.
World::Reach World::stationReach(int y, int x) const {
    Reach r;
    for (const CatchCell& c : kCatch.c) {
        const int yx = cellAt(y + c.dy, x + c.dx);
        if (yx < 0) continue;
        r.cell[r.count++] = static_cast<int16_t>(yx);
        r.homes += isResidential(m_sbaMapTyp[yx]) ? 1 : 0;
        r.offices += isOffice(m_sbaMapTyp[yx]) ? 1 : 0;
    }
    return r;
}

// One departure's walk over the buildings of a station's catchment: the random sequence in
// locals, the sums of residential and office shares in sixteenths weighted by level, and the
// sum from which the train counts as full.
namespace {

struct BoardingWalk {
    const CatchmentCache::List& c;
    int8_t* counter;
    const HourOfBoarding& hour;
    World::RandomRun rnd;
    int full;             // aboard + (s >> 4) >= 250 exactly when s >= full
    int sum[2] = {0, 0};  // residential, office

    // The walk as the rule has it, every fullness test made, from building i of ring l on.
    void exact(int l, int i) {
        for (; l <= kRings; l++, i = c.ringStart[l]) {
            for (; i < c.ringStart[l + 1]; i++) {
                const CatchmentCache::Entry& e = c.e[i];
                // The fullness test runs at every cell, those that give nothing included, and
                // counts the last share twice. Between buildings the sums do not change, so one
                // test stands for a run of other cells. Each building gives only its own kind's
                // share, so the other share of the cell is 0 and its test looks at the sums as
                // they are.
                if (e.gapBefore && sum[0] + sum[1] >= full) break;
                if (e.kind == 1 && sum[0] + sum[1] >= full) break;
                const int b = boardingShare(counter[e.yx], rnd.next(50), e.weight, l, hour, e.kind);
                sum[e.kind] += b;
                if (sum[0] + sum[1] + b >= full) break;
                if (e.kind == 0 && sum[0] + sum[1] >= full) break;
            }
        }
    }

    // The same walk while no share can be negative, which holds for every boarding counter up
    // to 100 (every counter play produces). The sums then only grow, and a building that did
    // not end its ring leaves them below the mark, so within a ring only the first building
    // needs the tests before its share and each building the one after it. A counter above
    // 100 hands the rest of the walk to the exact one.
    void run() {
        const uint8_t* const ofDraw = kShareOfDraw[hour.h];
        const int quietShift[2] = {hour.quiet[0] ? 4 : 0, hour.quiet[1] ? 4 : 0};
        int s = 0;
        for (int l = 1; l <= kRings; l++) {
            int i = c.ringStart[l];
            const int end = c.ringStart[l + 1];
            if (i == end) continue;
            if ((c.e[i].gapBefore || c.e[i].kind == 1) && s >= full) continue;
            const unsigned ringShare = static_cast<unsigned>(16 - l);
            for (; i < end; i++) {
                const CatchmentCache::Entry& e = c.e[i];
                int8_t& cnt = counter[e.yx];
                if (cnt > 100) return exact(l, i);
                unsigned b = ofDraw[rnd.next(50)];
                b = b * static_cast<unsigned>(100 - cnt) / 100u;
                b = (b * ringShare) >> 4;
                b >>= quietShift[e.kind];
                cnt = static_cast<int8_t>(cnt + static_cast<int>(b));
                const int bw = static_cast<int>(b) * e.weight;
                sum[e.kind] += bw;
                s += bw;
                if (s + bw >= full) break;
            }
        }
    }
};

}  // namespace

// Boarding when train n's stop ends at elapsed time sms beside station st (as searchStopStation
// finds it; the movement step knows it already): the buildings within 15 cells of the station
// form one new passenger group, ring by ring, until the train is full.
void World::takeTrain(int n, int sms, int st) {
    if (n < 0 || n >= TRAINS) return;
    int k = 0;
    int aboard = 0;
    while (k < kGroups && (TrainaPaH[n * kGroups + k] != 0 || TrainaPaO[n * kGroups + k] != 0)) {
        aboard += TrainaPaH[n * kGroups + k] + TrainaPaO[n * kGroups + k];
        k++;
    }
    if (k == kGroups) return;
    // With no station beside the train (removed during the stop, or the train turned away
    // from it) there is nowhere to board from, and no group may name a missing station.
    if (st < 0) return;
    const int g = n * kGroups + k;
    TrainaSS[g] = static_cast<int8_t>(st);
    const HourOfBoarding hour(getHour(sms) % 24);
    BoardingWalk walk{catchmentOf(*this, st),
                      m_sbaMapPrm.data(),
                      hour,
                      {RND_type, RND_count},
                      (kFull - aboard) * 16};
    walk.run();
    RND_type = walk.rnd.type;
    RND_count = walk.rnd.count;
    TrainaPaH[g] = static_cast<int16_t>(walk.sum[0] >> 4);
    TrainaPaO[g] = static_cast<int16_t>(walk.sum[1] >> 4);
}

// Alighting from train n at station st: every group that boarded at least 6 cells away leaves
// what the station's buildings absorb, raises both stations' counts and demand and owes its
// fare; a group back at its own station gets off without paying and lowers that demand.
// Returns the fares owed: the movement step pays what a whole pass collects at once, as nothing
// reads the funds meanwhile.
int64_t World::trainGetOff_fares(int n, int st) {
    int64_t fares = 0;
    if (n < 0 || n >= TRAINS || st < 0 || st >= STATIONS) return fares;
    int k = 0;
    while (k < kGroups) {
        const int g = n * kGroups + k;
        const int h = TrainaPaH[g];
        const int o = TrainaPaO[g];
        if (h + o == 0) break;
        const int from = TrainaSS[g];
        // Groups only ever name a station slot; one that names none has nowhere to pay or
        // count, so it leaves without a fare.
        if (from < 0 || from >= STATIONS) {
            removePassengerGroup(n, k);
            continue;
        }
        const int d = distance(from, st);
        if (st == from) {
            StationPDH[from] = std::max(0, StationPDH[from] - h);
            StationPDO[from] = std::max(0, StationPDO[from] - o);
            removePassengerGroup(n, k);
            continue;
        }
        if (d < kFareDist) {
            k++;
            continue;
        }
        const int hOff = trainGetOff_main(st, 0, h);
        const int oOff = trainGetOff_main(st, 1, o);
        TrainaPaH[g] = static_cast<int16_t>(TrainaPaH[g] - hOff);
        TrainaPaO[g] = static_cast<int16_t>(TrainaPaO[g] - oOff);
        addCount(StationPTM[from], hOff + oOff);
        addCount(StationPTM[st], hOff + oOff);
        addCount(StationPDH[from], hOff);
        addCount(StationPDH[st], oOff);
        addCount(StationPDO[from], oOff);
        addCount(StationPDO[st], hOff);
        fares += static_cast<int64_t>(d) * (hOff + oOff) / 5;
        if (TrainaPaH[g] != 0 || TrainaPaO[g] != 0) {
            k++;
        } else {
            removePassengerGroup(n, k);
        }
    }
    return fares;
}

// Drops group k of train n: the later groups move down one place and the last one's counts
// become 0 (its origin byte stays as it was).
void World::removePassengerGroup(int n, int k) {
    const int base = n * kGroups;
    for (int i = k; i < kGroups - 1; i++) {
        TrainaSS[base + i] = TrainaSS[base + i + 1];
        TrainaPaH[base + i] = TrainaPaH[base + i + 1];
        TrainaPaO[base + i] = TrainaPaO[base + i + 1];
    }
    TrainaPaH[base + kGroups - 1] = 0;
    TrainaPaO[base + kGroups - 1] = 0;
}

// How many of p passengers of kind t the buildings around station s absorb, nearest rings
// first, stopping once everyone has found a place.
int World::trainGetOff_main(int s, int t, int p) {
    if (s < 0 || s >= STATIONS) return 0;
    const CatchmentCache::List& c = catchmentOf(*this, s);
    int r = p;
    // Everyone placed is checked at the end of each row step; only buildings change r, so the
    // check before a building of a later step is the check at the end of the steps between.
    int step = 0;
    for (int i = 0; i < c.ringStart[kRings + 1]; i++) {
        const CatchmentCache::Entry& e = c.e[i];
        if (e.step > step && r == 0) return p;
        r -= absorb(e.yx, m_sbaMapTyp[e.yx], e.l, t, r);
        step = e.step;
    }
    return p - r;
}

// How many of pe passengers of kind pt building cell yx of kind typ takes in, by its free room,
// level and distance; people mostly go to the other kind of building (homes to offices and
// back), so a building of their own kind takes a sixteenth.
int World::absorb(int yx, int typ, int l, int pt, int pe) {
    const int kind = isResidential(typ) ? 0 : 1;
    const int lv = typ - (kind == 0 ? CELL_HOME : CELL_OFFICE);
    const int w = 1 << lv;  // levels are 0..6
    int a = (100 - m_sbaMapPr2[yx]) * w;
    a = a * (16 - l) / 16;
    if (a > pe) a = pe;
    if (kind == pt) a /= 16;
    // a / w, truncating toward zero, by shifts: w is a power of two.
    const int q = (a + ((a >> 31) & (w - 1))) >> lv;
    m_sbaMapPr2[yx] = static_cast<int8_t>(m_sbaMapPr2[yx] + q);
    return a;
}

// The hourly recovery of the counters outside midnight: every building's arrival counter and
// its boarding counter when above 0 fall by an eighth and 8 more, never below 0; nothing else
// changes and nothing is drawn. The same rule as the cell-by-cell walk of renewPassenger, over
// all cells at once: c - c / 8 - 8 stays within a byte for every byte c (a negative arrival
// counter, which the game never leaves, ends at 0 either way), and c >> 3 is c / 8 for c > 0.
static void recoverCounters(const int8_t* __restrict typ, int8_t* __restrict pr2,
                            int8_t* __restrict prm) {
    for (int yx = 0; yx < World::CELLS; yx++) {
        const bool building =
            static_cast<uint8_t>(typ[yx] - CELL_HOME) <= CELL_OFFICE_TOP - CELL_HOME;
        const int8_t a = pr2[yx];
        const int8_t c = prm[yx];
        const int8_t fa = static_cast<int8_t>(a - (a >> 3) - 8);
        const int8_t fc = static_cast<int8_t>(c - (c >> 3) - 8);
        const int8_t na = fa < 0 ? 0 : fa;
        const int8_t nc = c <= 0 ? c : fc < 0 ? 0 : fc;
        pr2[yx] = building ? na : a;
        prm[yx] = building ? nc : c;
    }
}

// The hourly recovery of every building, row by row: arrival and boarding counters fall back
// toward 0; at the start of hour 0 a building nobody has boarded from may revert to field
// (odds growing with its neglect count) and its neglect count grows.
void World::renewPassenger(int nt) {
    // Outside midnight no building draws or decays, and the counters are renewed all at once.
    if (nt != 0) {
        recoverCounters(m_sbaMapTyp.data(), m_sbaMapPr2.data(), m_sbaMapPrm.data());
        return;
    }
    // At midnight every neglected building draws, so the sequence is stepped in a run.
    RandomRun draws(RND_type, RND_count);
    for (int yx = 0; yx < CELLS; yx++) {
        const int typ = m_sbaMapTyp[yx];
        if (!isBuilding(typ)) continue;
        int a = m_sbaMapPr2[yx];
        a += -a / 8 - 8;
        m_sbaMapPr2[yx] = static_cast<int8_t>(a < 0 ? 0 : a);
        const int c = m_sbaMapPrm[yx];
        if (c > 0) {
            const int nc = c + -c / 8 - 8;
            m_sbaMapPrm[yx] = static_cast<int8_t>(nc < 0 ? 0 : nc);
        } else {
            const int limit = isResidential(typ) ? -6 : -13;
            if (draws.next(3000) < -c) setMapTyp(yx / MAP, yx % MAP, CELL_FIELD, 0);
            // Read again after the draw, in this order: a building that has just become a field
            // holds 0, which is above the limit, so the field's parameter ends at -1.
            if (m_sbaMapPrm[yx] > limit) m_sbaMapPrm[yx] = static_cast<int8_t>(m_sbaMapPrm[yx] - 1);
        }
    }
    RND_type = draws.type;
    RND_count = draws.count;
}
