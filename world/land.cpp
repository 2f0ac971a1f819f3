// Land and money: land prices, buying and selling regions, the hourly development of
// buildings near stations with the land value sweep, and the funds with their window.
#include <algorithm>
#include <climits>

#include "base/Math.h"
#include "world/World.h"

namespace {

bool onMap(int y, int x) {
    return y >= 0 && y < World::MAP && x >= 0 && x < World::MAP;
}

int step(int from, int to) {
    return to > from ? 1 : (to < from ? -1 : 0);
}

}  // namespace

// The land price of a level; it doubles every 8 levels, 64 at level 0 and below.
int World::getLandValue(int v) {
    return pow_2_8(v) / 4;
}

// The land price of a cell; an off-map cell reads level -1 and is priced 64.
int World::getLandValue(int y, int x) const {
    return getLandValue(getMapVal(y, x));
}

// What it costs to clear a building of kind t away, 2^L x (L + 2) x 200 for level L; 0 for
// any other kind.
int World::getBuildingPrice(int t) {
    if (!isBuilding(t)) return 0;
    const int level = t <= 12 ? t - 6 : t - 13;
    return pow_2(level) * (level + 2) * 200;
}

// Whether the cell is for sale: everything but land the player already owns.
bool World::isBuyLand(int y, int x) const {
    const int t = getMapTyp(y, x);
    return t != 0 && t != 4 && t != 5;
}

// How hard it is to put a new building on the cell: 0 on open land, 2 for forest, twice the
// weight of a building's level; owned land and anything off the map are never developed.
int World::eviction(int y, int x) const {
    const int t = getMapTyp(y, x);
    if (t == CELL_VACANT || t == CELL_FIELD) return 0;
    if (t == CELL_FOREST) return 2;
    if (isBuilding(t)) return pow_2((t <= CELL_HOME_TOP ? t - CELL_HOME : t - CELL_OFFICE) + 1);
    return INT_MAX;
}

namespace {

// Calls f(y, x) for every cell of the rectangle between corners a and b (both included) that a
// purchase (buy) or a sale trades, row by row from a, and returns the sum of their prices. A
// purchase pays the land with the clearing of a forest (100) or a building; a sale is priced
// at the land alone. Cells off the map are never traded.
template <class F>
int64_t tradeRegion(const World& w, cmd::Cell a, cmd::Cell b, bool buy, F&& f) {
    int64_t total = 0;
    const int sy = step(a.y, b.y);
    const int sx = step(a.x, b.x);
    for (int r = a.y;; r += sy) {
        for (int c = a.x;; c += sx) {
            const int t = w.getMapTyp(r, c);
            if (onMap(r, c) && (buy ? w.isBuyLand(r, c) : t == CELL_OWN)) {
                total += w.getLandValue(r, c);
                if (buy && t == CELL_FOREST) total += 100;
                if (buy) total += World::getBuildingPrice(t);
                f(r, c);
            }
            if (c == b.x) break;
        }
        if (r == b.y) break;
    }
    return total;
}

}  // namespace

// Plans a purchase (s = -1) or a sale (s = -2) of the rectangle between corners a and b: its
// price goes into m_sqwCost and the cells it trades into the preview.
void World::selectRegion(cmd::Cell a, cmd::Cell b, int s) {
    m_iPlanCount = 0;
    m_sqwCost = tradeRegion(*this, a, b, s == -1, [&](int y, int x) { addPlanCell(y, x, 0); });
}

// The price of the land a purchase (buy) or a sale of the rectangle between a and b trades.
int64_t World::regionPrice(cmd::Cell a, cmd::Cell b, bool buy) const {
    return tradeRegion(*this, a, b, buy, [](int, int) {});
}

// Buys the land of the rectangle between a and b; the whole price, clearing included, becomes
// assets. Returns the price.
int64_t World::buyTochi(cmd::Cell a, cmd::Cell b) {
    const int64_t price =
        tradeRegion(*this, a, b, true, [&](int y, int x) { setMapTyp(y, x, CELL_OWN, 0); });
    m_la[LA_ASSETS] += price;
    addFund(-price, BOOK_BUILDING);
    return price;
}

// Sells the owned land of the rectangle between a and b for 95% of its land prices, which it
// returns.
int64_t World::sellTochi(cmd::Cell a, cmd::Cell b) {
    const int64_t price =
        tradeRegion(*this, a, b, false, [&](int y, int x) { setMapTyp(y, x, CELL_VACANT, 0); });
    m_la[LA_ASSETS] -= price;
    const int64_t proceeds = price * 95 / 100;
    addFund(proceeds, BOOK_SALES);
    return proceeds;
}

// The highest land level beside cell yx (above, below, left, right); -1 beyond the edge.
int World::searchNeiLandVal(int yx) const {
    const int y = yx / MAP;
    const int x = yx % MAP;
    int n = getMapVal(y - 1, x);
    n = std::max(n, getMapVal(y + 1, x));
    n = std::max(n, getMapVal(y, x - 1));
    n = std::max(n, getMapVal(y, x + 1));
    return n;
}

