// The saved record of a world: its layout byte for byte, the flags every save sets, and a
// loader that takes a record only when all of it keeps the world's rules, and takes back
// whatever the game itself can leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "fuzz/record_check.h"
#include "tests/world/record_world.h"
#include "tools/sim/Scenario.h"

namespace fs = std::filesystem;

namespace {

using namespace savedrecord;

// The test world of every kind of field, with the record operations as the save file uses them.
class SavedRecord : public ::testing::Test {
protected:
    // Each test gets its own World, so a test's patches and saves never reach another test.
    std::unique_ptr<World> g = std::make_unique<World>();

    // buildWorld puts a chosen value into every kind of field, so the record tests below start
    // from a world whose bytes are known.
    void SetUp() override { buildWorld(*g); }

    // What a save of w writes, whole (all = 1) or the header alone, with the flags every save
    // sets.
    static Bytes save(World& w, int all) {
        // markSaved runs before the record is read, so the returned bytes already carry the flags
        // the save sets. It also changes w itself: the clock hold and the whole flag are
        // rewritten, as SavingKeepsOnlyThePauseOfTheClockHold shows.
        w.markSaved(all);
        // With all = 1 the record is World::SAVE_RECORD_BYTES (35081) long; with all = 0 it is the
        // 37-byte header, as PinnedBytes checks.
        const std::vector<int8_t> r = w.getSaveRecord(all);
        return Bytes(r.begin(), r.end());
    }
    // The whole record of the test world.
    Bytes wholeSave() { return save(*g, 1); }
    // Everything a whole record holds of a world, as it stands in memory.
    static Bytes snapshot(const World& w) {
        // Unlike save, no markSaved call, so the world is left untouched; comparing two snapshots
        // shows whether a load wrote anything at all.
        const std::vector<int8_t> r = w.getSaveRecord(1);
        return Bytes(r.begin(), r.end());
    }
    // Takes a record into w: 1 a whole game, 0 the header alone, -1 rejected.
    static int load(World& w, const Bytes& bytes, int all) {
        // The result is 1, 0 or -1 as described above; the bytes are converted to the int8_t
        // vector the World takes.
        return w.setSaveRecord(std::vector<int8_t>(bytes.begin(), bytes.end()), all);
    }
};

// One field of the record: where it starts, its element count and width, and an element.
struct Field {
    // The member's name as text, printed when an assertion on this field fails.
    const char* name;
    // Byte offset where the field's first element starts in the whole record.
    int offset;
    // Number of elements; FIELD takes it from the array's type, so it always matches the member.
    int count;
    // Bytes per element, written big-endian.
    int width;
    // Reads element i of the member from a world, widened to int64_t so one encoder serves every
    // width.
    std::function<int64_t(const World&, int)> at;
};

// Stringizes the member name and takes the count from std::tuple_size, so each listed member must
// be an array type that provides it, such as std::array.
#define FIELD(off, arr, width)                                                          \
    Field {                                                                             \
#arr, off, static_cast < int>(std::tuple_size_v <decltype(World::arr)>), width, \
            [](const World& w, int i) { return static_cast<int64_t>(w.arr[i]); }        \
    }

// Bytes written over a record starting at offset.
struct Patch {
    int offset;
    Bytes bytes;
};
// A named set of patches applied together; some cases need two or more bytes changed at once to
// reach the state they test.
struct Corruption {
    const char* what;
    std::vector<Patch> patches;
};

// Takes the record by value, so the caller's copy stays intact. Patches go in order, so a later
// one overwrites an earlier one where they overlap. Each offset plus its size must lie inside the
// record.
Bytes apply(Bytes record, const std::vector<Patch>& patches) {
    for (const Patch& p : patches)
        std::copy(p.bytes.begin(), p.bytes.end(), record.begin() + p.offset);
    return record;
}

}  // namespace

// Rebuilds the expected record from the in-memory arrays alone, field after field, and compares it
// with what the save wrote.
TEST_F(SavedRecord, WholeRecordIsEveryFieldInOrderBigEndian) {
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
        // The running length must equal the next field's offset, so a gap, an overlap or a swapped
        // pair of fields fails here with that field's name.
        ASSERT_EQ(static_cast<int>(expected.size()), f.offset) << f.name;
        for (int i = 0; i < f.count; i++) {
            // Encodes the element in width bytes, most significant first; for example, 0x1234 at
            // width 2 gives 0x12 then 0x34.
            Bytes e = be(f.at(*g, i), f.width);
            expected.insert(expected.end(), e.begin(), e.end());
        }
    }
    // After the last field the total must be exactly the whole record's size, so no trailing bytes
    // go unchecked.
    EXPECT_EQ(static_cast<int>(expected.size()), kWhole);
    EXPECT_EQ(file, expected);
}

