// Scenario scripts through the interpreter of the simulation tool on a world alone: the money
// book accounts for every yen a year of the busy network moves, and every command the game would
// refuse is reported and changes nothing.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/world/scenario_script.h"

namespace {

using Bytes = std::vector<int8_t>;

// A fresh world, run as the simulation tool runs it: with no budget of real time.
class ScenarioTest : public ::testing::Test {
protected:
    std::unique_ptr<World> g = std::make_unique<World>();
    std::string refusals;

    // Runs script text on the world; returns the number of commands refused.
    int run(const std::string& text) { return runScript(*g, text, ::testing::TempDir(), refusals); }

    Bytes world() const { return worldBytes(*g); }
};

// The money book beside the funds, over the busy network's building and its first year of
// running, then a train and land sold and a month more: after every command and every game
// hour, what the funds gained since the new game equals the sums of the months the book has
// closed (last month's column at each month's end) and of this month's column. Every kind is
// booked on the way, the debt charge of the months in debt too.
TEST_F(ScenarioTest, MoneyBookAccountsForEveryYenOverAYearOfTheBusyNetwork) {
    const std::string script = readScenario("busy-network.txt");
    const size_t second = script.find("\nrun ", script.find("\nrun ") + 1);
    ASSERT_NE(second, std::string::npos);
    std::string year = script.substr(0, second + 1);
    year += "removetrain 0\nselltrain 0\nbuyland 0 0 2 2\nsellland 0 0 1 1\nrun 720\n";

    int64_t start = 0, closed = 0;
    std::array<int64_t, World::BOOKS> kinds{};
    int months = 0;
    // Whether the funds' gain equals what the book holds; the first miss ends the test.
    auto balanced = [&](const std::string& line) {
        int64_t now = 0;
        for (int64_t v : g->m_laBookNow)
            now += v;
        EXPECT_EQ(g->m_la[LA_FUNDS] - start, closed + now) << line << " at " << g->m_la[LA_CLOCK];
        // The trains' own figures share out this month's fares exactly and its running cost
        // but for the part of a unit the funds still owe.
        int64_t fares = 0, units = 0;
        for (const World::TrainMoney& m : g->m_aTrainNow) {
            fares += m.fares;
            units += m.runningUnits;
        }
        EXPECT_EQ(fares, g->m_laBookNow[World::BOOK_FARES]) << line;
        EXPECT_LT(std::abs(units + g->m_laBookNow[World::BOOK_RUNNING] * World::RUNNING_UNIT),
                  World::RUNNING_UNIT)
            << line;
        return g->m_la[LA_FUNDS] - start == closed + now;
    };
    std::istringstream in(year);
    int lastMonth = 0;
    for (std::string line; std::getline(in, line);) {
        long hours = 0;
        if (std::sscanf(line.c_str(), "run %ld", &hours) != 1) {
            ASSERT_EQ(run(line + "\n"), 0) << refusals;
            if (line.rfind("newgame", 0) == 0) start = g->m_la[LA_FUNDS];
            if (!balanced(line)) return;
            continue;
        }
        for (long h = 0; h < hours; h++) {
            ASSERT_EQ(run("run 1\n"), 0) << refusals;
            if (g->m_iBeforeMonth != lastMonth && lastMonth != 0) {
                // The month ended: last month's column is that whole month.
                months++;
                for (int k = 0; k < World::BOOKS; k++) {
                    closed += g->m_laBookLast[k];
                    kinds[k] += g->m_laBookLast[k];
                }
            }
            lastMonth = g->m_iBeforeMonth;
            if (!balanced(line)) return;
        }
    }
    for (int k = 0; k < World::BOOKS; k++)
        kinds[k] += g->m_laBookNow[k];
    EXPECT_EQ(months, 13);
    EXPECT_GT(kinds[World::BOOK_FARES], 0);
    EXPECT_LT(kinds[World::BOOK_RUNNING], 0);
    EXPECT_LT(kinds[World::BOOK_BUILDING], 0);
    EXPECT_GT(kinds[World::BOOK_SALES], 0);
    EXPECT_LT(kinds[World::BOOK_INTEREST], 0);
}

// Whether every closed month of the history is the one after the month before it and its kinds
// add up to what the funds moved from the end of the month before (from `start` for the first)
// to its own end; the first miss is reported.
::testing::AssertionResult monthsAddUp(const World& w, int64_t start) {
    int64_t funds = start;
    for (size_t i = 0; i < w.m_vMonths.size(); i++) {
        const World::MonthMoney& m = w.m_vMonths[i];
        int64_t sum = 0;
        for (int64_t v : m.book)
            sum += v;
        if (m.funds - funds != sum)
            return ::testing::AssertionFailure() << "month " << i << " booked " << sum
                                                 << " but the funds moved " << m.funds - funds;
        if (i > 0 && m.month != w.m_vMonths[i - 1].month + 1)
            return ::testing::AssertionFailure() << "month " << i << " follows a gap";
        funds = m.funds;
    }
    return ::testing::AssertionSuccess();
}

// The month history over a played year of the busy network: one row a month from the first
// April, each adding up to the funds' change over its month. Saved beside the record and taken
// back into a continued game it holds the same months and this month's book, so the months the
// continued game closes add up too.
TEST_F(ScenarioTest, MonthHistoryAddsUpOverAYearAndSurvivesASaveAndContinue) {
    const std::string script = readScenario("busy-network.txt");
    const size_t second = script.find("\nrun ", script.find("\nrun ") + 1);
    ASSERT_NE(second, std::string::npos);
    std::string building = script.substr(0, script.find("\nrun ") + 1);
    ASSERT_EQ(run(building), 0) << refusals;
    const int64_t start = 100000;
    ASSERT_EQ(run(script.substr(building.size(), second + 1 - building.size()) + "run 200\n"), 0)
        << refusals;
    ASSERT_GE(g->m_vMonths.size(), 12u);
    EXPECT_EQ(g->m_vMonths[0].month, 1970 * 12 + 3);  // April of year 1
    EXPECT_TRUE(monthsAddUp(*g, start));
    // Some month of the year ended in debt and paid its charge.
    bool charged = false;
    for (const World::MonthMoney& m : g->m_vMonths)
        charged = charged || m.book[World::BOOK_INTEREST] < 0;
    EXPECT_TRUE(charged);

    // Saved at this moment, an hour later, and taken into a fresh world as a continue would.
    const std::string earlier = g->getMoneyHistory();
    ASSERT_EQ(run("run 1\n"), 0) << refusals;
    g->markSaved(1);
    const Bytes record = g->getSaveRecord(1);
    const std::string history = g->getMoneyHistory();
    auto continued = std::make_unique<World>();
    ASSERT_EQ(continued->setSaveRecord(record, 1), 1);
    ASSERT_EQ(continued->setMoneyHistory(history), World::HistoryTaken::Taken);
    ASSERT_EQ(continued->m_vMonths.size(), g->m_vMonths.size());
    for (size_t i = 0; i < g->m_vMonths.size(); i++) {
        EXPECT_EQ(continued->m_vMonths[i].month, g->m_vMonths[i].month) << i;
        EXPECT_EQ(continued->m_vMonths[i].book, g->m_vMonths[i].book) << i;
        EXPECT_EQ(continued->m_vMonths[i].funds, g->m_vMonths[i].funds) << i;
    }
    EXPECT_EQ(continued->m_laBookNow, g->m_laBookNow);
    EXPECT_EQ(continued->m_laBookLast, g->m_laBookLast);
    EXPECT_EQ(continued->m_aTrainNow, g->m_aTrainNow);
    EXPECT_EQ(continued->m_aTrainLast, g->m_aTrainLast);
    EXPECT_GT(continued->m_aTrainLast[0].fares, 0);
    EXPECT_EQ(continued->getSaveRecord(1), record);

    // A file that is not whole, or is of another game or another moment, is left out and the
    // continued game's books stay empty.
    std::string otherGame = history;
    const size_t mark = otherGame.find("game ") + 5;
    otherGame[mark] = otherGame[mark] == '1' ? '2' : '1';
    std::string outOfOrder = history;
    outOfOrder.insert(outOfOrder.find("month "), "month 99999 0 0 0 0 0 0\n");
    const size_t firstTrain = history.find("train ");
    ASSERT_NE(firstTrain, std::string::npos);
    const std::string trainLine =
        history.substr(firstTrain, history.find('\n', firstTrain) + 1 - firstTrain);
    std::string trainFirst = history;
    trainFirst.insert(trainFirst.find("month "), trainLine);
    std::string trainTwice = history;
    trainTwice.insert(firstTrain, trainLine);
    const struct {
        const char* name;
        std::string text;
        World::HistoryTaken taken;
    } files[] = {
        {"empty", "", World::HistoryTaken::Unreadable},
        {"not a history", "game over\n", World::HistoryTaken::Unreadable},
        {"cut short", history.substr(0, history.size() / 2), World::HistoryTaken::Unreadable},
        {"without its end", history.substr(0, history.rfind("end")),
         World::HistoryTaken::Unreadable},
        {"with more after its end", history + "month 1\n", World::HistoryTaken::Unreadable},
        {"a word for a number",
         history.substr(0, history.find("now") + 4) + "x" + history.substr(history.find("now") + 5),
         World::HistoryTaken::Unreadable},
        {"months out of order", outOfOrder, World::HistoryTaken::Unreadable},
        {"a train line before a month", trainFirst, World::HistoryTaken::Unreadable},
        {"a train slot twice", trainTwice, World::HistoryTaken::Unreadable},
        {"a train slot past the last",
         history.substr(0, history.rfind("end")) + "train 40 1 1 1 1\nend\n",
         World::HistoryTaken::Unreadable},
        {"a negative fare", history.substr(0, history.rfind("end")) + "train 39 -1 0 0 0\nend\n",
         World::HistoryTaken::Unreadable},
        {"another game", otherGame, World::HistoryTaken::OtherGame},
        {"an hour earlier", earlier, World::HistoryTaken::OtherGame},
    };
    for (const auto& f : files) {
        World fresh;
        ASSERT_EQ(fresh.setSaveRecord(record, 1), 1);
        EXPECT_EQ(fresh.setMoneyHistory(f.text), f.taken) << f.name;
        EXPECT_TRUE(fresh.m_vMonths.empty()) << f.name;
        EXPECT_EQ(fresh.m_laBookNow, (std::array<int64_t, World::BOOKS>{})) << f.name;
        EXPECT_EQ(fresh.m_aTrainLast, (std::array<World::TrainMoney, World::TRAINS>{})) << f.name;
    }

    // The continued game plays on for two months: its history still adds up from the start.
    g = std::move(continued);
    ASSERT_EQ(run("run 1500\n"), 0) << refusals;
    EXPECT_EQ(g->m_vMonths.size(), 14u);
    EXPECT_TRUE(monthsAddUp(*g, start));
}

// A small world to refuse commands in: track along row 30 with a junction at (30, 14), a
// station at (31, 12), train 0 on the map at (30, 16) heading east, train 1 owned but off it.
const char* const kRefusalWorld = R"(seed 1
newgame
track 30 10 30 20
track 30 14 33 17
station 31 12
buytrain 0 0
placetrain 0 30 16 2
buytrain 1 0
)";