// The hourly growth of the town: each station may raise a building near it from the demand
// its passengers brought, then 16 cells of the sweep spread land values out from stations.
// The random draws come in a fixed order, which is part of the game.
void World::develop() {
    for (int i = 0; i < STATIONS; i++) {
        if (StationY[i] < 0) continue;
        if (RND_get(30) != 0) continue;
        const bool office = StationPDH[i] < StationPDO[i];
        const int spread = office ? 160 : 256;
        int bonus = office ? -1 : 0;
        int demand = office ? StationPDO[i] / 2 : StationPDH[i];
        if (demand < 5) continue;
        auto offset = [&]() {
            const int a = RND_get(spread);
            const int b = RND_get(spread);
            const int sign = RND_get(2) * 2 - 1;
            return a * b / 4096 * sign;
        };
        const int dy = offset();
        const int dx = offset();
        const int ty = StationY[i] + dy;
        const int tx = StationX[i] + dx;
        const int resist = eviction(ty, tx);
        if (office) {
            const int ny[4] = {ty - 1, ty + 1, ty, ty};
            const int nx[4] = {tx, tx, tx - 1, tx + 1};
            for (int k = 0; k < 4; k++) {
                if (getMapTyp(ny[k], nx[k]) >= CELL_OFFICE) bonus = 0;
            }
            // Offices gather beside offices; the doubling stops at the largest demand there is.
            for (int k = 0; k < 4; k++) {
                if (getMapTyp(ny[k], nx[k]) >= CELL_OFFICE + 1)
                    demand = demand > INT_MAX / 2 ? INT_MAX : demand * 2;
            }
        }
        const int64_t root = Math::sqrt(RND_get(demand));
        int64_t level = root / (abs(dy) * 50 + 10 + abs(dx) * 50) - resist + bonus;
        if (level < 0) continue;
        if (level < resist && getMapTyp(ty, tx) != CELL_FOREST) continue;
        level = std::min<int64_t>(level, 6);
        if (office) {
            StationPDO[i] = 0;
        } else {
            StationPDH[i] = 0;
        }
        setMapTyp(ty, tx, (office ? CELL_OFFICE : CELL_HOME) + static_cast<int>(level), 0);
    }

    for (int n = 0; n < 16; n++) {
        if (m_swa[SW_SWEEP] < 0 || m_swa[SW_SWEEP] >= CELLS) m_swa[SW_SWEEP] = 0;
        const int c = RndMap[m_swa[SW_SWEEP]];
        if (c >= 0 && c < CELLS) {
            const int y = c / MAP;
            const int x = c % MAP;
            const int level = getMapVal(y, x);
            const int j = getMapPrm(y, x);
            if (getMapTyp(y, x) == CELL_STATION) {
                // A station's own level climbs toward a target set by last month's passengers.
                if (j >= 0 && j < STATIONS) {
                    const int target = Math::sqrt(StationPLM[j]) / 4;
                    addMapVal(c, level < target && level < 127 ? 1 : -1);
                }
            } else {
                const int nei = searchNeiLandVal(c);
                if (level < nei - 1) setMapVal(c, nei - 1);
            }
        }
        m_swa[SW_SWEEP]++;
        if (m_swa[SW_SWEEP] == CELLS) m_swa[SW_SWEEP] = 0;
    }
}

// Sets the funds and tells whoever shows them; funds that fall below zero say that a debt is
// charged every month.
void World::setFund(int64_t l) {
    const bool fell = m_la[LA_FUNDS] >= 0 && l < 0;
    m_la[LA_FUNDS] = l;
    if (m_pEvents) {
        m_pEvents->fundsChanged();
        if (fell) m_pEvents->message(Text::MsgDebtBegins, DEBT_MESSAGE_FRAMES);
    }
}

// Adds to (or, negative, takes from) the funds, enters the amount in the money book and shows
// the funds.
void World::addFund(int64_t l, int kind) {
    book(kind, l);
    setFund(m_la[LA_FUNDS] + l);
}

// Enters an amount that moved the funds in this month's book under its kind.
void World::book(int kind, int64_t amount) {
    if (kind >= 0 && kind < BOOKS) m_laBookNow[kind] += amount;
}

// A new month: this month's book goes into the history with the funds it ends with, becomes
// last month's, and a new one starts empty; so do the trains' figures.
void World::turnBook(int32_t month) {
    m_vMonths.push_back({month, m_laBookNow, m_la[LA_FUNDS]});
    m_laBookLast = m_laBookNow;
    m_laBookNow.fill(0);
    m_aTrainLast = m_aTrainNow;
    m_aTrainNow.fill(TrainMoney{});
}

// Empties both months' books, the trains' figures and the history, for a game that starts or
// is continued.
void World::clearBook() {
    m_laBookNow.fill(0);
    m_laBookLast.fill(0);
    m_vMonths.clear();
    m_aTrainNow.fill(TrainMoney{});
    m_aTrainLast.fill(TrainMoney{});
}
