// The saved game: the record's layout byte for byte, saving through a temporary file, and a
// loader that takes a record only when all of it is sound.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "device/Platform.h"
#include "device/SaveFile.h"
#include "fuzz/record_check.h"
#include "game/MainCanvas.h"
#include "tools/sim/Scenario.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Offsets of the fields in the record.
constexpr int kSba = 0, kLoginID = 7, kLoginPass = 22, kSwa = 37, kLa = 57, kTyp = 121, kPrm = 4217,
              kPr2 = 8313, kVal = 12409, kPointDD = 16505, kPointY = 16889, kPointX = 16953,
              kRnd = 17017, kStDD = 25209, kStY = 29049, kStX = 29129, kPDH = 29209, kPDO = 29529,
              kPLM = 29849, kPTM = 30169, kTrY = 30489, kTrX = 30529, kTrV = 30569, kTrC = 30609,
              kSS = 30769, kPaH = 32049, kPaO = 33329, kSP = 34609, kTrTyp = 34769, kClr = 34809,
              kBuyClr = 34969;
constexpr int kWhole = 35081, kHeader = 37;

int cell(int y, int x) {
    return y * 64 + x;
}

Bytes be(int64_t v, int width) {
    Bytes b(static_cast<size_t>(width));
    for (int i = width - 1; i >= 0; i--) {
        b[static_cast<size_t>(i)] = static_cast<uint8_t>(v & 0xFF);
        v >>= 8;
    }
    return b;
}
Bytes be16(int64_t v) {
    return be(v, 2);
}
Bytes be32(int64_t v) {
    return be(v, 4);
}
Bytes be64(int64_t v) {
    return be(v, 8);
}

// A world that uses every kind of record: track with a junction and a bit-7 mask, stations,
// an orphan junction record, trains on and off the map with passengers, negative and wide
// values in every multi-byte array.
void buildWorld(MainCanvas& g) {
    for (int yx = 0; yx < World::CELLS; yx++) {
        int kind = yx % 7 == 0 ? 3 : 2;
        int prm = 0;
        if (yx % 11 == 0) {
            kind = 6 + yx % 14;
            prm = yx % 106 - 6;  // the boarding counter of a house or an office
        }
        g.m_world.m_sbaMapTyp[yx] = static_cast<int8_t>(kind);
        g.m_world.m_sbaMapPrm[yx] = static_cast<int8_t>(prm);
        g.m_world.m_sbaMapPr2[yx] = static_cast<int8_t>(yx % 100);
        g.m_world.m_sbaMapVal[yx] = static_cast<int8_t>(yx % 129 - 1);
        g.m_world.RndMap[yx] = static_cast<int16_t>((yx * 1237 + 11) % World::CELLS);
    }
    g.m_world.PointY.fill(-1);
    g.m_world.StationY.fill(-1);
    g.m_world.TrainY.fill(-2);
    // A horizontal line (10, 10)..(10, 15) with a junction at (10, 12) branching up-right.
    const int masks[] = {4, 68, 70, 68, 68, 64};
    for (int i = 0; i < 6; i++)
        g.m_world.setMapTyp(10, 10 + i, CELL_TRACK, masks[i]);
    g.m_world.setMapTyp(11, 13, CELL_TRACK, 32);
    g.m_world.setMapTyp(20, 20, CELL_TRACK, 0x88);  // reads back negative
    g.m_world.PointY[0] = 10;
    g.m_world.PointX[0] = 12;
    for (int i = 0; i < 6; i++)
        g.m_world.PointDD[static_cast<size_t>(i)] = static_cast<int8_t>(0x81 + i);
    g.m_world.PointX[1] = 33;  // a free slot keeps what it held
    g.m_world.PointY[2] = 30;  // a record left behind on a cell that lost its branch
    g.m_world.PointX[2] = 30;
    // Stations in slots 0 and 2; slot 1 was freed.
    g.m_world.setMapTyp(11, 12, CELL_STATION, 0);
    g.m_world.StationY[0] = 11;
    g.m_world.StationX[0] = 12;
    g.m_world.StationX[1] = 40;
    g.m_world.setMapTyp(9, 14, CELL_STATION, 2);
    g.m_world.StationY[2] = 9;
    g.m_world.StationX[2] = 14;
    for (int i = 0; i < World::STATIONS * 48; i++)
        g.m_world.StationDD[static_cast<size_t>(i)] = static_cast<int8_t>((i / 48 + i) % 6);
    for (int i = 0; i < World::STATIONS; i++) {
        g.m_world.StationPDH[i] = 123456 + i;
        g.m_world.StationPDO[i] = 0x12345678 - i;
        g.m_world.StationPLM[i] = i * 1000;
        g.m_world.StationPTM[i] = INT32_MAX - i;
    }
    // Train 0 runs east on the line, train 2 stands west of the junction, train 1 is owned off
    // the map, slot 3 is empty but still carries a group.
    g.m_world.TrainY[0] = 10, g.m_world.TrainX[0] = 11, g.m_world.TrainV[0] = 2,
    g.m_world.TrainC[0] = 1000;
    g.m_world.TrainSP[0] = 0, g.m_world.TrainTyp[0] = 27, g.m_world.TrainClr[0] = 0xFF9999;
    g.m_world.TrainY[1] = -1, g.m_world.TrainX[1] = 7, g.m_world.TrainTyp[1] = 5,
    g.m_world.TrainClr[1] = -1;
    g.m_world.TrainY[2] = 10, g.m_world.TrainX[2] = 14, g.m_world.TrainV[2] = 6,
    g.m_world.TrainC[2] = 271529;
    g.m_world.TrainSP[2] = -600000, g.m_world.TrainTyp[2] = 0, g.m_world.TrainClr[2] = 0x123456;
    g.m_world.TrainaSS[0] = 0, g.m_world.TrainaPaH[0] = 300, g.m_world.TrainaPaO[0] = 12;
    g.m_world.TrainaSS[1] = 2, g.m_world.TrainaPaH[1] = 5, g.m_world.TrainaPaO[1] = 0;
    g.m_world.TrainaSS[3 * 16] = 2, g.m_world.TrainaPaH[3 * 16] = 7,
                           g.m_world.TrainaPaO[3 * 16] = 32767;
    for (int i = 640; i < 1280; i++)
        g.m_world.TrainaSS[static_cast<size_t>(i)] = static_cast<int8_t>(i);  // stored as it is
    for (int t = 0; t < World::MODELS; t++)
        g.m_world.BuyTrainClr[t] = t * 0x010203 - 5;
    g.m_world.m_sba = {0, 0, 1, 5, 25, 1, 0};
    g.m_world.LoginID = {'p', 'l', 'a', 'y', 'e', 'r', '0', '1'};
    g.m_world.LoginPass = {static_cast<int8_t>(0x82), static_cast<int8_t>(0xA0), 'p', 'w'};
    g.m_world.m_swa = {4095, 48, 1023, 0, 9, 9, 8, 8, -1, -1};
    g.m_world.m_la = {World::GAME_START + 123456789,
                      -12345678901LL,
                      99999,
                      4000000000LL,
                      777,
                      0x0102030405060708LL,
                      -1,
                      INT64_MIN};
}

