// The save file: the world's record saved through a temporary file and on the writer thread,
// whatever fails or kills the saving, and continued from the file, which a load that takes
// nothing leaves as it was.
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
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "device/Platform.h"
#include "device/SaveFile.h"
#include "device/Settings.h"
#include "game/MainCanvas.h"
#include "tests/world/record_world.h"

namespace fs = std::filesystem;

namespace {

using namespace savedrecord;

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
        buildWorld(g->m_world);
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

}  // namespace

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
    buildWorld(h->m_world);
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
    EXPECT_EQ(file.size(), size_t{World::SAVE_RECORD_BYTES});
    EXPECT_FALSE(fs::exists("savedata.bin.tmp"));
    // The save and the money history beside it, nothing more.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("."))
        entries++;
    EXPECT_EQ(entries, 2);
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

// The save holds the password and settings.txt lies beside it: both are the player's alone,
// whether the file is new, was readable by others before, or a stale temporary file was left.
TEST_F(SaveGameTest, SaveAndSettingsAreReadableByThePlayerAlone) {
    const auto modeOf = [](const char* name) {
        return fs::status(name).permissions() & fs::perms::all;
    };
    const auto share = [](const char* name) {
        std::ofstream(name) << "old\n";
        fs::permissions(name, fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::others_read);
    };
    const fs::perms mine = fs::perms::owner_read | fs::perms::owner_write;
    for (bool before : {false, true}) {
        if (before) {
            share("savedata.bin");
            share("savedata.bin.tmp");
            share("settings.txt");
            share("settings.txt.tmp");
        }
        wholeSave();
        ASSERT_TRUE(device::writeSetting("settings.txt", "lang", "en"));
        EXPECT_EQ(modeOf("savedata.bin"), mine) << before;
        EXPECT_EQ(modeOf("settings.txt"), mine) << before;
    }
}