struct RefusalCase {
    const char* command;
    const char* reason;  // nullptr: the game takes the command
};

TEST_F(ScenarioTest, RefusedCommandsAreReportedWithTheirLineAndChangeNothing) {
    const RefusalCase cases[] = {
        // Cells off the map, in any position of any command.
        {"track 30 10 30 64", "Off the map"},
        {"buyland -1 0 5 5", "Off the map"},
        {"sellland 0 0 64 0", "Off the map"},
        {"station 64 0", "Off the map"},
        {"removetrack 30 -1", "Off the map"},
        {"removestation -1 -1", "Off the map"},
        {"point 30 64 0 1", "Off the map"},
        {"stop 64 12 0 1", "Off the map"},
        {"placetrain 1 30 64 2", "Off the map"},
        // Buying: an empty slot, a model that exists, and money enough.
        {"buytrain 0 0", "Train number taken"},
        {"buytrain 2 28", "No such model"},
        {"buytrain 2 -1", "No such model"},
        {"buytrain 40 0", "No such train number"},
        {"buytrain 2 27", "Funds short"},
        {"buytrain 2 0", nullptr},
        // Placing: an owned train off the map, on a free track cell, along one of its bits.
        {"placetrain 2 30 18 2", "No train off the map"},
        {"placetrain 0 30 18 2", "No train off the map"},
        {"placetrain 1 31 18 2", "No free track there"},
        {"placetrain 1 30 16 2", "No free track there"},
        {"placetrain 1 30 18 0", "No track that way"},
        {"placetrain 1 30 18 8", "No track that way"},
        {"placetrain 1 30 18 6", nullptr},
        // Removing needs a train on the map; selling an owned one off it.
        {"removetrain 1", "No train on the map"},
        {"removetrain 2", "No train on the map"},
        {"removetrain 0", nullptr},
        {"selltrain 0", "No train off the map"},
        {"selltrain 2", "No train off the map"},
        {"selltrain 1", nullptr},
        // Turning: a train on the map, to its own direction or a track bit of its cell.
        {"turntrain 1 2", "No train on the map"},
        {"turntrain 0 1", "No track that way"},
        {"turntrain 0 9", "No track that way"},
        {"turntrain 0 6", nullptr},
        // Timetables: a junction or station at the cell, a half-hour and a value in range.
        {"point 30 18 0 1", "No junction there"},
        {"point 30 14 48 1", "No such half-hour"},
        {"point 30 14 0 2", "No such setting"},
        {"point 30 14 47 1", nullptr},
        {"stop 30 18 0 1", "No station there"},
        {"stop 31 12 0 6", "No such setting"},
        {"stop 31 12 48 0", "No such half-hour"},
        {"stop 31 12 47 5", nullptr},
        // Building and removing need the right kind of cell.
        {"station 30 18", "Cannot build there"},
        {"station 31 12", "Cannot build there"},
        {"removetrack 31 18", "No track there"},
        {"removestation 30 18", "No station there"},
        // Land beyond the funds and assets together is not bought.
        {"buyland 0 0 63 63", "Funds short"},
        // Lines that are not a command the game knows.
        {"track 1 2 3", "expects 4 number(s)"},
        {"run ten", "expects 1 number(s)"},
        {"seed", "expects 1 number(s)"},
        {"newgame 1", "expects 0 number(s)"},
        {"save", "expects a file name"},
        {"fly 1 2", "unknown command"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.command);
        g = std::make_unique<World>();
        ASSERT_EQ(run(kRefusalWorld), 0) << refusals;
        const Bytes before = world();
        refusals.clear();
        // The command stands on line 3 of its script; a comment and a blank line come first.
        const std::string word = std::string(c.command).substr(0, std::string(c.command).find(' '));
        const int refused =
            run(std::string("# the command\n\n") + c.command + "  # and a comment\n");
        if (c.reason == nullptr) {
            EXPECT_EQ(refused, 0) << refusals;
            continue;
        }
        EXPECT_EQ(refused, 1);
        EXPECT_EQ(refusals, "line 3: " + word + ": " + c.reason + "\n");
        EXPECT_EQ(world(), before);
    }
}