TEST_F(SavedRecord, PinnedBytes) {
    // Fixing the clock lets its eight bytes be pinned as literal values below.
    g->m_la[LA_CLOCK] = World::GAME_START;
    Bytes file = wholeSave();
    // The record's size is part of the save format: every saved game has it.
    ASSERT_EQ(World::SAVE_RECORD_BYTES, 35081);
    ASSERT_EQ(file.size(), size_t{World::SAVE_RECORD_BYTES});
    // Bytes 57 to 64 are expected to hold the clock just set, most significant byte first.
    EXPECT_EQ(Bytes(file.begin() + 57, file.begin() + 65),
              (Bytes{0x00, 0x00, 0x00, 0x01, 0xCF, 0x7C, 0x58, 0x00}));
    // The save flag and the whole flag, both set by the whole save.
    EXPECT_EQ(file[0], 1);
    EXPECT_EQ(file[1], 1);
    // A map parameter that buildWorld sets to 0x88; a byte above 0x7F must come out unchanged in
    // the int8_t record.
    EXPECT_EQ(file[kPrm + cell(20, 20)], 0x88);
    EXPECT_EQ(Bytes(file.begin() + kPDH, file.begin() + kPDH + 4), be32(123456));
    // An INT64_MIN value pins the sign byte and the byte order of the last eight-byte slot of
    // m_la.
    EXPECT_EQ(Bytes(file.begin() + kLa + 56, file.begin() + kLa + 64), be64(INT64_MIN));

    // A header save on the same world clears the whole flag in the world as well as in the bytes.
    Bytes header = save(*g, 0);
    ASSERT_EQ(header.size(), 37u);
    EXPECT_EQ(header[0], 1);
    EXPECT_EQ(header[1], 0);
    // The password bytes, including one above 0x7F, are copied as they are.
    EXPECT_EQ(Bytes(header.begin() + kLoginPass, header.begin() + kLoginPass + 5),
              (Bytes{0x82, 0xA0, 'p', 'w', 0}));
}

// The cases agree with keeping only the lowest bit of the hold: 5 → 1, 1 → 1, 2 → 0, 4 → 0, 0 → 0.
TEST_F(SavedRecord, SavingKeepsOnlyThePauseOfTheClockHold) {
    struct Case {
        int8_t hold, kept;
    };
    for (Case c : {Case{5, 1}, Case{2, 0}, Case{1, 1}, Case{0, 0}, Case{4, 0}}) {
        g->m_sba[SB_HOLD] = c.hold;
        for (int all : {0, 1}) {
            // Reset on every pass, because the previous save already rewrote the hold.
            g->m_sba[SB_HOLD] = c.hold;
            Bytes file = save(*g, all);
            // Byte 3 of the record is the hold that was saved.
            EXPECT_EQ(file[3], c.kept) << int{c.hold};
            EXPECT_EQ(g->m_sba[SB_HOLD], c.kept) << int{c.hold};
            EXPECT_EQ(file[1], all);
            EXPECT_EQ(g->m_sba[SB_WHOLE], all);
            EXPECT_EQ(g->m_sba[SB_SAVED], 1);
        }
    }
}

TEST_F(SavedRecord, RecordBreakingTheWorldsRulesIsRejectedWhole) {
    const Bytes whole = wholeSave();
    // Cell (40, 41) is a field cell with parameter 0, the base for the cell cases.
    const int field = cell(40, 41);  // a field cell with parameter 0
    ASSERT_EQ(g->m_sbaMapTyp[field], 2);
    ASSERT_EQ(g->m_sbaMapPrm[field], 0);
    // buildWorld puts station slot 0 at cell (11, 12) and a track cell at (10, 10); the cases
    // patch exactly these cells.
    const int station0 = cell(11, 12), track = cell(10, 10);
    // Each case breaks one rule and nothing else. For "sweep order repeats a cell", entry 1 is set
    // to 11, the value the expression gives for entry 0, so two entries name one cell.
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
    // A second world with its own values, so any partial write by a rejected load would show as a
    // changed snapshot.
    auto h = std::make_unique<World>();
    h->m_la[LA_SENT] = 1234;
    h->LoginID[0] = 'z';
    const Bytes before = snapshot(*h);
    for (const Corruption& c : cases) {
        const Bytes bad = apply(whole, c.patches);
        // A patch that left the bytes unchanged would test the valid record; this guards against
        // such a case.
        ASSERT_NE(bad, whole) << c.what;
        // The static check judges the bytes without any world.
        EXPECT_EQ(World::checkSaveRecord(std::vector<int8_t>(bad.begin(), bad.end())), -1)
            << c.what;
        // Even the header-only load refuses a record whose later parts break a rule, so the whole
        // record is checked before anything is written.
        for (int all : {1, 0}) {
            EXPECT_EQ(load(*h, bad, all), -1) << c.what << " all=" << all;
            EXPECT_EQ(snapshot(*h), before) << c.what << " all=" << all;
            EXPECT_EQ(h->m_la[LA_SENT], 1234) << c.what;
        }
    }
}

