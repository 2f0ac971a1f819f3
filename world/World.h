#pragma once
// The world of one game: the map, land, track, stations, trains, timetables, passengers,
// money, the random sequence and the saved record, in plain fixed arrays, with the rules that
// change them. It knows nothing of windows, fonts, drawing or the network: what the screens
// need to follow (a cell changed, the funds changed, a message, a collision) it tells the
// WorldEvents it was given.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/J_String.h"
#include "texts/TextId.h"
#include "world/Commands.h"
#include "world/names.h"

class DataInputStream;
class DataOutputStream;

// What the world tells whoever shows it. Every call comes from inside a rule, in the order the
// rule runs; none of them may change the world.
class WorldEvents {
public:
    virtual ~WorldEvents() = default;
    // The kind of cell (y, x) changed, or the whole map was taken from a record.
    virtual void cellChanged(int y, int x) = 0;
    // The funds or the assets changed.
    virtual void fundsChanged() = 0;
    // A message for the player, shown for `frames` clock-routine calls; `amount` is the sum of
    // money the text names, where it names one.
    virtual void message(Text text, int frames, int64_t amount = 0) = 0;
    // Two trains collided entering cell (y, x); both are gone and the clock is held.
    virtual void collision(int y, int x) = 0;
    // A train entered the next cell: the map must be drawn again.
    virtual void trainMoved() = 0;
};

// The real time one frame may spend moving trains, counted from the frame's start on the clock
// the caller gives, modulo 2^32 like the platform's. The world reads no clock of its own: the
// game passes the platform's, a tool or a test passes none and never runs out.
struct FrameBudget {
    static constexpr uint32_t MS = 50;
    uint32_t (*clock)() = nullptr;
    uint32_t start = 0;
    bool spent() const { return clock != nullptr && clock() - start >= MS; }
};

class World {
public:
    // ---- World: map layers (row y, column x; cell index y * 64 + x) ----
    static constexpr int MAP = 64;
    static constexpr int CELLS = MAP * MAP;
    static constexpr int POINTS = 64;
    static constexpr int STATIONS = 80;
    static constexpr int TRAINS = 40;
    static constexpr int MODELS = 28;
    static constexpr int64_t GAME_START = 7776000000LL;
    static constexpr int64_t GAME_END = 323395200000LL;
    static constexpr int HOUR_MS = 3600000;
    // The largest funds, assets or score a saved game may hold, either sign: ten years of the
    // monthly 1 % debt charge (about x3.3) keep them and their sums far inside 64 bits.
    static constexpr int64_t MONEY_LIMIT = 1000000000000000LL;
    // The monthly debt charge adds nothing below this debt, so a game played on past its end
    // for ever never carries the funds out of 64 bits.
    static constexpr int64_t DEBT_FLOOR = -(int64_t{1} << 62);
    // How long the messages about a debt stay, in clock-routine calls.
    static constexpr int DEBT_MESSAGE_FRAMES = 1000;
    // What removing a cell of track, building a station, removing one, and putting a train on
    // the map or taking it off cost.
    static constexpr int RAIL_REMOVAL = 100;
    static constexpr int STATION_PRICE = 20000;
    static constexpr int STATION_REMOVAL = 1000;
    static constexpr int TRAIN_MOVE_CHARGE = 500;

    std::array<int8_t, CELLS> m_sbaMapTyp{};  // cell kind 0..19
    std::array<int8_t, CELLS>
        m_sbaMapPrm{};  // kind-dependent parameter (track mask, station slot, ...)
    std::array<int8_t, CELLS> m_sbaMapPr2{};  // arrival counter of a building
    std::array<int8_t, CELLS> m_sbaMapVal{};  // land value level

    // ---- Junctions ("points"): PointY = -1 marks a free slot ----
    std::array<int8_t, POINTS> PointY{};
    std::array<int8_t, POINTS> PointX{};
    std::array<int8_t, POINTS * 6> PointDD{};  // 48 switch bits per junction

