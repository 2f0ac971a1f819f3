// The saved record: the world's arrays in a fixed order, every multi-byte value big-endian. A
// record is the 37-byte header (flags and login fields) alone, or the header followed by the
// whole world. Whoever keeps it (the save file, the service, the server) hands over the bytes.
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/Stream.h"
#include "world/World.h"

// Plain scans that decide nothing worth a fuzzer's attention are left out of clang's coverage
// tracing (the fuzzing build), so that checking a record costs what its decisions cost.
#if defined(__clang__)
#define VALMORE_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define VALMORE_NO_COVERAGE
#endif

namespace {

// The longest time a train spends in one cell: a diagonal cell of the slowest model.
constexpr int32_t kLongestCellTime = 814587 / 3;
// The longest stand at a station: until the end of a half-hour one day ahead.
constexpr int32_t kLongestStop = 48 * 1800000;
// The game hour number is a 32-bit count; the clock stays below where it would overflow.
constexpr int64_t kLastClock = static_cast<int64_t>(INT32_MAX - 1) * World::HOUR_MS;

// The world as a record holds it, with the same names as the game object, so that the field
// lists below serve both. Filled from the bytes and checked before any of it is taken.
struct SaveRecord {
    std::array<int8_t, 7> m_sba{};
    std::array<int8_t, 15> LoginID{};
    std::array<int8_t, 15> LoginPass{};
    std::array<int16_t, 10> m_swa{};
    std::array<int64_t, 8> m_la{};
    std::array<int8_t, World::CELLS> m_sbaMapTyp{};
    std::array<int8_t, World::CELLS> m_sbaMapPrm{};
    std::array<int8_t, World::CELLS> m_sbaMapPr2{};
    std::array<int8_t, World::CELLS> m_sbaMapVal{};
    std::array<int8_t, World::POINTS * 6> PointDD{};
    std::array<int8_t, World::POINTS> PointY{};
    std::array<int8_t, World::POINTS> PointX{};
    std::array<int16_t, World::CELLS> RndMap{};
    std::array<int8_t, World::STATIONS * 48> StationDD{};
    std::array<int8_t, World::STATIONS> StationY{};
    std::array<int8_t, World::STATIONS> StationX{};
    std::array<int32_t, World::STATIONS> StationPDH{};
    std::array<int32_t, World::STATIONS> StationPDO{};
    std::array<int32_t, World::STATIONS> StationPLM{};
    std::array<int32_t, World::STATIONS> StationPTM{};
    std::array<int8_t, World::TRAINS> TrainY{};
    std::array<int8_t, World::TRAINS> TrainX{};
    std::array<int8_t, World::TRAINS> TrainV{};
    std::array<int32_t, World::TRAINS> TrainC{};
    std::array<int8_t, 1280> TrainaSS{};
    std::array<int16_t, World::TRAINS * 16> TrainaPaH{};
    std::array<int16_t, World::TRAINS * 16> TrainaPaO{};
    std::array<int32_t, World::TRAINS> TrainSP{};
    std::array<int8_t, World::TRAINS> TrainTyp{};
    std::array<int32_t, World::TRAINS> TrainClr{};
    std::array<int32_t, World::MODELS> BuyTrainClr{};
};

static_assert(sizeof(SaveRecord::m_sba) + sizeof(SaveRecord::LoginID) == World::SAVE_PASS_OFFSET &&
                  sizeof(SaveRecord::LoginPass) == World::SAVE_PASS_BYTES,
              "the password follows the flags and the login in the header");

// Calls f on each header field in record order; with two worlds, on each pair of fields.
template <class F, class... W>
void forHeader(F&& f, W&... w) {
    f(w.m_sba...);
    f(w.LoginID...);
    f(w.LoginPass...);
}

// Calls f on each field after the header in record order; with two worlds, on each pair.
template <class F, class... W>
void forBody(F&& f, W&... w) {
    f(w.m_swa...);
    f(w.m_la...);
    f(w.m_sbaMapTyp...);
    f(w.m_sbaMapPrm...);
    f(w.m_sbaMapPr2...);
    f(w.m_sbaMapVal...);
    f(w.PointDD...);
    f(w.PointY...);
    f(w.PointX...);
    f(w.RndMap...);
    f(w.StationDD...);
    f(w.StationY...);
    f(w.StationX...);
    f(w.StationPDH...);
    f(w.StationPDO...);
    f(w.StationPLM...);
    f(w.StationPTM...);
    f(w.TrainY...);
    f(w.TrainX...);
    f(w.TrainV...);
    f(w.TrainC...);
    f(w.TrainaSS...);
    f(w.TrainaPaH...);
    f(w.TrainaPaO...);
    f(w.TrainSP...);
    f(w.TrainTyp...);
    f(w.TrainClr...);
    f(w.BuyTrainClr...);
}

bool within(int64_t v, int64_t lo, int64_t hi) {
    return v >= lo && v <= hi;
}

bool onMap(int v) {
    return within(v, 0, World::MAP - 1);
}

// Both flags of a record that holds the whole world.
bool isWhole(const SaveRecord& r) {
    return r.m_sba[SB_SAVED] == 1 && r.m_sba[SB_WHOLE] == 1;
}

// The header: the save flags, the ranking flag, the clock hold (a save keeps only the pause
// bit) and the 3D view flag 0 or 1, and a speed 1..25. The fund window slot is read by its bit
// 0 alone; the login fields are text the player typed and may hold any bytes.
bool checkHeader(const SaveRecord& r) {
    for (int i : {SB_SAVED, SB_WHOLE, SB_RANK_SENT, SB_HOLD, SB_3D}) {
        if (!within(r.m_sba[i], 0, 1)) return false;
    }
    return within(r.m_sba[SB_SPEED], 1, 25);
}

// The view slots: sweep position, scale, 3D cursor and the map cursor cell, which the
// commands act on. In the 2D view the commands also find it as screen cell plus scroll
// offset; the 3D view recentres those when it is left, so there they may be stale.
bool checkSlots(const SaveRecord& r) {
    const auto& s = r.m_swa;
    const bool cursor2D = r.m_sba[SB_3D] != 0 || (onMap(s[SW_SCREEN_Y] + s[SW_SCROLL_Y]) &&
                                                  onMap(s[SW_SCREEN_X] + s[SW_SCROLL_X]));
    return within(s[SW_SWEEP], 0, World::CELLS - 1) && within(s[SW_SCALE], 3, 48) &&
           within(s[SW_FINE_Y], 0, 1023) && within(s[SW_FINE_X], 0, 1023) &&
           onMap(s[SW_CURSOR_Y]) && onMap(s[SW_CURSOR_X]) && cursor2D;
}

// The clock never runs back before the start of a game; funds, assets and the score sent stay
// where years of debt charges and their sums cannot overflow; the running-cost accumulator
// keeps only what is left below one whole unit.
bool checkMoneyAndClock(const SaveRecord& r) {
    const auto& l = r.m_la;
    for (int i : {LA_FUNDS, LA_ASSETS, LA_SENT}) {
        if (!within(l[i], -World::MONEY_LIMIT, World::MONEY_LIMIT)) return false;
    }
    return within(l[LA_CLOCK], World::GAME_START, kLastClock) && within(l[LA_RUNNING], 0, 99999);
}

// A track mask as track building leaves it: one to three bits, and three bits only as an
// opposite pair with one bit 45 degrees off it.
bool isTrackMask(int m) {
    m &= 0xFF;
    int bits = std::popcount(static_cast<unsigned>(m));
    if (bits < 1 || bits > 3) return false;
    if (bits < 3) return true;
    int low = m & -m;
    return World::checkAddPoint(low, m ^ low) == m;
}

// Every cell's kind is 0..19, its land level -1 or more and its arrival counter 0..99; a
// building's boarding counter lies in the range the passengers leave it (-6..99 for houses,
// -13..99 for offices). The track and station cells are listed for the closer checks. A plain
// scan of the layers, traced by no fuzzing coverage.
VALMORE_NO_COVERAGE bool scanCells(const SaveRecord& r, std::vector<int>& railCells) {
    // Raw arrays: a call into code that is traced would not be inlined here.
    const int8_t* typ = r.m_sbaMapTyp.data();
    const int8_t* prm = r.m_sbaMapPrm.data();
    const int8_t* pr2 = r.m_sbaMapPr2.data();
    const int8_t* val = r.m_sbaMapVal.data();
    int rail[World::CELLS];
    int rails = 0;
    bool ok = true;
    for (int yx = 0; yx < World::CELLS; yx++) {
        // A negative kind reads as 128 or more here.
        const unsigned kind = static_cast<uint8_t>(typ[yx]);
        ok = ok && kind <= CELL_OFFICE_TOP && val[yx] >= -1 && pr2[yx] >= 0 && pr2[yx] <= 99;
        if (kind >= CELL_HOME)
            ok = ok && prm[yx] >= (kind >= CELL_OFFICE ? -13 : -6) && prm[yx] <= 99;
        if (kind == CELL_TRACK || kind == CELL_STATION) rail[rails++] = yx;
    }
    railCells.assign(rail, rail + rails);
    return ok;
}

// The sweep order is a shuffle of every cell, each exactly once.
VALMORE_NO_COVERAGE bool isSweepOrder(const SaveRecord& r) {
    const int16_t* order = r.RndMap.data();
    bool seen[World::CELLS] = {};
    for (int i = 0; i < World::CELLS; i++) {
        // A negative entry reads as 32768 or more here.
        const auto cell = static_cast<uint16_t>(order[i]);
        if (cell >= World::CELLS || seen[cell]) return false;
        seen[cell] = true;
    }
    return true;
}

// Map layers, junction slots and the sweep order.
bool checkMap(const SaveRecord& r) {
    std::vector<int> railCells;
    if (!scanCells(r, railCells)) return false;
    for (int yx : railCells) {
        if (r.m_sbaMapTyp[yx] == CELL_TRACK) {
            if (!isTrackMask(r.m_sbaMapPrm[yx])) return false;
            continue;
        }
        // A station cell names the slot that is taken for exactly this cell.
        int i = r.m_sbaMapPrm[yx];
        if (!within(i, 0, World::STATIONS - 1)) return false;
        if (r.StationY[i] != yx / World::MAP || r.StationX[i] != yx % World::MAP) return false;
    }
    for (int j = 0; j < World::POINTS; j++) {
        if (r.PointY[j] == -1) continue;
        if (!onMap(r.PointY[j]) || !onMap(r.PointX[j])) return false;
    }
    return isSweepOrder(r);
}

// Station slots: a taken slot stands on a station cell that names it; every stop rule is one
// of the six codes the timetable editor writes.
bool checkStations(const SaveRecord& r) {
    for (int i = 0; i < World::STATIONS; i++) {
        if (r.StationY[i] == -1) continue;
        if (!onMap(r.StationY[i]) || !onMap(r.StationX[i])) return false;
        int yx = r.StationY[i] * World::MAP + r.StationX[i];
        if (r.m_sbaMapTyp[yx] != CELL_STATION || r.m_sbaMapPrm[yx] != i) return false;
    }
    for (int8_t rule : r.StationDD) {
        if (!within(rule, 0, 5)) return false;
    }
    // Passenger counts and demand only ever grow from none and stop at the 32-bit limit; a
    // free slot keeps its demand for the next station built there.
    for (const auto* counts : {&r.StationPDH, &r.StationPDO, &r.StationPLM, &r.StationPTM}) {
        for (int32_t c : *counts) {
            if (c < 0) return false;
        }
    }
    return true;
}

// Train slots: empty, owned off the map, or on a map cell; an owned train has a model; a
// train on the map has a direction, a time in its cell and a stand no longer than a train can
// have; every passenger group aboard names a station slot as its origin.
bool checkTrains(const SaveRecord& r) {
    for (int n = 0; n < World::TRAINS; n++) {
        int y = r.TrainY[n];
        if (y != -2 && y != -1 && !onMap(y)) return false;
        if (y >= -1 && !within(r.TrainTyp[n], 0, World::MODELS - 1)) return false;
        if (y >= 0) {
            if (!onMap(r.TrainX[n]) || !within(r.TrainV[n], 0, 7)) return false;
            if (!within(r.TrainC[n], 0, kLongestCellTime)) return false;
            if (!within(r.TrainSP[n], -kLongestStop, 0)) return false;
        }
        // Groups travel with the slot, so an empty slot may carry them too. They are packed
        // from the first: boarding fills the first empty group, and a group that empties moves
        // the later ones down, so no one waits behind an empty group. Boarding adds people
        // and alighting takes at most those aboard, so no count is negative.
        bool ended = false;
        for (int k = 0; k < 16; k++) {
            int g = n * 16 + k;
            if (r.TrainaPaH[g] < 0 || r.TrainaPaO[g] < 0) return false;
            if (r.TrainaPaH[g] == 0 && r.TrainaPaO[g] == 0) {
                ended = true;
                continue;
            }
            if (ended || !within(r.TrainaSS[g], 0, World::STATIONS - 1)) return false;
        }
    }
    return true;
}

// Reads a record and checks all of it: the header alone, or for a whole record every field.
// Null when any of it is out of what the game can continue from.
std::unique_ptr<SaveRecord> readRecord(const std::vector<int8_t>& bytes) {
    if (bytes.size() < static_cast<size_t>(World::SAVE_HEADER_BYTES)) return nullptr;
    auto rec = std::make_unique<SaveRecord>();
    DataInputStream dis(bytes);
    auto get = [&dis](auto& a) { World::readDIS(dis, a); };
    forHeader(get, *rec);
    if (!checkHeader(*rec)) return nullptr;
    if (isWhole(*rec)) {
        if (bytes.size() < static_cast<size_t>(World::SAVE_RECORD_BYTES)) return nullptr;
        forBody(get, *rec);
        if (!checkSlots(*rec) || !checkMoneyAndClock(*rec) || !checkMap(*rec) ||
            !checkStations(*rec) || !checkTrains(*rec))
            return nullptr;
    }
    return rec;
}

}  // namespace