// Runs each test in a fresh empty directory, since the save file lives in the working one.
class SaveGameTest : public ::testing::Test {
protected:
    std::unique_ptr<MainCanvas> g = std::make_unique<MainCanvas>();

    void SetUp() override {
        previous_ = fs::current_path();
        dir_ =
            fs::temp_directory_path() / ("valmore-save-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
        fs::current_path(dir_);
        buildWorld(*g);
    }
    void TearDown() override {
        fs::current_path(previous_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    static void writeFile(const Bytes& bytes, const char* name = "savedata.bin") {
        std::ofstream f(name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    }
    static Bytes readFile(const char* name = "savedata.bin") {
        std::ifstream f(name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(f), {});
    }
    // Everything a whole record holds of a world, as it stands in memory.
    static Bytes snapshot(const MainCanvas& w) {
        std::vector<int8_t> r = w.m_world.getSaveRecord(1);
        return Bytes(r.begin(), r.end());
    }
    // The whole record of the test world.
    Bytes wholeSave() {
        EXPECT_EQ(g->saveGame(1, 0), 1);
        return readFile();
    }

    fs::path previous_;
    fs::path dir_;
};

// One field of the record: where it starts, its element count and width, and an element.
struct Field {
    const char* name;
    int offset;
    int count;
    int width;
    std::function<int64_t(const World&, int)> at;
};

#define FIELD(off, arr, width)                                                          \
    Field {                                                                             \
#arr, off, static_cast < int>(std::tuple_size_v <decltype(World::arr)>), width, \
            [](const World& w, int i) { return static_cast<int64_t>(w.arr[i]); }        \
    }

}  // namespace

TEST_F(SaveGameTest, WholeRecordIsEveryFieldInOrderBigEndian) {
    const std::vector<Field> fields = {
        FIELD(kSba, m_sba, 1),
        FIELD(kLoginID, LoginID, 1),
        FIELD(kLoginPass, LoginPass, 1),
        FIELD(kSwa, m_swa, 2),
        FIELD(kLa, m_la, 8),
        FIELD(kTyp, m_sbaMapTyp, 1),
        FIELD(kPrm, m_sbaMapPrm, 1),
        FIELD(kPr2, m_sbaMapPr2, 1),
        FIELD(kVal, m_sbaMapVal, 1),
        FIELD(kPointDD, PointDD, 1),
        FIELD(kPointY, PointY, 1),
        FIELD(kPointX, PointX, 1),
        FIELD(kRnd, RndMap, 2),
        FIELD(kStDD, StationDD, 1),
        FIELD(kStY, StationY, 1),
        FIELD(kStX, StationX, 1),
        FIELD(kPDH, StationPDH, 4),
        FIELD(kPDO, StationPDO, 4),
        FIELD(kPLM, StationPLM, 4),
        FIELD(kPTM, StationPTM, 4),
        FIELD(kTrY, TrainY, 1),
        FIELD(kTrX, TrainX, 1),
        FIELD(kTrV, TrainV, 1),
        FIELD(kTrC, TrainC, 4),
        FIELD(kSS, TrainaSS, 1),
        FIELD(kPaH, TrainaPaH, 2),
        FIELD(kPaO, TrainaPaO, 2),
        FIELD(kSP, TrainSP, 4),
        FIELD(kTrTyp, TrainTyp, 1),
        FIELD(kClr, TrainClr, 4),
        FIELD(kBuyClr, BuyTrainClr, 4),
    };
    Bytes file = wholeSave();
    Bytes expected;
    for (const Field& f : fields) {
        ASSERT_EQ(static_cast<int>(expected.size()), f.offset) << f.name;
        for (int i = 0; i < f.count; i++) {
            Bytes e = be(f.at(g->m_world, i), f.width);
            expected.insert(expected.end(), e.begin(), e.end());
        }
    }
    EXPECT_EQ(static_cast<int>(expected.size()), kWhole);
    EXPECT_EQ(file, expected);
}

TEST_F(SaveGameTest, PinnedBytes) {
    g->m_world.m_la[LA_CLOCK] = World::GAME_START;
    Bytes file = wholeSave();
    ASSERT_EQ(file.size(), 35081u);
    EXPECT_EQ(Bytes(file.begin() + 57, file.begin() + 65),
              (Bytes{0x00, 0x00, 0x00, 0x01, 0xCF, 0x7C, 0x58, 0x00}));
    EXPECT_EQ(file[0], 1);
    EXPECT_EQ(file[1], 1);
    EXPECT_EQ(file[kPrm + cell(20, 20)], 0x88);
    EXPECT_EQ(Bytes(file.begin() + kPDH, file.begin() + kPDH + 4), be32(123456));
    EXPECT_EQ(Bytes(file.begin() + kLa + 56, file.begin() + kLa + 64), be64(INT64_MIN));

    ASSERT_EQ(g->saveGame(0, 0), 1);
    Bytes header = readFile();
    ASSERT_EQ(header.size(), 37u);
    EXPECT_EQ(header[0], 1);
    EXPECT_EQ(header[1], 0);
    EXPECT_EQ(Bytes(header.begin() + kLoginPass, header.begin() + kLoginPass + 5),
              (Bytes{0x82, 0xA0, 'p', 'w', 0}));
}

TEST_F(SaveGameTest, SavingKeepsOnlyThePauseOfTheClockHold) {
    struct Case {
        int8_t hold, kept;
    };
    for (Case c : {Case{5, 1}, Case{2, 0}, Case{1, 1}, Case{0, 0}, Case{4, 0}}) {
        g->m_world.m_sba[SB_HOLD] = c.hold;
        for (int all : {0, 1}) {
            g->m_world.m_sba[SB_HOLD] = c.hold;
            ASSERT_EQ(g->saveGame(all, 0), 1);
            Bytes file = readFile();
            EXPECT_EQ(file[3], c.kept) << int{c.hold};
            EXPECT_EQ(g->m_world.m_sba[SB_HOLD], c.kept) << int{c.hold};
            EXPECT_EQ(file[1], all);
            EXPECT_EQ(g->m_world.m_sba[SB_WHOLE], all);
            EXPECT_EQ(g->m_world.m_sba[SB_SAVED], 1);
        }
    }
}

TEST_F(SaveGameTest, WholeGameRoundTripsAndTheSaveBecomesHeaderOnly) {
    Bytes first = wholeSave();
    auto h = std::make_unique<MainCanvas>();
    ASSERT_EQ(h->loadGame(1, 0), 1);

    // The game now lives in memory; the save holds the header alone.
    Bytes header = readFile();
    ASSERT_EQ(header.size(), 37u);
    EXPECT_EQ(header[0], 1);
    EXPECT_EQ(header[1], 0);
    EXPECT_EQ(Bytes(header.begin() + 2, header.end()),
              Bytes(first.begin() + 2, first.begin() + 37));
    EXPECT_EQ(h->m_world.m_sba[SB_WHOLE], 0);
    EXPECT_EQ(h->m_world.m_la[LA_SENT], 777);

    ASSERT_EQ(h->saveGame(1, 0), 1);
    EXPECT_EQ(readFile(), first);

    // A second continue finds only the header: nothing changes but the score sent.
    ASSERT_EQ(h->loadGame(1, 0), 1);
    h->m_world.m_la[LA_SENT] = 0;
    const Bytes before = snapshot(*h);
    h->m_world.m_la[LA_SENT] = 777;
    EXPECT_EQ(h->loadGame(1, 0), 0);
    EXPECT_EQ(snapshot(*h), before);
}

TEST_F(SaveGameTest, StartUpTakesTheHeaderAndSlotsOfAWholeSave) {
    Bytes file = wholeSave();
    auto h = std::make_unique<MainCanvas>();
    EXPECT_EQ(h->loadGame(0, 0), 0);
    EXPECT_EQ(h->m_world.m_sba, g->m_world.m_sba);
    EXPECT_EQ(h->m_world.LoginID, g->m_world.LoginID);
    EXPECT_EQ(h->m_world.LoginPass, g->m_world.LoginPass);
    EXPECT_EQ(h->m_world.m_swa, g->m_world.m_swa);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(h->m_world.m_la[i], i == 4 ? 0 : g->m_world.m_la[i]) << i;
    // The map stays as it was, and the save is not touched.
    EXPECT_EQ(h->m_world.m_sbaMapTyp, MainCanvas().m_world.m_sbaMapTyp);
    EXPECT_EQ(h->m_world.StationY, MainCanvas().m_world.StationY);
    EXPECT_EQ(readFile(), file);
}

TEST_F(SaveGameTest, HeaderOnlySaveGivesTheLoginFieldsAndNoGame) {
    ASSERT_EQ(g->saveGame(0, 0), 1);
    for (int all : {0, 1}) {
        auto h = std::make_unique<MainCanvas>();
        h->m_world.m_swa[SW_SCALE] = 7;
        h->m_world.m_la[LA_CLOCK] = World::GAME_START;
        h->m_world.m_la[LA_SENT] = 5000;
        EXPECT_EQ(h->loadGame(all, 0), 0);
        EXPECT_EQ(h->m_world.m_sba, g->m_world.m_sba);
        EXPECT_EQ(h->m_world.LoginID, g->m_world.LoginID);
        EXPECT_EQ(h->m_world.LoginPass, g->m_world.LoginPass);
        // The record holds no slots, so the ones in memory stay (and no score was sent).
        EXPECT_EQ(h->m_world.m_swa[SW_SCALE], 7);
        EXPECT_EQ(h->m_world.m_la[LA_CLOCK], World::GAME_START);
        EXPECT_EQ(h->m_world.m_la[LA_SENT], 0);
        EXPECT_EQ(readFile().size(), 37u);
    }
}

TEST_F(SaveGameTest, MissingSaveLoadsNothing) {
    for (int all : {0, 1}) {
        g->m_world.m_la[LA_SENT] = 777;
        Bytes before = snapshot(*g);
        EXPECT_EQ(g->loadGame(all, 0), 0);
        EXPECT_EQ(g->m_world.m_la[LA_SENT], 0);
        g->m_world.m_la[LA_SENT] = 777;
        EXPECT_EQ(snapshot(*g), before);
        EXPECT_FALSE(fs::exists("savedata.bin"));
    }
}

TEST_F(SaveGameTest, ShortRecordIsRejectedWhole) {
    Bytes whole = wholeSave();
    Bytes header(whole.begin(), whole.begin() + kHeader);
    header[1] = 0;
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"one byte", {1}},
        {"header cut short", Bytes(header.begin(), header.end() - 1)},
        {"whole flags, header only", Bytes(whole.begin(), whole.begin() + kHeader)},
        {"whole flags, up to the slots", Bytes(whole.begin(), whole.begin() + kTyp)},
        {"whole flags, one byte short", Bytes(whole.begin(), whole.end() - 1)},
    };
    auto h = std::make_unique<MainCanvas>();
    buildWorld(*h);
    h->m_world.m_la[LA_CLOCK] = World::GAME_END;
    const Bytes before = snapshot(*h);
    for (const Case& c : cases) {
        for (int all : {0, 1}) {
            writeFile(c.bytes);
            EXPECT_EQ(h->loadGame(all, 0), 0) << c.what;
            EXPECT_EQ(snapshot(*h), before) << c.what << " all=" << all;
            EXPECT_EQ(readFile(), c.bytes) << c.what;
        }
    }
}

TEST_F(SaveGameTest, BytesAfterAWholeRecordAreIgnored) {
    Bytes whole = wholeSave();
    Bytes longer = whole;
    longer.insert(longer.end(), {1, 2, 3});
    writeFile(longer);
    auto h = std::make_unique<MainCanvas>();
    ASSERT_EQ(h->loadGame(1, 0), 1);
    ASSERT_EQ(h->saveGame(1, 0), 1);
    EXPECT_EQ(readFile(), whole);
}

namespace {

struct Patch {
    int offset;
    Bytes bytes;
};
struct Corruption {
    const char* what;
    std::vector<Patch> patches;
};

Bytes apply(Bytes record, const std::vector<Patch>& patches) {
    for (const Patch& p : patches)
        std::copy(p.bytes.begin(), p.bytes.end(), record.begin() + p.offset);
    return record;
}

}  // namespace

TEST_F(SaveGameTest, RecordBreakingTheWorldsRulesIsRejectedWhole) {
    const Bytes whole = wholeSave();
    const int field = cell(40, 41);  // a field cell with parameter 0
    ASSERT_EQ(g->m_world.m_sbaMapTyp[field], 2);
    ASSERT_EQ(g->m_world.m_sbaMapPrm[field], 0);
    const int station0 = cell(11, 12), track = cell(10, 10);
    const std::vector<Corruption> cases = {
        {"save flag 2", {{kSba + 0, {2}}}},
        {"whole flag 2", {{kSba + 1, {2}}}},
        {"ranking flag 2", {{kSba + 2, {2}}}},
        {"clock hold with a window count", {{kSba + 3, {3}}}},
        {"speed 0", {{kSba + 4, {0}}}},
        {"speed 26", {{kSba + 4, {26}}}},
        {"3D flag -1", {{kSba + 6, {0xFF}}}},
        {"sweep position 4096", {{kSwa + 0, be16(4096)}}},
        {"sweep position -1", {{kSwa + 0, be16(-1)}}},
        {"view scale 2", {{kSwa + 2, be16(2)}}},
        {"view scale 49", {{kSwa + 2, be16(49)}}},
        {"3D cursor row 1024", {{kSwa + 4, be16(1024)}}},
        {"3D cursor column -1", {{kSwa + 6, be16(-1)}}},
        {"cursor row 64", {{kSwa + 12, be16(64)}}},
        {"cursor column -1", {{kSwa + 14, be16(-1)}}},
        {"screen cursor row off the map", {{kSwa + 16, be16(60)}}},
        {"screen cursor column off the map", {{kSwa + 18, be16(-10)}}},
        {"clock before the start", {{kLa, be64(World::GAME_START - 1)}}},
        {"clock past 32-bit hours", {{kLa, be64(int64_t{INT32_MAX} * 3600000)}}},
        {"funds past the money limit", {{kLa + 8, be64(World::MONEY_LIMIT + 1)}}},
        {"debt past the money limit", {{kLa + 8, be64(-World::MONEY_LIMIT - 1)}}},
        {"debt that a year of charges overflowed", {{kLa + 8, be64(-(int64_t{1} << 62))}}},
        {"assets past the money limit", {{kLa + 24, be64(World::MONEY_LIMIT + 1)}}},
        {"assets below the negative limit", {{kLa + 24, be64(-World::MONEY_LIMIT - 1)}}},
        {"score sent past the money limit", {{kLa + 32, be64(World::MONEY_LIMIT + 1)}}},
        {"running cost a whole unit", {{kLa + 16, be64(100000)}}},
        {"running cost -1", {{kLa + 16, be64(-1)}}},
        {"assets at the 64-bit limit", {{kLa + 24, be64(INT64_MAX)}}},
        {"score sent at the 64-bit limit", {{kLa + 32, be64(INT64_MIN)}}},
        {"cell kind 20", {{kTyp + field, {20}}}},
        {"cell kind -1", {{kTyp + field, {0xFF}}}},
        {"land level -2", {{kVal + field, {0xFE}}}},
        {"arrival counter -128 on a field", {{kPr2 + field, {0x80}}}},
        {"arrival counter 100", {{kPr2 + field, {100}}}},
        {"house boarding counter 100", {{kTyp + field, {6}}, {kPrm + field, {100}}}},
        {"house boarding counter -7", {{kTyp + field, {12}}, {kPrm + field, {0xF9}}}},
        {"office boarding counter -14", {{kTyp + field, {19}}, {kPrm + field, {0xF2}}}},
        {"track without bits", {{kPrm + track, {0}}}},
        {"track with four bits", {{kPrm + track, {0x0F}}}},
        {"track with three bits and no straight", {{kPrm + track, {0x07}}}},
        {"track with a perpendicular branch", {{kPrm + track, {0x15}}}},
        {"new track cell without bits", {{kTyp + field, {4}}}},
        {"station cell naming slot 80", {{kPrm + station0, {80}}}},
        {"station cell naming slot -1", {{kPrm + station0, {0xFF}}}},
        {"station cell naming a free slot", {{kPrm + station0, {1}}}},
        {"station cell naming another station's slot", {{kPrm + station0, {2}}}},
        {"second cell claiming a station", {{kTyp + field, {5}}}},
        {"station slot on row 64", {{kStY + 0, {64}}}},
        {"station slot on row -2", {{kStY + 0, {0xFE}}}},
        {"station slot on column 64", {{kStX + 0, {64}}}},
        {"station slot whose cell is a field", {{kTyp + station0, {2}}}},
        {"free station slot filled in", {{kStY + 1, {11}}}},
        {"stop rule 6", {{kStDD + 5, {6}}}},
        {"residential demand -1", {{kPDH, be32(-1)}}},
        {"office demand at the 32-bit minimum", {{kPDO + 8, be32(INT32_MIN)}}},
        {"last month's passengers -1", {{kPLM + 4, be32(-1)}}},
        {"this month's passengers 32 past the limit wrapped", {{kPTM, be32(INT32_MIN + 35)}}},
        {"a free slot's demand -1", {{kPDH + 4, be32(-1)}}},
        {"stop rule -1 in a free slot", {{kStDD + 3839, {0xFF}}}},
        {"junction on row 64", {{kPointY + 0, {64}}}},
        {"junction slot -2", {{kPointY + 0, {0xFE}}}},
        {"junction column -1", {{kPointX + 0, {0xFF}}}},
        {"sweep order entry 4096", {{kRnd, be16(4096)}}},
        {"sweep order entry -1", {{kRnd + 2, be16(-1)}}},
        {"sweep order repeats a cell", {{kRnd + 2, be16((0 * 1237 + 11) % 4096)}}},
        {"train slot -3", {{kTrY + 3, {0xFD}}}},
        {"train on row 64", {{kTrY + 0, {64}}}},
        {"train on column 64", {{kTrX + 0, {64}}}},
        {"train direction 8", {{kTrV + 0, {8}}}},
        {"owned train of model 28", {{kTrTyp + 1, {28}}}},
        {"train of model -1", {{kTrTyp + 0, {0xFF}}}},
        {"time in cell -1", {{kTrC, be32(-1)}}},
        {"time in cell past the longest cell", {{kTrC, be32(271530)}}},
        {"stop timer 1", {{kSP, be32(1)}}},
        {"stop timer beyond a day", {{kSP + 8, be32(-86400001)}}},
        {"passengers from station 80", {{kSS + 0, {80}}}},
        {"passengers from station -1", {{kSS + 1, {0xFF}}}},
        {"negative residential passengers", {{kPaH + 2, be16(-5)}}},
        {"negative office passengers", {{kPaO + 0, be16(-32768)}}},
        {"negative passengers after the end of the list", {{kPaH + 2 * 15, be16(-256)}}},
        {"passengers waiting behind an empty group", {{kSS + 3, {1}}, {kPaO + 2 * 3, be16(9)}}},
        {"empty slot's passengers from station 80", {{kSS + 3 * 16, {80}}}},
    };
    auto h = std::make_unique<MainCanvas>();
    h->m_world.m_la[LA_SENT] = 1234;
    h->m_world.LoginID[0] = 'z';
    const Bytes before = snapshot(*h);
    for (const Corruption& c : cases) {
        const Bytes bad = apply(whole, c.patches);
        ASSERT_NE(bad, whole) << c.what;
        for (int all : {1, 0}) {
            writeFile(bad);
            EXPECT_EQ(h->loadGame(all, 0), 0) << c.what << " all=" << all;
            EXPECT_EQ(snapshot(*h), before) << c.what << " all=" << all;
            EXPECT_EQ(h->m_world.m_la[LA_SENT], 1234) << c.what;
            EXPECT_EQ(readFile(), bad) << c.what;
        }
    }
}

TEST_F(SaveGameTest, ValuesTheGameCanLeaveAreTaken) {
    const Bytes whole = wholeSave();
    const int field = cell(40, 41);
    const std::vector<Corruption> cases = {
        {"unused half of the passenger origins", {{kSS + 700, {0x7F}}}},
        {"origin beyond the end of the group list", {{kSS + 3, {0xFF}}}},
        {"owned train keeps an old column, direction and times",
         {{kTrX + 1, {0x80}}, {kTrV + 1, {0x7F}}, {kTrC + 4, be32(INT32_MIN)}}},
        {"empty slot keeps anything", {{kTrTyp + 5, {0x80}}, {kTrV + 5, {0x80}}}},
        {"field parameter -1 after a building fell", {{kPrm + field, {0xFF}}}},
        {"arrival counter 99", {{kPr2 + field, {99}}}},
        {"house and office boarding counters at their lowest",
         {{kTyp + field, {6}},
          {kPrm + field, {0xFA}},
          {kTyp + field + 1, {19}},
          {kPrm + field + 1, {0xF3}}}},
        {"track end pointing off the map", {{kTyp + cell(63, 5), {4}}, {kPrm + cell(63, 5), {1}}}},
        {"train on a cell whose track was removed",
         {{kTyp + cell(10, 11), {0}}, {kPrm + cell(10, 11), {0}}}},
        {"clock after the end, deep debt, the unused money slots",
         {{kLa, be64(World::GAME_END + 1)},
          {kLa + 8, be64(-World::MONEY_LIMIT)},
          {kLa + 40, be64(INT64_MAX)}}},
        {"scale limits", {{kSwa + 2, be16(3)}}},
        {"running", {{kSba + 3, {0}}}},
        {"fund window slot with other bits", {{kSba + 5, {3}}}},
        {"3D view with a stale 2D cursor", {{kSba + 6, {1}}, {kSwa + 16, be16(60)}}},
        {"standing a whole day", {{kSP + 8, be32(-86400000)}}},
        {"two trains on one cell", {{kTrX + 2, {11}}}},
        {"the largest money",
         {{kLa + 8, be64(World::MONEY_LIMIT)},
          {kLa + 24, be64(-World::MONEY_LIMIT)},
          {kLa + 32, be64(World::MONEY_LIMIT)}}},
        {"station counts at their limits",
         {{kPDH, be32(INT32_MAX)},
          {kPDO + 4, be32(0)},
          {kPLM, be32(INT32_MAX)},
          {kPTM + 8, be32(0)}}},
    };
    for (const Corruption& c : cases) {
        const Bytes odd = apply(whole, c.patches);
        writeFile(odd);
        auto h = std::make_unique<MainCanvas>();
        EXPECT_EQ(h->loadGame(1, 0), 1) << c.what;
        ASSERT_EQ(h->saveGame(1, 0), 1);
        EXPECT_EQ(readFile(), odd) << c.what;
    }
}

TEST_F(SaveGameTest, FailedWriteKeepsThePreviousSave) {
    const Bytes old = wholeSave();
    // Something that is not a file stands where the new record would be written.
    fs::create_directory("savedata.bin.tmp");
    writeFile({1, 2, 3}, "savedata.bin.tmp/keep");
    g->m_world.m_la[LA_FUNDS] = 5;
    EXPECT_EQ(g->saveGame(1, 0), 0);
    EXPECT_EQ(g->saveGame(0, 0), 0);
    EXPECT_EQ(readFile(), old);
    EXPECT_EQ(readFile("savedata.bin.tmp/keep"), (Bytes{1, 2, 3}));
}

TEST_F(SaveGameTest, FullDiskKeepsThePreviousSave) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no device that is always full";
    const Bytes old = wholeSave();
    // Every write to the temporary file fails as on a full disk.
    fs::create_symlink("/dev/full", "savedata.bin.tmp");
    g->m_world.m_la[LA_FUNDS] = 5;
    EXPECT_EQ(g->saveGame(1, 0), 0);
    EXPECT_FALSE(fs::is_symlink("savedata.bin"));
    EXPECT_EQ(readFile(), old);
    EXPECT_FALSE(fs::exists(fs::symlink_status("savedata.bin.tmp")));
}

