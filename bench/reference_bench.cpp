// The machine's own limit beside the game's figures: one pass writing every pixel of a 1080p
// frame, which a 2D game frame of that size cannot beat, so each frame time reads as a ratio to
// it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

void BM_ReferenceFill1080p(benchmark::State& state) {
    std::vector<uint32_t> pixels(1920 * 1080);
    uint32_t colour = 0x204060;
    for (auto _ : state) {
        std::fill(pixels.begin(), pixels.end(), colour++);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(pixels.size() * sizeof(uint32_t)));
}
BENCHMARK(BM_ReferenceFill1080p)->Unit(benchmark::kMicrosecond);

}  // namespace