namespace {

// The record is big-endian; arrays are copied whole and their elements' bytes reversed.
static_assert(std::endian::native == std::endian::little);

// An element with its bytes in the opposite order: big-endian to the machine's order and back.
template <class T>
VALMORE_NO_COVERAGE T swapBytes(T v) {
    using U = std::make_unsigned_t<T>;
    if constexpr (sizeof(T) == 2) return static_cast<T>(__builtin_bswap16(static_cast<U>(v)));
    if constexpr (sizeof(T) == 4) return static_cast<T>(__builtin_bswap32(static_cast<U>(v)));
    if constexpr (sizeof(T) == 8) return static_cast<T>(__builtin_bswap64(static_cast<U>(v)));
}

// Writes the elements of an array most significant byte first, all in one write: the same
// bytes as one typed write per element, in a fraction of the calls.
template <class T>
VALMORE_NO_COVERAGE void writeBigEndianArray(DataOutputStream& dos, const T* a, int n) {
    std::vector<int8_t> buf(static_cast<size_t>(n) * sizeof(T));
    T* out = reinterpret_cast<T*>(buf.data());
    for (int i = 0; i < n; i++)
        out[i] = swapBytes(a[i]);
    dos.write(buf.data(), static_cast<int>(buf.size()));
}

// Reads an array's bytes in one read and assembles each element most significant byte first;
// bytes that did not arrive are zeros, exactly as element-by-element typed reads give them.
template <class T>
VALMORE_NO_COVERAGE void readBigEndianArray(DataInputStream& dis, T* a, int n) {
    std::vector<int8_t> buf(static_cast<size_t>(n) * sizeof(T), 0);
    dis._read(buf.data(), static_cast<int>(buf.size()));
    std::memcpy(a, buf.data(), buf.size());
    for (int i = 0; i < n; i++)
        a[i] = swapBytes(a[i]);
}

}  // namespace