    // ---- Stations: StationY = -1 marks a free slot ----
    std::array<int8_t, STATIONS> StationY{};
    std::array<int8_t, STATIONS> StationX{};
    std::array<int8_t, STATIONS * 48> StationDD{};  // stop rule per half-hour
    std::array<int32_t, STATIONS> StationPDH{};
    std::array<int32_t, STATIONS> StationPDO{};
    std::array<int32_t, STATIONS> StationPLM{};
    std::array<int32_t, STATIONS> StationPTM{};

    // ---- Trains: TrainY = -2 empty slot, -1 owned but off the map ----
    std::array<int8_t, TRAINS> TrainY{};
    std::array<int8_t, TRAINS> TrainX{};
    std::array<int8_t, TRAINS> TrainV{};
    std::array<int32_t, TRAINS> TrainC{};
    std::array<int32_t, TRAINS> TrainSP{};
    std::array<int8_t, TRAINS> TrainTyp{};
    std::array<int32_t, TRAINS> TrainClr{};
    std::array<int8_t, 1280> TrainaSS{};
    std::array<int16_t, TRAINS * 16> TrainaPaH{};
    std::array<int16_t, TRAINS * 16> TrainaPaO{};
    std::array<int32_t, MODELS> BuyTrainClr{};

    // ---- Numbered state slots ----
    std::array<int8_t, 7> m_sba{};
    std::array<int16_t, 10> m_swa{};
    std::array<int64_t, 8> m_la{};
    std::array<int16_t, CELLS> RndMap{};
    std::array<int8_t, 15> LoginID{};
    std::array<int8_t, 15> LoginPass{};

    // ---- Random sequence (not saved) ----
    int32_t RND_type = 0;
    int32_t RND_count = 0;

    // ---- Construction plan ----
    int m_iFY = -1, m_iFX = 0, m_iFT = 0;
    int64_t m_sqwCost = 0;
    int m_iPYB = 0, m_iPXB = 0;

    // Who hears of the changes the screens follow; none for a world without screens.
    WorldEvents* m_pEvents = nullptr;

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- World accessors (world/world.cpp) ----
    int getMapTyp(int y, int x) const;
    int getMapPrm(int y, int x) const;
    int getMapPr2(int y, int x) const;
    int getMapVal(int y, int x) const;
    void setMapTyp(int y, int x, int t, int p = 0);
    void setMapPrm(int y, int x, int p);
    void setMapPr2(int y, int x, int p);
    void addMapPrm(int y, int x, int a);
    void addMapPr2(int y, int x, int a);
    void setMapVal(int yx, int v);
    void addMapVal(int yx, int a);
    int getMapTrain(int y, int x) const;
    int searchPointIndex(int y, int x) const;
    int searchStationIndex(int y, int x) const;
    int searchFreePoint() const;
    int searchFreeStation() const;
    int searchFreeTrain() const;
    void newGame();

    // ---- Random sequence and map generation (world/random.cpp, world/mapgen.cpp) ----
    // One step of the sequence whose state is (type, count): returns 0..n-1 for n >= 1.
    static int RND_step(int32_t& type, int32_t& count, int n) {
        if (count < 1 || count > 2047) {
            count = 1;
            type++;
        }
        if (type < 1 || type > 1048575) type = 1;
        const int32_t r = (1561650090 - type) / count;
        count++;
        return r % n;
    }
    // Returns 0..n-1 and advances the game's sequence by one step.
    int RND_get(int n) { return RND_step(RND_type, RND_count, n); }
    // The sequence stepped many times in a row, each step as RND_step takes it: the dividend
    // is kept while the type stays, so a step within a type is one unsigned division. A walk
    // that draws for every building holds one in a local object, whose state the compiler can
    // then keep in registers.
    struct RandomRun {
        int32_t type, count;
        uint32_t dividend = 0;
        uint32_t steady = 0;  // 2047 once type holds a value the sequence keeps, else 0
        RandomRun(int32_t t, int32_t c) : type(t), count(c) {}
        int next(int n) {
            if (static_cast<uint32_t>(count - 1) >= steady) {
                if (count < 1 || count > 2047) {
                    count = 1;
                    type++;
                }
                if (type < 1 || type > 1048575) type = 1;
                dividend = static_cast<uint32_t>(1561650090 - type);
                steady = 2047;
            }
            const uint32_t r = dividend / static_cast<uint32_t>(count);
            count++;
            return static_cast<int>(r % static_cast<uint32_t>(n));
        }
    };
    void seedRandom(uint32_t clock);
    void createMap();

