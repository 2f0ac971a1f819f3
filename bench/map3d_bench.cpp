// How long one whole frame of the 3D map view takes: the scene of the busy network at the end
// of its game (the whole town built, 40 trains and 66 stations on the map), then the date,
// time, fund, coordinate and message windows with their texts over it, rendered on an OpenGL
// context without a display (Mesa's software renderer where there is no GPU) and finished.
// The scene alone is measured too.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "device/Platform.h"
#include "game/MainCanvas.h"
#include "tools/gl/HeadlessGL.h"
#include "tools/sim/Scenario.h"

namespace {

uint32_t stillClock() {
    return 1000;
}

// The busy network played to the end of its game, as a whole save record.
const std::vector<int8_t>& endOfBusyGame() {
    static const std::vector<int8_t> record = [] {
        device::setClock(stillClock);
        std::ifstream in(std::string(VALMORE_SOURCE_DIR) + "/scenarios/busy-network.txt");
        std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto g = std::make_unique<MainCanvas>();
        std::istringstream lines(script);
        std::ostringstream refusals;
        Scenario::run(g->m_world, lines, refusals, ".");
        g->m_world.m_sba[SB_SAVED] = 1;
        g->m_world.m_sba[SB_WHOLE] = 1;
        return g->m_world.getSaveRecord(1);
    }();
    return record;
}

void BM_Paint3DFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const std::vector<int8_t>& record = endOfBusyGame();
    HeadlessGL gl;
    if (!gl.open(width, height)) {
        state.SkipWithError(("no headless OpenGL: " + gl.error()).c_str());
        return;
    }
    device::setClock(stillClock);
    auto g = std::make_unique<MainCanvas>();
    g->_wm_size(height, width);
    g->initFont();
    g->wm_timer();  // boots to the title, whose menu starts on "new game"
    g->m_iState = SCREEN_STARTING;
    g->startGame(0);
    if (g->setSaveRecord(record, 1) != 1) {
        state.SkipWithError("the busy game was not taken");
        return;
    }
    g->renewBlockSize(0);
    g->m_gl.m_bContext = true;
    g->m_world.m_sba[SB_FUND] = 1;  // the fund window is shown
    g->m_world.m_sba[SB_3D] = 1;
    // The cursor in the middle of the town.
    g->m_world.m_swa[SW_SCALE] = 7;
    g->m_world.m_swa[SW_FINE_Y] = g->m_world.m_swa[SW_FINE_X] = 30 * 16 + 8;
    g->m_world.m_swa[SW_CURSOR_Y] = g->m_world.m_swa[SW_CURSOR_X] = 30;
    g->putMsg("x", -1);
    const bool windows = state.range(2) != 0;
    for (auto _ : state) {
        if (windows) {
            g->paint(g->m_gl);
        } else {
            g->putMap3D(g->m_gl);
            g->m_gl.unlock(1);
        }
    }
    g->m_gl.releaseLists();
    device::setClock(nullptr);
}

BENCHMARK(BM_Paint3DFrame)
    ->ArgNames({"w", "h", "windows"})
    ->Args({480, 480, 1})
    ->Args({480, 480, 0})
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