void World::writeDOS(DataOutputStream& dos, const int8_t* a, int n) {
    dos.write(a, n);
}

void World::writeDOS(DataOutputStream& dos, const int16_t* a, int n) {
    writeBigEndianArray(dos, a, n);
}

void World::writeDOS(DataOutputStream& dos, const int32_t* a, int n) {
    writeBigEndianArray(dos, a, n);
}

void World::writeDOS(DataOutputStream& dos, const int64_t* a, int n) {
    writeBigEndianArray(dos, a, n);
}

void World::readDIS(DataInputStream& dis, int8_t* a, int n) {
    dis._read(a, n);
}

void World::readDIS(DataInputStream& dis, int16_t* a, int n) {
    readBigEndianArray(dis, a, n);
}

void World::readDIS(DataInputStream& dis, int32_t* a, int n) {
    readBigEndianArray(dis, a, n);
}

void World::readDIS(DataInputStream& dis, int64_t* a, int n) {
    readBigEndianArray(dis, a, n);
}

// The record of the world as it stands: the header, then for a whole record every array.
std::vector<int8_t> World::getSaveRecord(int all) const {
    DataOutputStream dos;
    auto put = [&dos](const auto& a) { writeDOS(dos, a); };
    forHeader(put, *this);
    if (all != 0) forBody(put, *this);
    return dos.toByteArray();
}