TEST_F(ScenarioTest, EightyStationsAreTheLimit) {
    ASSERT_EQ(run("seed 1\nnewgame\n"), 0) << refusals;
    // Money enough for every station, so that the table is what runs out.
    g->m_la[LA_FUNDS] = 10000000;
    std::string script;
    for (int i = 0; i < World::STATIONS; i++)
        script +=
            "station " + std::to_string(50 + i / 16) + " " + std::to_string(i % 16 * 2) + "\n";
    ASSERT_EQ(run(script), 0) << refusals;
    ASSERT_EQ(stationsBuilt(*g), 80);
    const Bytes before = world();
    EXPECT_EQ(run("station 40 40\n"), 1);
    EXPECT_EQ(refusals, "line 1: station: Station limit\n");
    EXPECT_EQ(world(), before);
}

// A refused command leaves the rest of the script to run: the commands after it still act.
TEST_F(ScenarioTest, RunGoesOnAfterARefusal) {
    EXPECT_EQ(run("seed 1\nnewgame\nbuytrain 0 99\nbuytrain 0 0\nrun 2\n"), 1);
    EXPECT_EQ(refusals, "line 3: buytrain: No such model\n");
    EXPECT_EQ(g->TrainY[0], -1);
    EXPECT_EQ(g->m_la[LA_CLOCK], World::GAME_START + 2 * World::HOUR_MS);
}

}  // namespace

namespace {

// A new game after a played one: the busy network, 2,000 hours into its running, then a new
// game from seed 7 played 300 hours is, byte for byte, the game a fresh world plays from seed 7.
// Nothing of the first game (passengers aboard, station counts, the buildings' arrivals, the
// trains' models and colours) reaches the second.
TEST_F(ScenarioTest, ANewGameAfterAPlayedOneIsTheGameAFreshWorldStarts) {
    const std::string second = "seed 7\nnewgame\nrun 300\n";
    ASSERT_EQ(run(readScenario("busy-network.txt") + "run 2000\n"), 0) << refusals;
    ASSERT_GT(trainsOnMap(*g), 0);
    ASSERT_EQ(run(second), 0) << refusals;
    const Bytes played = world();

    g = std::make_unique<World>();
    ASSERT_EQ(run(second), 0) << refusals;
    const Bytes fresh = world();
    ASSERT_EQ(played.size(), fresh.size());
    int differ = 0;
    for (size_t i = 0; i < played.size(); i++)
        differ += played[i] != fresh[i];
    EXPECT_EQ(differ, 0);
}

}  // namespace