TEST_F(SaveGameTest, SaveThatCannotReplaceTheFileLeavesNoTemporaryFile) {
    fs::create_directory("savedata.bin");
    writeFile({9}, "savedata.bin/keep");
    EXPECT_EQ(g->saveGame(1, 0), 0);
    EXPECT_FALSE(fs::exists("savedata.bin.tmp"));
    EXPECT_EQ(readFile("savedata.bin/keep"), Bytes{9});
}

TEST_F(SaveGameTest, SuccessfulSaveReplacesAStaleTemporaryFile) {
    writeFile(Bytes(100, 0xEE), "savedata.bin.tmp");
    Bytes file = wholeSave();
    EXPECT_EQ(file.size(), 35081u);
    EXPECT_FALSE(fs::exists("savedata.bin.tmp"));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("."))
        entries++;
    EXPECT_EQ(entries, 1);
}

// A folder that cannot be flushed after the rename still holds the new save: it counts as saved,
// and standard error says what could not be done.
TEST_F(SaveGameTest, AFolderThatCannotBeFlushedStillCountsAsSaved) {
    wholeSave();
    device::setFolderFlush([](const char*) { return EIO; });
    g->m_world.m_la[LA_FUNDS] = 5;
    testing::internal::CaptureStderr();
    const int saved = g->saveGame(1, 0);
    const std::string said = testing::internal::GetCapturedStderr();
    device::setFolderFlush(nullptr);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(readFile(), snapshot(*g));
    EXPECT_NE(said.find("could not be flushed"), std::string::npos) << said;
}