// Each record here must load and then save back to the very same bytes, so the loader keeps these
// values as they stand instead of changing them.
TEST_F(SavedRecord, ValuesTheGameCanLeaveAreTaken) {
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
        // A fresh world for each case, so one accepted record cannot hide a missing write in the
        // next.
        auto h = std::make_unique<World>();
        EXPECT_EQ(load(*h, odd, 1), 1) << c.what;
        // The record came from a whole save, so its flags are already the ones markSaved sets, and
        // saving it again cannot change them.
        EXPECT_EQ(save(*h, 1), odd) << c.what;
    }
}

// A game played through the game's own operations, saved and continued every so often:
// whatever the simulation leaves in the world, the loader takes back unchanged.
TEST_F(SavedRecord, PlayedGameAlwaysContinues) {
    // Collects the text of any refused command; it is printed when the run does not return 0.
    std::ostringstream refusals;
    // A fixed seed makes the played game, and so each save, repeat from run to run.
    std::istringstream start("seed 7\nnewgame\n");
    ASSERT_EQ(Scenario::run(*g, start, refusals, "."), 0) << refusals.str();
    g->m_la[LA_FUNDS] = 10000000;  // a rich player, so that every purchase goes through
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
    // The script builds a line, places trains, then sets junctions and stop rules; the test
    // expects every command to be accepted.
    ASSERT_EQ(Scenario::run(*g, script, refusals, "."), 0) << refusals.str();
    bool carried = false, stood = false;
    // Twelve rounds of 23 hours give saves at 23, 46, …, 276 hours; since 23 is not a multiple of
    // 24, they fall at different hours of the day.
    for (int round = 0; round < 12; round++) {
        std::istringstream more("run 23");
        ASSERT_EQ(Scenario::run(*g, more, refusals, "."), 0);
        for (int n = 0; n < World::TRAINS; n++) {
            // Each train has 16 passenger-group entries, so n * 16 is the first group of train n.
            carried = carried || g->TrainaPaH[n * 16] + g->TrainaPaO[n * 16] > 0;
            // A train with a row of 0 or more is on the map, and a negative stop timer means it is
            // standing at a station.
            stood = stood || (g->TrainY[n] >= 0 && g->TrainSP[n] < 0);
        }
        const Bytes saved = save(*g, 1);
        auto h = std::make_unique<World>();
        ASSERT_EQ(load(*h, saved, 1), 1) << "after " << (round + 1) * 23 << " hours";
        // The loaded world must save to the same bytes, so the load keeps everything the
        // simulation left.
        EXPECT_EQ(save(*h, 1), saved);
    }
    // The saves caught passengers aboard and trains standing at stations.
    EXPECT_TRUE(carried);
    EXPECT_TRUE(stood);
}

// Every file of the fuzzing corpus goes through the fuzz target's own checks on one reused game
// object: the loads from memory, a game hour played on from what was continued, and the save
// of what it became. Then through both loads, header and slots then whole: whatever is taken
// saves back to the very bytes it came from.
TEST_F(SavedRecord, FuzzCorpusReplays) {
    // VALMORE_SOURCE_DIR is the source tree path supplied when the tests are built.
    const fs::path corpus = fs::path(VALMORE_SOURCE_DIR) / "tests" / "fuzz-corpus";
    ASSERT_TRUE(fs::is_directory(corpus));
    // One world is kept for every file, so each file is also taken onto whatever the previous file
    // left in it.
    auto reused = std::make_unique<World>();
    int files = 0, loaded = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        files++;
        std::ifstream f(entry.path(), std::ios::binary);
        // Reads the whole file as raw bytes, whatever its length.
        const Bytes bytes{std::istreambuf_iterator<char>(f), {}};
        // A null result means every check of the fuzz target held; otherwise it names the one that
        // broke.
        const char* broken = record_check::takeAndPlay(*reused, bytes.data(), bytes.size());
        EXPECT_EQ(broken, nullptr) << entry.path() << ": " << broken;

        auto h = std::make_unique<World>();
        // The header load's result is ignored; its effect is only to leave a state that the whole
        // load must then replace.
        load(*h, bytes, 0);
        const bool whole = load(*h, bytes, 1) == 1;
        // The records of the shipped scenarios are games the player could have saved.
        if (entry.path().filename().string().starts_with("scenario-")) {
            EXPECT_TRUE(whole) << entry.path();
        }
        if (whole) {
            loaded++;
            // Only the first kWhole bytes are compared, so bytes past the record in a corpus file
            // do not count.
            EXPECT_EQ(save(*h, 1), Bytes(bytes.begin(), bytes.begin() + kWhole)) << entry.path();
        }
    }
    // Lower bounds make sure that a missing or emptied corpus cannot pass without testing
    // anything.
    EXPECT_GE(files, 15);
    EXPECT_GE(loaded, 9);
}
