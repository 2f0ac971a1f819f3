// The shipped scenarios played through the interpreter of the simulation tool on the game
// object: they play to the end of the game with the figures they are known for (the busy one,
// minutes long under the sanitizers, on request), and their worlds save to the save file and
// load from it unchanged.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/MainCanvas.h"
#include "game_fixture.h"
#include "tests/world/scenario_script.h"

namespace {

using Bytes = std::vector<int8_t>;

Bytes readFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Bytes(s.begin(), s.end());
}

// The game object, fresh in its own working directory, with a real-time clock that stands
// still so that the trains' budget of real time never runs out.
class ScenarioTest : public GameFixture {
protected:
    std::string refusals;

    // Runs script text on the game; returns the number of commands refused.
    int run(const std::string& text) { return runScript(g->m_world, text, dir.string(), refusals); }
};

struct Figures {
    int64_t funds, assets;
    int trains, stations, junctions;
};

void expectFigures(const MainCanvas& g, const Figures& f) {
    EXPECT_EQ(g.m_world.m_la[LA_CLOCK], World::GAME_END);
    EXPECT_EQ(g.m_world.m_la[LA_FUNDS], f.funds);
    EXPECT_EQ(g.m_world.m_la[LA_ASSETS], f.assets);
    EXPECT_EQ(trainsOnMap(g.m_world), f.trains);
    EXPECT_EQ(stationsBuilt(g.m_world), f.stations);
    EXPECT_EQ(junctionsBuilt(g.m_world), f.junctions);
}

// Saves the game, loads the save into a new game object and checks that it saves back to the
// same bytes.
void expectSaveLoadSave(MainCanvas& g) {
    ASSERT_EQ(g.saveGame(1, 0), 1);
    const Bytes saved = readFile("savedata.bin");
    ASSERT_EQ(saved.size(), size_t{World::SAVE_RECORD_BYTES});
    auto h = std::make_unique<MainCanvas>();
    ASSERT_EQ(h->loadGame(1, 0), 1);
    ASSERT_EQ(h->saveGame(1, 0), 1);
    EXPECT_EQ(readFile("savedata.bin"), saved);
}

TEST_F(ScenarioTest, SmallLinePlaysToTheEndOfTheGame) {
    ASSERT_EQ(run(readScenario("small-line.txt")), 0) << refusals;
    expectFigures(*g, {1025093, 53698, 1, 2, 0});
    expectSaveLoadSave(*g);
    // The line carried passengers: the town grew from its 33 first buildings.
    int buildings = 0;
    for (int yx = 0; yx < World::CELLS; yx++)
        buildings += g->m_world.m_sbaMapTyp[yx] >= 6;
    EXPECT_GT(buildings, 33);
}

// The busy network once it is complete, a month after its last trains were put on: all 40
// run, none has collided. Its ten years take minutes under the sanitizers of the test build,
// so the whole game is played by the next test only on request. A save of the busy world
// loads back to the same bytes, and a game loaded from it goes on exactly as the game that
// was saved: nothing the trains, passengers or town depend on is left out of the save (but
// the random sequence, which a save never holds and the test carries over).
TEST_F(ScenarioTest, BusyNetworkRunsFortyTrainsAndContinuesFromItsSave) {
    std::string script = readScenario("busy-network.txt");
    const size_t last = script.find("# On to the end of the game.");
    ASSERT_NE(last, std::string::npos);
    ASSERT_EQ(run(script.substr(0, last) + "run 720\n"), 0) << refusals;
    EXPECT_EQ(g->m_world.m_la[LA_CLOCK],
              World::GAME_START + (1096 * 24 + 12 + 720) * int64_t{World::HOUR_MS});
    EXPECT_EQ(g->m_world.m_la[LA_FUNDS], -1046902);
    EXPECT_EQ(g->m_world.m_la[LA_ASSETS], 1850104);
    EXPECT_EQ(trainsOnMap(g->m_world), 40);
    EXPECT_EQ(stationsBuilt(g->m_world), 66);
    EXPECT_EQ(junctionsBuilt(g->m_world), 10);

    expectSaveLoadSave(*g);
    auto h = std::make_unique<MainCanvas>();
    ASSERT_EQ(h->loadGame(1, 0), 1);
    h->m_world.RND_type = g->m_world.RND_type;
    h->m_world.RND_count = g->m_world.RND_count;
    h->m_world.m_iBeforeMonth = g->m_world.m_iBeforeMonth;
    for (int hour = 0; hour < 72; hour++) {
        g->nextFrame(World::HOUR_MS);
        h->nextFrame(World::HOUR_MS);
    }
    // The loaded game's header says that its save now holds the header only; the world
    // after the header is the same.
    const Bytes kept = g->m_world.getSaveRecord(1), loaded = h->m_world.getSaveRecord(1);
    EXPECT_EQ(Bytes(loaded.begin() + 37, loaded.end()), Bytes(kept.begin() + 37, kept.end()));
    EXPECT_EQ(h->m_world.RND_count, g->m_world.RND_count);
}

// The whole busy game, about three minutes under the sanitizers: run with VALMORE_LONG_TESTS
// set in the environment.
TEST_F(ScenarioTest, BusyNetworkPlaysToTheEndOfTheGame) {
    if (std::getenv("VALMORE_LONG_TESTS") == nullptr) GTEST_SKIP() << "set VALMORE_LONG_TESTS";
    ASSERT_EQ(run(readScenario("busy-network.txt")), 0) << refusals;
    expectFigures(*g, {39635484, 3861468, 40, 66, 10});
    expectSaveLoadSave(*g);
}

}  // namespace