// The writer thread writes what it is handed in order, so the last record handed over is the one
// on the disk; a write that fails is reported once, and a later one that succeeds clears it.
TEST_F(SaveGameTest, TheWriterThreadLeavesTheLastRecordOnTheDisk) {
    const std::string path = (dir_ / "savedata.bin").string();
    device::FileWriter writer;
    for (int8_t n = 1; n <= 40; n++)
        writer.post(path, std::vector<int8_t>(5000, n));
    writer.wait();
    EXPECT_EQ(readFile(), Bytes(5000, 40));
    EXPECT_EQ(writer.takeError(), 0);

    writer.post((dir_ / "missing" / "savedata.bin").string(), {1});
    writer.wait();
    EXPECT_EQ(writer.takeError(), ENOENT);
    EXPECT_EQ(writer.takeError(), 0);
    writer.post((dir_ / "missing" / "savedata.bin").string(), {1});
    writer.post(path, {2});
    writer.wait();
    EXPECT_EQ(writer.takeError(), 0);
    EXPECT_EQ(readFile(), Bytes{2});
}

TEST_F(SaveGameTest, ContinueKeepsTheGameWhenTheHeaderCannotBeRewritten) {
    const Bytes whole = wholeSave();
    fs::create_directory("savedata.bin.tmp");
    auto h = std::make_unique<MainCanvas>();
    EXPECT_EQ(h->loadGame(1, 0), 1);
    EXPECT_EQ(h->m_world.m_la[LA_FUNDS], g->m_world.m_la[LA_FUNDS]);
    EXPECT_EQ(readFile(), whole);
}