// Whether a record could be loaded: 1 a whole game, 0 the header alone, -1 rejected.
int World::checkSaveRecord(const std::vector<int8_t>& bytes) {
    std::unique_ptr<SaveRecord> rec = readRecord(bytes);
    if (!rec) return -1;
    return isWhole(*rec) ? 1 : 0;
}

// Checks a record completely and only then takes it. A header-only record gives the flags and
// the login fields; a whole one also the view and money slots and, when all = 1, the world.
int World::setSaveRecord(const std::vector<int8_t>& bytes, int all, bool keepLogin) {
    std::unique_ptr<SaveRecord> rec = readRecord(bytes);
    if (!rec) return -1;
    const bool whole = isWhole(*rec);
    auto take = [](auto& to, const auto& from) { to = from; };
    const SaveRecord& from = *rec;
    const auto id = LoginID;
    const auto pass = LoginPass;
    forHeader(take, *this, from);
    if (keepLogin) {
        // The login made in this run wins over the one a record was saved with, so that the
        // game continued or fetched is sent and ranked under it, and saved with it from now on.
        LoginID = id;
        LoginPass = pass;
    }
    if (whole) {
        m_swa = from.m_swa;
        m_la = from.m_la;
    }
    if (!whole || all == 0) {
        // No game continues from this record: no score has been sent for the next one.
        m_la[LA_SENT] = 0;
        return 0;
    }
    forBody(take, *this, from);
    reportAllCells();
    return 1;
}

// Sets the flags every save writes: the windows' holds on the clock are left out (the player's
// pause is kept), a save is present, and whether the record is whole.
void World::markSaved(int all) {
    m_sba[SB_HOLD] = static_cast<int8_t>(m_sba[SB_HOLD] & 1);
    m_sba[SB_SAVED] = 1;
    m_sba[SB_WHOLE] = static_cast<int8_t>(all != 0 ? 1 : 0);
}

// Tells every cell to whoever shows the world, as after a whole map was taken.
void World::reportAllCells() {
    if (!m_pEvents) return;
    for (int y = 0; y < MAP; y++) {
        for (int x = 0; x < MAP; x++)
            m_pEvents->cellChanged(y, x);
    }
}
