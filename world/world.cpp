// The world's accessors, slot searches and the setup of a new world.
#include "world/World.h"

namespace {

bool onMap(int y, int x) {
    return y >= 0 && y < World::MAP && x >= 0 && x < World::MAP;
}

int cell(int y, int x) {
    return y * World::MAP + x;
}

}  // namespace

World::World() = default;
World::~World() = default;

// Cell kind; -1 off the map, so neighbours beyond the edge have no kind.
int World::getMapTyp(int y, int x) const {
    return onMap(y, x) ? m_sbaMapTyp[cell(y, x)] : -1;
}

// Kind parameter (track mask, station slot, boarding counter); -1 off the map.
int World::getMapPrm(int y, int x) const {
    return onMap(y, x) ? m_sbaMapPrm[cell(y, x)] : -1;
}

// Arrival counter of a building; -1 off the map.
int World::getMapPr2(int y, int x) const {
    return onMap(y, x) ? m_sbaMapPr2[cell(y, x)] : -1;
}

// Land value level; -1 off the map.
int World::getMapVal(int y, int x) const {
    return onMap(y, x) ? m_sbaMapVal[cell(y, x)] : -1;
}

// Changes a cell's kind and parameter; the land level and the assets stay as they are.
void World::setMapTyp(int y, int x, int t, int p) {
    if (!onMap(y, x)) return;
    m_sbaMapTyp[cell(y, x)] = static_cast<int8_t>(t);
    m_sbaMapPrm[cell(y, x)] = static_cast<int8_t>(p);
    if (m_pEvents) m_pEvents->cellChanged(y, x);
}

void World::setMapPrm(int y, int x, int p) {
    if (onMap(y, x)) m_sbaMapPrm[cell(y, x)] = static_cast<int8_t>(p);
}

void World::setMapPr2(int y, int x, int p) {
    if (onMap(y, x)) m_sbaMapPr2[cell(y, x)] = static_cast<int8_t>(p);
}

void World::addMapPrm(int y, int x, int a) {
    if (onMap(y, x)) setMapPrm(y, x, m_sbaMapPrm[cell(y, x)] + a);
}

void World::addMapPr2(int y, int x, int a) {
    if (onMap(y, x)) setMapPr2(y, x, m_sbaMapPr2[cell(y, x)] + a);
}

// Sets a cell's land level; on land the player owns, the asset total follows the price.
void World::setMapVal(int yx, int v) {
    int t = m_sbaMapTyp[yx];
    if (t == CELL_OWN || t == CELL_TRACK || t == CELL_STATION) {
        m_la[LA_ASSETS] -= pow_2_8(m_sbaMapVal[yx]) / 4;
        m_la[LA_ASSETS] += pow_2_8(v) / 4;
    }
    m_sbaMapVal[yx] = static_cast<int8_t>(v);
}

void World::addMapVal(int yx, int a) {
    setMapVal(yx, m_sbaMapVal[yx] + a);
}

// The lowest train slot standing on the cell; -1 off the map or when none.
int World::getMapTrain(int y, int x) const {
    if (!onMap(y, x)) return -1;
    for (int n = 0; n < TRAINS; n++) {
        if (TrainY[n] == y && TrainX[n] == x) return n;
    }
    return -1;
}

// The lowest junction slot at the cell. Free slots keep a stale column, so they never match.
int World::searchPointIndex(int y, int x) const {
    if (!onMap(y, x)) return -1;
    for (int j = 0; j < POINTS; j++) {
        if (PointY[j] != -1 && PointY[j] == y && PointX[j] == x) return j;
    }
    return -1;
}

// The lowest station slot at the cell; free slots never match.
int World::searchStationIndex(int y, int x) const {
    if (!onMap(y, x)) return -1;
    for (int i = 0; i < STATIONS; i++) {
        if (StationY[i] != -1 && StationY[i] == y && StationX[i] == x) return i;
    }
    return -1;
}

int World::searchFreePoint() const {
    for (int j = 0; j < POINTS; j++) {
        if (PointY[j] == -1) return j;
    }
    return -1;
}

int World::searchFreeStation() const {
    for (int i = 0; i < STATIONS; i++) {
        if (StationY[i] == -1) return i;
    }
    return -1;
}

int World::searchFreeTrain() const {
    for (int n = 0; n < TRAINS; n++) {
        if (TrainY[n] == -2) return n;
    }
    return -1;
}

// Sets up a new world: start values, a generated map, empty tables and the model colours.
// Nothing of a game played before stays: every table a game owns starts as in a world just
// made, so a second game of a run is the game a new run starts from the same random state.
// What the save's header keeps for the player (the login, the view switches) stays.
void World::newGame() {
    m_sbaMapPr2.fill(0);
    PointX.fill(0);
    PointDD.fill(0);
    StationX.fill(0);
    StationDD.fill(0);
    StationPDH.fill(0);
    StationPDO.fill(0);
    StationPLM.fill(0);
    StationPTM.fill(0);
    TrainX.fill(0);
    TrainV.fill(0);
    TrainC.fill(0);
    TrainSP.fill(0);
    TrainTyp.fill(0);
    TrainClr.fill(0);
    TrainaSS.fill(0);
    TrainaPaH.fill(0);
    TrainaPaO.fill(0);
    m_iFY = -1;
    m_iFX = m_iFT = 0;
    m_sqwCost = 0;
    m_iPYB = m_iPXB = 0;
    m_iPlanCount = 0;
    m_iBeforeMonth = 0;
    m_sba[SB_RANK_SENT] = 0;
    m_sba[SB_SPEED] = 12;
    m_la[LA_CLOCK] = GAME_START;
    m_la[LA_ASSETS] = 0;
    m_swa[SW_SCROLL_Y] = m_swa[SW_SCROLL_X] = -1;
    m_swa[SW_SCALE] = 7;
    m_swa[SW_SCREEN_Y] = m_swa[SW_SCREEN_X] = 9;
    m_swa[SW_CURSOR_Y] = m_swa[SW_CURSOR_X] = 8;
    m_swa[SW_FINE_Y] = m_swa[SW_FINE_X] = 136;
    setFund(100000);
    clearBook();
    m_swa[SW_SWEEP] = 0;
    m_la[LA_RUNNING] = 0;
    createMap();
    TrainY.fill(-2);
    PointY.fill(-1);
    StationY.fill(-1);
    for (int t = 0; t < MODELS; t++) {
        BuyTrainClr[t] =
            0xFFFFFF - (t % 3) * 0x222200 - ((t / 3) % 3) * 0x220022 - (t / 9) * 0x2222;
    }
}