// The network forms start an exchange with the service; one that gets no answer leaves the
// local save and the world as they were.
TEST_F(SaveGameTest, NetworkFormsFailAsAnUnansweredRequest) {
    setenv("VALMORE_SERVICE_URL", "http://127.0.0.1:1/", 1);  // nothing listens there
    auto finish = [this] {
        while (!g->m_pExchange->done())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        g->exchangeFrame();
        EXPECT_FALSE(g->exchangeBusy());
    };
    const Bytes whole = wholeSave();
    g->m_world.m_sba[SB_HOLD] = 5;
    g->m_world.m_sba[SB_WHOLE] = 0;
    EXPECT_EQ(g->saveGame(1, 1), 1);          // the upload starts
    EXPECT_EQ(g->m_world.m_sba[SB_HOLD], 1);  // the flags are set as for every save
    EXPECT_EQ(g->m_world.m_sba[SB_WHOLE], 1);
    finish();
    EXPECT_EQ(readFile(), whole);

    const Bytes before = snapshot(*g);
    EXPECT_EQ(g->loadGame(1, 1), 1);  // the download starts
    finish();
    EXPECT_EQ(snapshot(*g), before);
    EXPECT_EQ(readFile(), whole);
    unsetenv("VALMORE_SERVICE_URL");
}

