// Many players at once: 50 clients send 1,000 scores to one server through the game's own
// connection, and every one is answered and counted, on either engine.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "http/Http.h"
#include "service_fixture.h"

namespace {

// Each test in this suite runs once per engine, SQLite and then Postgres, with engineName naming
// the instance.
class Load : public ::testing::TestWithParam<Engine> {};
INSTANTIATE_TEST_SUITE_P(Engines, Load, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         engineName);

TEST_P(Load, AThousandScoresFromFiftyClientsAreAllCounted) {
    // Skips before any server starts when this engine cannot be reached here.
    SKIP_WITHOUT_ENGINE(GetParam());
    constexpr int kClients = 50;
    constexpr int kEach = 20;
    // Every player here comes from 127.0.0.1.
    server::FrontLimits limits;
    // Set to the client count so the per-address allowance covers all fifty at once; with a lower
    // value some sends could come back refused and fail the check on refused.
    limits.perAddress = kClients;
    TestService srv(limits, unlimitedPasswords(), nullptr, GetParam());
    for (int c = 0; c < kClients; c++) {
        const std::string id = "load" + std::to_string(c);
        // One account per client, load0 to load49, so fifty distinct players can be counted at the
        // end.
        ASSERT_EQ(srv.registerAccount(id, "secret", "Player " + std::to_string(c)), 200);
    }
    std::atomic<int> answered{0};
    std::atomic<int> refused{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; c++) {
        // c is copied because the loop variable changes; the counters and srv are captured by
        // reference and outlive every thread, since all are joined below.
        clients.emplace_back([&, c] {
            for (int k = 0; k < kEach; k++) {
                // The score c * 1000 + k is distinct per send, e.g. client 3's eighth send (k = 7)
                // scores 3007; kEach stays under 1000, so no two sends share a score.
                const std::string body = "ap=tarvo&re=0&sc=" + std::to_string(c * 1000 + k) +
                                         "&id=load" + std::to_string(c) + "&pa=secret&v0=load";
                HttpConnection conn((srv.url() + "personal/rank.php?").c_str());
                conn.openOutputStream().write(reinterpret_cast<const int8_t*>(body.data()),
                                              static_cast<int>(body.size()));
                conn.connect();
                std::vector<int8_t> reply(64);
                // A send counts as answered only when the reply starts with '0'; an empty or
                // failed read counts as refused.
                const int n = conn.openInputStream().read(reply);
                (n > 0 && reply[0] == '0' ? answered : refused)++;
            }
        });
    }
    // All threads finish before the counters and the clock are read.
    for (std::thread& t : clients)
        t.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(answered.load(), kClients * kEach);
    EXPECT_EQ(refused.load(), 0);
    // Twenty scores from each of fifty players: scoresSent counts all 1,000, while rankedPlayers
    // counts each player once, so 50.
    EXPECT_EQ(srv.store->scoresSent(), kClients * kEach);
    EXPECT_EQ(srv.store->rankedPlayers(), kClients);
    std::printf("load: %d scores from %d clients in %.2f s (%.0f a second)\n", kClients * kEach,
                kClients, seconds, kClients * kEach / seconds);
}

}  // namespace
