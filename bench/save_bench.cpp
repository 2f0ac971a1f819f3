// What a save costs the frame that makes it: the minute's save only makes the record and hands
// it to the writer thread, while the quit key's save also waits until the disk holds it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "device/Platform.h"
#include "game/MainCanvas.h"

namespace {

uint32_t benchClock() {
    return 1000;
}

// Runs a benchmark in a new folder of its own, where the game keeps its save, and removes it.
class SaveFolder {
public:
    SaveFolder() : home_(std::filesystem::current_path()) {
        std::string name =
            (std::filesystem::temp_directory_path() / "valmore-bench-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) return;
        dir_ = name;
        std::filesystem::current_path(dir_);
    }
    ~SaveFolder() {
        std::filesystem::current_path(home_);
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    bool ok() const { return !dir_.empty(); }

private:
    std::filesystem::path home_, dir_;
};

// A new world, as the player has it right after "new game".
std::unique_ptr<MainCanvas> makeGame() {
    device::setClock(benchClock);
    auto g = std::make_unique<MainCanvas>();
    g->m_world.newGame();
    return g;
}

// The frame's part of the minute's save: the record made and handed over. The writer thread
// finishes each write outside the timed part.
void BM_SaveInBackground(benchmark::State& state) {
    SaveFolder folder;
    if (!folder.ok()) {
        state.SkipWithError("no folder for the save");
        return;
    }
    auto g = makeGame();
    for (auto _ : state) {
        g->saveInBackground();
        state.PauseTiming();
        g->waitForSaves();
        state.ResumeTiming();
    }
    if (g->takeSaveError()) state.SkipWithError("the save could not be written");
}
BENCHMARK(BM_SaveInBackground)->Unit(benchmark::kMicrosecond);

// The quit key's save: the record made and on the disk before the frame goes on.
void BM_SaveOnTheFrame(benchmark::State& state) {
    SaveFolder folder;
    if (!folder.ok()) {
        state.SkipWithError("no folder for the save");
        return;
    }
    auto g = makeGame();
    for (auto _ : state) {
        if (g->saveGame(1, 0) == 0) {
            state.SkipWithError("the save could not be written");
            break;
        }
    }
}
BENCHMARK(BM_SaveOnTheFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