    // ---- The clock routine (world/clock.cpp) ----
    // The whole game hour the clock would stand in after ms more game milliseconds.
    int getHour(int ms) const;
    int getHour() const { return getHour(0); }
    // Runs the clock on by up to ms game milliseconds, the hourly work at each hour boundary
    // before the trains move, within the frame's budget of real time. False, and nothing done,
    // when ms is not positive or the clock is held.
    bool runClock(int ms, FrameBudget budget = {});
    // The month the clock was last seen in (0 before a game's first frame).
    int m_iBeforeMonth = 0;
    void turnMonth();

    // ---- Integers and bit strings (world/bits.cpp) ----
    static int abs(int n);
    static int getSign(int n);
    static int countBitByte(int a);
    static int pow_2(int n);
    static int pow_2_8(int n);
    static int getByteFromInt(int v, int n);
    static int getClrR(int c) { return getByteFromInt(c, 2); }
    static int getClrG(int c) { return getByteFromInt(c, 1); }
    static int getClrB(int c) { return getByteFromInt(c, 0); }
    static int toUnsigned(int8_t b);
    static int toBitFromByte(int bt, int i);
    static int toBitFromSBYTE(int8_t b, int n);
    static int toBitFromASB(const int8_t* asb, int n);
    static void setABit(int8_t* asb, int ib, int d);
    static void toASBFromBit(int8_t* asb, int i, int bt);
    static std::vector<int8_t> toASBFromABit(const int8_t* asb, int i, int n);

    // ---- Track and junctions (world/track.cpp) ----
    // Row and column step of a direction, clockwise from up (inline: the movement step asks
    // for them at every cell a train enters).
    static int getVY(int d) {
        constexpr int kStepY[8] = {1, 1, 0, -1, -1, -1, 0, 1};
        return kStepY[d & 7];
    }
    static int getVX(int d) {
        constexpr int kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
        return kStepX[d & 7];
    }
    static int getVector(int m);
    static int getVectorDiff(int v, int w);
    static int getVectorDiffFromD(int a, int b);
    static int diffVector(int a, int b);
    static int nextVector(int m, int v);
    static int getDirection(int y, int x, int w, int v);
    static int getDirection(int p);
    static int getAngle(int pa, int pb);
    static int checkAddPoint(int a, int b);
    int addPoint(int y, int x, int s);
    // A straight run of track from an anchor toward a cell: its price, and the cell it ends at
    // (the anchor when it lays nothing).
    struct RailRun {
        int64_t price = 0;
        cmd::Cell end{-1, -1};
    };
    RailRun extendRail(cmd::Cell from, cmd::Cell to, int s);
    RailRun priceRail(cmd::Cell from, cmd::Cell to) const;
    RailRun constructRail(cmd::Cell from, cmd::Cell to);
    int removeRail(cmd::Cell c);
    void removeRail_main(cmd::Cell c, int p);
    void freePoints(int y, int x);

    // ---- Stations (world/station.cpp) ----
    // What building a station on a cell costs: its price and the land when not owned yet.
    int64_t getStationCost(cmd::Cell c) const;
    int constructStation(cmd::Cell c);
    int removeStation(cmd::Cell c);
    int distance(int a, int b) const;

