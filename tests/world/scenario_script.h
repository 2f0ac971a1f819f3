#pragma once
// Scenario scripts run on a world through the interpreter of the simulation tool, and what the
// tests count of the worlds they leave.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/sim/Scenario.h"
#include "world/World.h"

// A shipped scenario's script.
inline std::string readScenario(const char* name) {
    std::ifstream in(std::string(VALMORE_SOURCE_DIR) + "/scenarios/" + name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs script text on the world, files it saves going below base; returns the number of
// commands refused, whose reports are added to refusals.
inline int runScript(World& g, const std::string& text, const std::string& base,
                     std::string& refusals) {
    std::istringstream in(text);
    std::ostringstream err;
    const int n = Scenario::run(g, in, err, base);
    refusals += err.str();
    return n;
}

// The whole world as a save holds it, with the random sequence, which a save leaves out.
inline std::vector<int8_t> worldBytes(const World& g) {
    std::vector<int8_t> b = g.getSaveRecord(1);
    for (int32_t v : {g.RND_type, g.RND_count}) {
        for (int k = 0; k < 4; k++)
            b.push_back(static_cast<int8_t>(v >> (8 * k)));
    }
    return b;
}

inline int trainsOnMap(const World& g) {
    int n = 0;
    for (int i = 0; i < World::TRAINS; i++)
        n += g.TrainY[i] >= 0;
    return n;
}

inline int stationsBuilt(const World& g) {
    int n = 0;
    for (int i = 0; i < World::STATIONS; i++)
        n += g.StationY[i] != -1;
    return n;
}

inline int junctionsBuilt(const World& g) {
    int n = 0;
    for (int j = 0; j < World::POINTS; j++)
        n += g.PointY[j] != -1;
    return n;
}
