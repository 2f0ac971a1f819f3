// What a ranking page costs the server on SQLite: read from the store and rendered after a
// score changed the ranking (cold), or as kept since (warm), near the top and deep down.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "server/Pages.h"
#include "server/Service.h"
#include "server/Store.h"

namespace {

constexpr int64_t kPlayers = 20'000;

// A ranking of many players in a database file of its own, and the service that shows it.
class Ranking {
public:
    Ranking() {
        // In memory where the system offers a folder there, so the players are stored in
        // seconds rather than a disk write each.
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string name = (base / "valmore-bench-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) return;
        dir_ = name;
        std::string error;
        store = server::Store::open((dir_ / "ranking.db").string(), error);
        if (!store) return;
        for (int64_t i = 0; i < kPlayers; i++) {
            const std::string id = "p" + std::to_string(i);
            store->addAccount(id, "x", "Player " + std::to_string(i), 0);
            // Scores spread wide, with some shared, as finished games give.
            store->addScore(i + 1, (i * 7919) % 1'000'003 - 100'000 + (i % 5 == 0 ? 0 : i), "c",
                            1'700'000'000 + i);
        }
        service = std::make_unique<server::Service>(*store, server::HashCost::minimal());
    }
    ~Ranking() {
        service.reset();
        store.reset();
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    std::unique_ptr<server::Store> store;
    std::unique_ptr<server::Service> service;

private:
    std::filesystem::path dir_;
};

Ranking& ranking() {
    static Ranking r;
    return r;
}

// The page (from 1) the benchmark shows: the first, or one halfway down.
int64_t pageOf(const benchmark::State& state) {
    return state.range(0) == 0 ? 1 : kPlayers / server::kRanksPerPage / 2;
}

// A score comes in before every page, so each page is read and rendered anew.
void BM_RankingPageAfterAScore(benchmark::State& state) {
    Ranking& r = ranking();
    if (!r.service) {
        state.SkipWithError("no database");
        return;
    }
    const int64_t page = pageOf(state);
    int64_t sent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        r.store->addScore(1 + sent % kPlayers, sent, "c", 1'800'000'000 + sent);
        sent++;
        state.ResumeTiming();
        benchmark::DoNotOptimize(r.service->rankingHtml(page, server::PageLang::Japanese));
    }
}
BENCHMARK(BM_RankingPageAfterAScore)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same page again and again with no score between: the kept page.
void BM_RankingPageKept(benchmark::State& state) {
    Ranking& r = ranking();
    if (!r.service) {
        state.SkipWithError("no database");
        return;
    }
    const int64_t page = pageOf(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(r.service->rankingHtml(page, server::PageLang::Japanese));
}
BENCHMARK(BM_RankingPageKept)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