// A process killed at any moment while it saves over and over leaves a save file that is a whole
// record of one of its saves, never a mix of two, a short file or no file.
TEST_F(SaveGameTest, SaveKilledAtAnyMomentLeavesAWholeRecord) {
    g->m_world.m_la[LA_FUNDS] = 0;
    const Bytes first = wholeSave();
    // A save takes as long as the disk needs to flush it, so the kills are spread over the time
    // of a few saves on this disk rather than over a fixed time.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(g->saveGame(1, 0), 1);
    const auto perSave = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count() /
                         3;
    const auto spread = static_cast<uint32_t>(std::max<int64_t>(4000, 3 * perSave));

    std::mt19937 random(12345);
    int64_t lastFunds = 0;
    for (int trial = 0; trial < 200; trial++) {
        int saved[2];
        ASSERT_EQ(pipe(saved), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(saved[0]);
            // Each save differs from the one before in the funds, which count the saves.
            for (int64_t n = lastFunds + 1;; n++) {
                g->m_world.m_la[LA_FUNDS] = n;
                g->saveGame(1, 0);
                if (n == lastFunds + 1 && write(saved[1], "s", 1) != 1) _exit(1);
            }
        }
        close(saved[1]);
        // Every other kill waits for the child's first save, so that kills surely fall between
        // later saves too and not only before the first.
        char c;
        const bool waited = trial % 2 == 0 || read(saved[0], &c, 1) == 1;
        usleep(random() % spread);
        kill(child, SIGKILL);
        close(saved[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_TRUE(waited) << "trial " << trial;

        const Bytes file = readFile();
        ASSERT_EQ(file.size(), first.size()) << "trial " << trial;
        auto h = std::make_unique<MainCanvas>();
        ASSERT_EQ(h->setSaveRecord(std::vector<int8_t>(file.begin(), file.end()), 1), 1)
            << "trial " << trial;
        // Apart from the funds, every save holds the same world.
        ASSERT_GE(h->m_world.m_la[LA_FUNDS], lastFunds) << "trial " << trial;
        const int64_t funds = h->m_world.m_la[LA_FUNDS];
        h->m_world.m_la[LA_FUNDS] = 0;
        h->m_world.m_sba = g->m_world.m_sba;
        EXPECT_EQ(snapshot(*h), first) << "trial " << trial;
        lastFunds = funds;
    }
    // Each trial that waited for a save found at least that save in the file.
    EXPECT_GE(lastFunds, 100);
}

// A game played through the game's own operations, saved and continued every so often:
// whatever the simulation leaves in the world, the loader takes back unchanged.
TEST_F(SaveGameTest, PlayedGameAlwaysContinues) {
    std::ostringstream refusals;
    std::istringstream start("seed 7\nnewgame\n");
    ASSERT_EQ(Scenario::run(g->m_world, start, refusals, "."), 0) << refusals.str();
    g->m_world.m_la[LA_FUNDS] = 10000000;  // a rich player, so that every purchase goes through
    std::istringstream script(R"(
        track 30 10 30 40
        track 30 20 36 26
        station 31 12
        station 31 38
        station 33 25
        buytrain 0 5
        placetrain 0 30 11 2
        buytrain 1 20
        placetrain 1 30 30 6
        buytrain 2 27
        placetrain 2 33 23 1
        buytrain 3 0
        point 30 20 10 1
        point 30 20 11 1
        stop 31 12 0 5
        stop 31 12 1 1
        stop 31 38 4 4
        stop 33 25 6 3
    )");
    ASSERT_EQ(Scenario::run(g->m_world, script, refusals, "."), 0) << refusals.str();
    bool carried = false, stood = false;
    for (int round = 0; round < 12; round++) {
        std::istringstream more("run 23");
        ASSERT_EQ(Scenario::run(g->m_world, more, refusals, "."), 0);
        for (int n = 0; n < World::TRAINS; n++) {
            carried = carried || g->m_world.TrainaPaH[n * 16] + g->m_world.TrainaPaO[n * 16] > 0;
            stood = stood || (g->m_world.TrainY[n] >= 0 && g->m_world.TrainSP[n] < 0);
        }
        ASSERT_EQ(g->saveGame(1, 0), 1);
        const Bytes saved = readFile();
        auto h = std::make_unique<MainCanvas>();
        ASSERT_EQ(h->loadGame(1, 0), 1) << "after " << (round + 1) * 23 << " hours";
        ASSERT_EQ(h->saveGame(1, 0), 1);
        EXPECT_EQ(readFile(), saved);
    }
    // The saves caught passengers aboard and trains standing at stations.
    EXPECT_TRUE(carried);
    EXPECT_TRUE(stood);
}

// Every file of the fuzzing corpus goes through the fuzz target's own checks on one reused game
// object: the loads from memory, a game hour played on from what was continued, and the save
// of what it became. Then through both loads from the file: whatever is taken saves back to the
// very bytes it came from.
TEST_F(SaveGameTest, FuzzCorpusReplays) {
    const fs::path corpus = fs::path(VALMORE_SOURCE_DIR) / "tests" / "fuzz-corpus";
    ASSERT_TRUE(fs::is_directory(corpus));
    device::setClock(record_check::stillClock);
    auto reused = std::make_unique<MainCanvas>();
    int files = 0, loaded = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        files++;
        std::ifstream f(entry.path(), std::ios::binary);
        const Bytes bytes{std::istreambuf_iterator<char>(f), {}};
        const char* broken = record_check::takeAndPlay(reused->m_world, bytes.data(), bytes.size());
        EXPECT_EQ(broken, nullptr) << entry.path() << ": " << broken;

        writeFile(bytes);
        auto h = std::make_unique<MainCanvas>();
        h->loadGame(0, 0);
        writeFile(bytes);
        const bool whole = h->loadGame(1, 0) == 1;
        // The records of the shipped scenarios are games the player could have saved.
        if (entry.path().filename().string().starts_with("scenario-")) {
            EXPECT_TRUE(whole) << entry.path();
        }
        if (whole) {
            loaded++;
            ASSERT_EQ(h->saveGame(1, 0), 1);
            EXPECT_EQ(readFile(), Bytes(bytes.begin(), bytes.begin() + kWhole)) << entry.path();
        }
    }
    device::setClock(nullptr);
    EXPECT_GE(files, 15);
    EXPECT_GE(loaded, 9);
}