    // ---- Land, development and money (world/land.cpp) ----
    static int getLandValue(int v);
    int getLandValue(int y, int x) const;
    static int getBuildingPrice(int t);
    bool isBuyLand(int y, int x) const;
    int eviction(int y, int x) const;
    void selectRegion(cmd::Cell a, cmd::Cell b, int s);
    int64_t regionPrice(cmd::Cell a, cmd::Cell b, bool buy) const;
    int64_t buyTochi(cmd::Cell a, cmd::Cell b);
    int64_t sellTochi(cmd::Cell a, cmd::Cell b);
    int searchNeiLandVal(int yx) const;
    void develop();
    void setFund(int64_t l);
    // Adds l to the funds (a charge when negative) and enters it in the money book as `kind`.
    void addFund(int64_t l, int kind);

    // ---- Money book (world/land.cpp) ----
    // What moved the funds this month and last month, by kind. It is kept beside the funds and
    // never changes them; it is not in the save record, so a continued game's book starts empty.
    enum BookKind { BOOK_FARES, BOOK_RUNNING, BOOK_BUILDING, BOOK_SALES, BOOK_INTEREST, BOOKS };
    std::array<int64_t, BOOKS> m_laBookNow{};   // this month, from the month's first instant
    std::array<int64_t, BOOKS> m_laBookLast{};  // the whole of last month
    // One closed month of the book: what moved the funds in it by kind, and the funds at its
    // end, before the next month's debt charge.
    struct MonthMoney {
        int32_t month = 0;  // year x 12 + month (0 January .. 11 December) of the calendar
        std::array<int64_t, BOOKS> book{};
        int64_t funds = 0;
    };
    // Every month closed since the game started or was continued, oldest first. A game runs
    // ten years, so it never holds more than about 121 months.
    std::vector<MonthMoney> m_vMonths;
    // What each train slot earned and cost this month and last: its fares, and its running
    // cost in hundred-thousandths of a unit as the movement step counts it. Kept like the book
    // and never read by the rules; a slot's figures start at 0 when a train is bought into it.
    struct TrainMoney {
        int64_t fares = 0;
        int64_t runningUnits = 0;
        int64_t running() const { return runningUnits / RUNNING_UNIT; }
        bool operator==(const TrainMoney&) const = default;
    };
    static constexpr int64_t RUNNING_UNIT = 100000;
    std::array<TrainMoney, TRAINS> m_aTrainNow{};
    std::array<TrainMoney, TRAINS> m_aTrainLast{};
    void book(int kind, int64_t amount);
    // The money history is kept in a file beside the save (world/money.cpp), tied to the game
    // and the moment it was saved at: the text of that file, and taking it back, which tells
    // what became of it. A history that is not whole, or is of another game or another moment
    // of this one, leaves the books as they are.
    enum class HistoryTaken { Taken, Unreadable, OtherGame };
    std::string getMoneyHistory() const;
    HistoryTaken setMoneyHistory(const std::string& text);
    uint64_t gameMark() const;
    // Closes this month's book into the history as month `month`; a new one starts empty.
    void turnBook(int32_t month);
    void clearBook();

    // ---- The player's commands (world/commands.cpp, world/Commands.h) ----
    // What the command would cost, or why the world refuses it; nothing changes.
    cmd::Outcome check(const cmd::Command& c) const;
    // Carries the command out when check takes it: the outcome's cost is what the funds lost.
    // A refused command changes nothing.
    cmd::Outcome apply(const cmd::Command& c);

    // ---- Plan preview (world/track.cpp, world/land.cpp) ----
    // What the last planning call of extendRail or selectRegion draws, in drawing order: map
    // cell yx and the track bits drawn there in the plan colour (0 for a land region frame).
    std::array<int16_t, CELLS> m_swaPlanYX{};
    std::array<uint8_t, CELLS> m_baPlanBits{};
    int m_iPlanCount = 0;
    void addPlanCell(int y, int x, int bits);

