// The headless tools run in a directory of their own: a player's save beside them stays byte
// for byte as it was, and their exit status says whether the script ran as written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/MainCanvas.h"
#include "tools/sim/Scenario.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<char>;

Bytes readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

void writeText(const fs::path& p, const std::string& text) {
    std::ofstream(p) << text;
}

// The player's data folder, holding a saved game in the middle of play with its money history.
class ToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        home_ =
            fs::temp_directory_path() / ("valmore-tools-" + std::to_string(std::random_device{}()));
        dir_ = home_ / "valmore";
        fs::create_directories(dir_);
        fs::current_path(dir_);
        auto g = std::make_unique<MainCanvas>();
        std::istringstream script(
            "seed 3\nnewgame\ntrack 20 10 20 30\nstation 21 12\nstation 21 28\n"
            "buytrain 0 4\nplacetrain 0 20 11 2\nrun 5\n");
        std::ostringstream err;
        ASSERT_EQ(Scenario::run(g->m_world, script, err, "."), 0) << err.str();
        ASSERT_EQ(g->saveGame(1, 0), 1);
        save_ = readFile("savedata.bin");
        ASSERT_EQ(save_.size(), static_cast<size_t>(World::SAVE_RECORD_BYTES));
        fs::current_path(previous_);
    }
    void TearDown() override {
        fs::current_path(previous_);
        std::error_code ec;
        fs::remove_all(home_, ec);
    }

    // Runs a tool in the player's data folder, where the game keeps its save; its exit status,
    // standard error in err_.
    int run(const std::string& command) {
        const std::string line = "cd '" + dir_.string() + "' && XDG_DATA_HOME='" + home_.string() +
                                 "' ASAN_OPTIONS=detect_leaks=0 " + command + " >/dev/null 2>'" +
                                 (dir_ / "stderr.txt").string() + "'";
        const int status = std::system(line.c_str());
        const Bytes err = readFile(dir_ / "stderr.txt");
        err_.assign(err.begin(), err.end());
        fs::remove(dir_ / "stderr.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.insert(e.path().filename().string());
        return names;
    }

    fs::path previous_;
    fs::path home_;  // the data folders' folder
    fs::path dir_;   // the game's data folder in it
    Bytes save_;
    std::string err_;
};

const std::string kShot = VALMORE_SHOT;
const std::string kSim = VALMORE_SIM;

}  // namespace

TEST_F(ToolsTest, ShotContinuesFromACopyOfThePlayersSave) {
    ASSERT_EQ(run(kShot + " -w 120 -h 120 -s 10 -l -H 3 -o frame.png"), 0) << err_;
    EXPECT_EQ(readFile(dir_ / "savedata.bin"), save_);
    EXPECT_EQ(entries(), (std::set<std::string>{"savedata.bin", "money.txt", "frame.png"}));
    EXPECT_GT(fs::file_size(dir_ / "frame.png"), 0u);

    // A save named elsewhere is continued the same way and left as it was.
    fs::rename(dir_ / "savedata.bin", dir_ / "other.bin");
    ASSERT_EQ(run(kShot + " -w 120 -h 120 -s 10 -L other.bin -o frame.png"), 0) << err_;
    EXPECT_EQ(readFile(dir_ / "other.bin"), save_);
    EXPECT_FALSE(fs::exists(dir_ / "savedata.bin"));
}

// Each panel draws a frame of its own over the same continued game; a panel it does not know
// is refused before anything is drawn.
TEST_F(ToolsTest, ShotOpensThePanelsAskedFor) {
    std::set<Bytes> frames;
    for (const std::string panel :
         {"", " -p legend", " -p money", " -p history", " -p chart", " -p trains", " -p info",
          " -p reach", " -p guide", " -p chart -p info"}) {
        ASSERT_EQ(run(kShot + " -w 240 -h 240 -s 10 -l -C 21 12" + panel + " -o frame.png"), 0)
            << panel << ": " << err_;
        EXPECT_TRUE(frames.insert(readFile(dir_ / "frame.png")).second) << panel;
    }
    EXPECT_EQ(readFile(dir_ / "savedata.bin"), save_);
    EXPECT_EQ(run(kShot + " -s 10 -p map -o other.png"), 2);
    EXPECT_EQ(run(kShot + " -s 10 -C 64 3 -o other.png"), 2);
    EXPECT_FALSE(fs::exists(dir_ / "other.png"));
}

TEST_F(ToolsTest, ShotWithoutASaveToContinueFails) {
    fs::remove(dir_ / "savedata.bin");
    EXPECT_EQ(run(kShot + " -s 10 -l -o frame.png"), 1);
    EXPECT_NE(err_.find("savedata.bin"), std::string::npos) << err_;
    EXPECT_EQ(entries(), std::set<std::string>{"money.txt"});
}

TEST_F(ToolsTest, ShotScriptSavesOnlyWhereItNames) {
    writeText(dir_ / "build.txt", "track 40 10 40 20\nrun 2\nsave snapshot.bin\n");
    for (const std::string load : {"", " -l"}) {
        ASSERT_EQ(run(kShot + " -w 120 -h 120 -s 10" + load + " -S build.txt -o frame.png"), 0)
            << err_;
        EXPECT_EQ(readFile(dir_ / "savedata.bin"), save_) << load;
        EXPECT_EQ(entries(), (std::set<std::string>{"savedata.bin", "money.txt", "build.txt",
                                                    "frame.png", "snapshot.bin"}));
        // What the script saved is a whole game that continues.
        const Bytes snapshot = readFile(dir_ / "snapshot.bin");
        ASSERT_EQ(snapshot.size(), static_cast<size_t>(World::SAVE_RECORD_BYTES));
        auto g = std::make_unique<MainCanvas>();
        EXPECT_EQ(g->setSaveRecord(std::vector<int8_t>(snapshot.begin(), snapshot.end()), 1), 1);
        fs::remove(dir_ / "snapshot.bin");
    }
}

TEST_F(ToolsTest, SimExitStatusCountsRefusalsAndFailedSaves) {
    struct Case {
        const char* what;
        const char* script;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"every command runs", "seed 1\nnewgame\nrun 1\nsave out.bin\n", 0, ""},
        {"one refusal", "newgame\nstation 70 1\nrun 1\n", 1, "1 command refused"},
        {"refusals and a save that cannot be written",
         "newgame\nremovetrack 1 1\nfly 1\nsave no-such-dir/out.bin\n", 1, "3 commands refused"},
    };
    for (const Case& c : cases) {
        writeText(dir_ / "script.txt", c.script);
        EXPECT_EQ(run(kSim + " script.txt"), c.status) << c.what << "\n" << err_;
        EXPECT_NE(err_.find(c.says), std::string::npos) << c.what << "\n" << err_;
        EXPECT_EQ(readFile(dir_ / "savedata.bin"), save_) << c.what;
    }
    EXPECT_EQ(readFile(dir_ / "out.bin").size(), static_cast<size_t>(World::SAVE_RECORD_BYTES));
    EXPECT_EQ(run(kSim + " missing.txt"), 2);
}