    // ---- Saved record (world/record.cpp) ----
    // Names the game to the online service, which keeps its records.
    static constexpr const char* APPLICATION_ID = "tarvo";
    // Record sizes: the header alone, and the whole world.
    static constexpr int SAVE_HEADER_BYTES = 37;
    static constexpr int SAVE_RECORD_BYTES = 35081;
    // Where the header holds the password, which the ranking server blanks in a record it keeps.
    static constexpr int SAVE_PASS_OFFSET = 22;
    static constexpr int SAVE_PASS_BYTES = 15;
    // Sets the flags every save writes: only the player's pause survives, a save is present,
    // and whether it is whole (all = 1) or the header alone.
    void markSaved(int all);
    // The record of the world as it stands, whole or header only.
    std::vector<int8_t> getSaveRecord(int all) const;
    // Whether a record could be loaded, without taking it: 1 a whole game, 0 the header alone,
    // -1 rejected. The ranking server checks uploads with it too.
    static int checkSaveRecord(const std::vector<int8_t>& bytes);
    // Takes a record into the world after checking all of it: 1 a whole game was taken, 0 only
    // the header (and the slots when all = 0), -1 rejected with nothing changed.
    // keepLogin: the login made in this run stays instead of the record's.
    int setSaveRecord(const std::vector<int8_t>& bytes, int all, bool keepLogin = false);
    // Arrays in element order, multi-byte elements most significant byte first.
    static void writeDOS(DataOutputStream& dos, const int8_t* a, int n);
    static void writeDOS(DataOutputStream& dos, const int16_t* a, int n);
    static void writeDOS(DataOutputStream& dos, const int32_t* a, int n);
    static void writeDOS(DataOutputStream& dos, const int64_t* a, int n);
    static void readDIS(DataInputStream& dis, int8_t* a, int n);
    static void readDIS(DataInputStream& dis, int16_t* a, int n);
    static void readDIS(DataInputStream& dis, int32_t* a, int n);
    static void readDIS(DataInputStream& dis, int64_t* a, int n);
    template <class T, size_t N>
    static void writeDOS(DataOutputStream& dos, const std::array<T, N>& a) {
        writeDOS(dos, a.data(), static_cast<int>(N));
    }
    template <class T, size_t N>
    static void readDIS(DataInputStream& dis, std::array<T, N>& a) {
        readDIS(dis, a.data(), static_cast<int>(N));
    }

    // ---- Trains and movement (world/trains.cpp) ----
    static int64_t getTrainPrice(int t);
    static int64_t getTrainValue(int t);
    static int64_t getTrainRefund(int t);
    static int getTrainSpeed(int t);
    static int getTrainRunningRate(int t);
    static int64_t getTrainRunningCostPerHour(int t);
    static int getTrainCellsPerHour(int t);
    static int advanceTrain_timeRequired(int v, int s);
    int advanceTrain(int ms, FrameBudget budget = {});
    bool buyTrain(int n, int t);
    int sellTrain(int n);
    int placeTrain(int n, int y, int x, int v);
    int removeTrain(int n);
    int turnTrain(int n, int v);

    // ---- Timetables (world/schedule.cpp) ----
    int getDiaTime(int ms) const;
    int searchStopStation(int n) const;
    int getPointExit(int y, int x, int m, int v, int t) const;
    void applyStopRule(int n, int st, int t);

    // ---- Passengers (world/passengers.cpp) ----
    // The buildings around each station, kept for boarding and alighting (not saved).
    std::shared_ptr<struct CatchmentCache> m_pCatchment;
    void holdCatchments(bool on);
    int getTrainP(int n) const;
    // The map cells a station at a cell reaches (those its boarding and alighting walk), and
    // how many homes and offices stand on them.
    struct Reach {
        int homes = 0;
        int offices = 0;
        int count = 0;           // cells on the map, listed first in cell[]
        int16_t cell[480] = {};  // row * 64 + column
    };
    Reach stationReach(int y, int x) const;
    void takeTrain(int n, int sms, int st);
    int64_t trainGetOff_fares(int n, int st);
    void removePassengerGroup(int n, int k);
    int trainGetOff_main(int s, int t, int p);
    int absorb(int yx, int typ, int l, int pt, int pe);
    void renewPassenger(int nt);

    // Tells every cell to whoever shows the world, as after a whole map was taken.
    void reportAllCells();
};
