// The ranking server as its own program on the throwaway PostgreSQL: a SQLite ranking copied
// in row for row, a health check that follows the database away and back without a restart,
// and two processes behind nginx that lose no acknowledged score when one is killed. Skipped,
// saying why, where PostgreSQL or nginx cannot start.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "http/Http.h"
#include "nginx_fixture.h"
#include "postgres_fixture.h"
#include "server/Sql.h"
#include "server/Store.h"

namespace {

using namespace std::chrono_literals;

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "valmore-pgt-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Runs the server program to its end; its status, and what it printed.
int runServer(const std::string& args, std::string& output) {
    FILE* p = popen((std::string(VALMORE_SERVER_PROGRAM) + " " + args + " 2>&1").c_str(), "r");
    if (p == nullptr) return -1;
    char buf[512];
    output.clear();
    while (std::fgets(buf, sizeof buf, p) != nullptr)
        output += buf;
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every row of the tables a player's data lives in, each column read as the kind it holds.
std::vector<std::string> everyRow(const std::string& database) {
    struct Table {
        const char* query;
        const char* kinds;
    };
    const Table tables[] = {
        {"SELECT id, login, pass_hash, nickname, created_at FROM accounts ORDER BY id", "ittti"},
        {"SELECT id, account_id, score, comment, sent_at FROM scores ORDER BY id", "iiibi"},
        {"SELECT account_id, score, comment, sent_at, sent FROM best_scores ORDER BY 1", "iibii"},
        {"SELECT account_id, record, saved_at FROM saves ORDER BY 1", "ibi"},
        // Ranges that were emptied may stay behind as rows of none.
        {"SELECT level, prefix, players FROM rank_counts WHERE players <> 0 ORDER BY 1, 2", "iii"},
    };
    std::string error;
    std::unique_ptr<server::SqlDatabase> db = server::openDatabase(database, error);
    EXPECT_TRUE(db) << error;
    std::vector<std::string> rows;
    for (const Table& t : tables) {
        std::unique_ptr<server::SqlStatement> s = db ? db->prepare(t.query) : nullptr;
        EXPECT_TRUE(s) << t.query;
        while (s && s->step() == server::SqlStatement::Step::Row) {
            std::string row = t.query;
            for (int i = 0; t.kinds[i] != '\0'; i++) {
                row += '|';
                row += t.kinds[i] == 'i'   ? std::to_string(s->columnInt(i))
                       : t.kinds[i] == 't' ? s->columnText(i)
                                           : s->columnBlob(i);
            }
            rows.push_back(row);
        }
    }
    return rows;
}

// An existing SQLite ranking, with bytes of every value in its games and comments, goes into
// an empty PostgreSQL database row for row; a second copy is refused; and the copy goes on
// taking new players and scores.
TEST(PostgresProgram, TakesASqliteRankingRowForRow) {
    SKIP_WITHOUT_ENGINE(Engine::Postgres);
    TempDir dir;
    const std::string file = (dir.path / "old.db").string();
    std::string error;
    {
        std::unique_ptr<server::Store> old = server::Store::open(file, error);
        ASSERT_TRUE(old) << error;
        std::string bytes;
        for (int b = 0; b < 256; b++)
            bytes += static_cast<char>(b);
        for (int i = 0; i < 40; i++) {
            const std::string id = (i % 2 == 0 ? "Player" : "p.") + std::to_string(i);
            ASSERT_EQ(old->addAccount(id, "$argon2id$v=19$h" + std::to_string(i),
                                      "プレイヤー" + std::to_string(i), 1000 + i),
                      server::Store::Created::Ok);
            const int64_t account = old->findAccount(id)->id;
            for (int k = 0; k < (i == 3 ? 130 : 3); k++) {
                ASSERT_TRUE(old->addScore(account, (i - 20) * 1'000'000'007LL + k * (i % 5),
                                          bytes.substr((i + k) % 200, 54), 2000 + k));
            }
            if (i % 3 == 0) {
                ASSERT_TRUE(old->putSave(account, bytes + id, 3000 + i));
            }
        }
    }
    const std::string uri = ThrowawayPostgres::shared().newDatabase();
    ASSERT_FALSE(uri.empty());
    std::string out;
    ASSERT_EQ(runServer("--db '" + uri + "' --migrate-from " + file, out), 0) << out;
    EXPECT_NE(out.find("40 players ranked"), std::string::npos) << out;
    const std::vector<std::string> before = everyRow(file), after = everyRow(uri);
    // Accounts, the latest submissions (pruned for the player who sent 130), bests, games
    // and the rank counts.
    EXPECT_GT(before.size(), 40u + 39 * 3 + 100 + 40 + 14);
    EXPECT_EQ(before.size(), after.size());
    for (size_t i = 0; i < std::min(before.size(), after.size()); i++)
        ASSERT_EQ(before[i], after[i]) << i;

    // Copying again would mix two rankings: refused, and nothing changes.
    EXPECT_EQ(runServer("--db '" + uri + "' --migrate-from " + file, out), 1) << out;
    EXPECT_NE(out.find("already holds accounts"), std::string::npos) << out;
    EXPECT_EQ(everyRow(uri), after);

    std::unique_ptr<server::Store> copy = server::Store::open(uri, error);
    ASSERT_TRUE(copy) << error;
    EXPECT_EQ(copy->addAccount("player0", "h", "n", 1), server::Store::Created::Taken);
    ASSERT_EQ(copy->addAccount("newcomer", "h", "n", 1), server::Store::Created::Ok);
    EXPECT_GT(copy->findAccount("newcomer")->id, 40);
    const std::optional<server::Placing> p =
        copy->addScore(copy->findAccount("newcomer")->id, 5'000'000'000LL, "", 9);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->players, 41);
    EXPECT_EQ(p->rank, 16);
}

// The health check says 503 while the database is gone, and the same process serves again
// once it is back.
TEST(PostgresProgram, FollowsTheDatabaseAwayAndBack) {
    SKIP_WITHOUT_ENGINE(Engine::Postgres);
    ThrowawayPostgres& pg = ThrowawayPostgres::shared();
    const std::string uri = pg.newDatabase();
    ServerProcess server({"--db", uri, "--registrations", "0", "--threads", "4"});
    ASSERT_GT(server.port, 0) << server.startLine << server.errors();
    httplib::Client c("127.0.0.1", server.port);
    auto health = [&c] {
        auto res = c.Get("/healthz");
        return res ? res->status : -1;
    };
    auto res = c.Post("/personal/entry.php", "id=back&pass=secret&nick=Back",
                      "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const std::string score = "ap=tarvo&re=0&sc=77&id=back&pa=secret&v0=";
    auto send = [&c, &score] {
        auto r = c.Post("/personal/rank.php?", score, "application/x-www-form-urlencoded");
        return r ? r->body : "";
    };
    EXPECT_EQ(health(), 200);
    EXPECT_EQ(send(), "0\n1\t1");

    ASSERT_TRUE(pg.stop());
    EXPECT_EQ(health(), 503);
    EXPECT_EQ(health(), 503);
    EXPECT_EQ(send(), "1\n");
    // The ranking is told unavailable, never shown as a ranking of no one.
    auto page = c.Get("/personal/putrank.php?ap=tarvo");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 503);
    EXPECT_EQ(page->body.find("-1"), std::string::npos);
    ASSERT_TRUE(pg.start());
    int status = 0;
    for (int i = 0; i < 50 && (status = health()) != 200; i++)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(send(), "0\n1\t1") << server.errors();
    EXPECT_NE(server.errors().find("the health check failed"), std::string::npos);
}

// Two server processes on one PostgreSQL database behind nginx with the deployed upstream:
// fifty players send a thousand scores, one process is killed midway, and every score
// answered "0" is stored and counted; the other process serves on, and the killed one takes
// requests again once restarted.
TEST(PostgresFront, LosesNoAcknowledgedScoreWhenAProcessIsKilled) {
    SKIP_WITHOUT_ENGINE(Engine::Postgres);
    constexpr int kClients = 50, kEach = 20;
    TempDir dir;
    const std::string uri = ThrowawayPostgres::shared().newDatabase();
    // The processes share a secret, so a password checked by one is taken by the other.
    const std::string secret = (dir.path / "secret").string();
    {
        std::ofstream out(secret);
        out << std::string(32, 'k');
    }
    chmod(secret.c_str(), 0600);
    // The fifty players' first scores each need a password check, all at once: the queue of
    // checks holds them all rather than refusing those beyond half the workers as busy.
    const std::vector<std::string> options = {
        "--db",           uri, "--proxy",         "127.0.0.1", "--secret",  secret,
        "--login-checks", "0", "--registrations", "0",         "--threads", "8",
        "--hash-queue",   "64"};
    std::filesystem::create_directories(dir.path / "a");
    std::filesystem::create_directories(dir.path / "b");
    auto a = std::make_unique<ServerProcess>(options, dir.path / "a");
    auto b = std::make_unique<ServerProcess>(options, dir.path / "b");
    ASSERT_GT(a->port, 0) << a->errors();
    ASSERT_GT(b->port, 0) << b->errors();
    // Every player here comes from 127.0.0.1: the front's budgets count each connection as
    // an address of its own.
    const std::string zones = (dir.path / "zones.conf").string();
    {
        std::ofstream z(zones);
        z << "limit_req_zone $remote_port zone=valmore_requests:1m rate=100000r/s;\n"
          << "limit_req_zone $remote_port zone=valmore_passwords:1m rate=100000r/s;\n"
          << "limit_req_zone $remote_port zone=valmore_accounts:1m rate=100000r/s;\n"
          << "limit_conn_zone $remote_port zone=valmore_connections:1m;\n";
    }
    Nginx nginx(dir.path, {a->port, b->port}, zones, true);
    if (!nginx.failure.empty()) GTEST_SKIP() << nginx.failure;
    const int bPort = b->port;

    httplib::Client direct("127.0.0.1", a->port);
    for (int c = 0; c < kClients; c++) {
        auto res =
            direct.Post("/personal/entry.php",
                        "id=k" + std::to_string(c) + "&pass=secret&nick=K" + std::to_string(c),
                        "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
    }
    auto submit = [&nginx](int client, int64_t score) {
        const std::string body = "ap=tarvo&re=0&sc=" + std::to_string(score) + "&id=k" +
                                 std::to_string(client) + "&pa=secret&v0=front";
        HttpConnection conn((nginx.url() + "personal/rank.php?").c_str());
        conn.openOutputStream().write(reinterpret_cast<const int8_t*>(body.data()),
                                      static_cast<int>(body.size()));
        conn.connect();
        std::vector<int8_t> reply(64);
        const int n = conn.openInputStream().read(reply);
        return n > 0 && reply[0] == '0';
    };

    std::atomic<int> answered{0}, refused{0}, answeredAfterKill{0};
    std::atomic<bool> killed{false};
    std::mutex lock;
    std::map<int, std::set<int64_t>> acknowledged;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; c++) {
        clients.emplace_back([&, c] {
            for (int k = 0; k < kEach; k++) {
                const int64_t score = c * 1000 + k;
                if (!submit(c, score)) {
                    refused++;
                    continue;
                }
                if (killed) answeredAfterKill++;
                std::lock_guard<std::mutex> hold(lock);
                acknowledged[c].insert(score);
                // Midway, one process dies without a word.
                if (++answered == kClients * kEach / 2) {
                    kill(b->pid, SIGKILL);
                    killed = true;
                }
            }
        });
    }
    for (std::thread& t : clients)
        t.join();
    b->wait(5s);
    EXPECT_TRUE(killed);
    // Only the requests that the killed process held when it died may go unanswered.
    EXPECT_LE(refused.load(), kClients);
    EXPECT_GE(answeredAfterKill.load(), kClients * kEach / 2 - kClients);

    std::string error;
    std::unique_ptr<server::Store> store = server::Store::open(uri, error);
    ASSERT_TRUE(store) << error;
    std::unique_ptr<server::SqlDatabase> db = server::openDatabase(uri, error);
    ASSERT_TRUE(db) << error;
    auto stored = db->prepare(
        "SELECT score FROM scores s JOIN accounts a ON a.id = s.account_id "
        "WHERE a.login = ?");
    ASSERT_TRUE(stored);
    int64_t rows = 0;
    for (int c = 0; c < kClients; c++) {
        stored->bindText(1, "k" + std::to_string(c));
        std::set<int64_t> kept;
        while (stored->step() == server::SqlStatement::Step::Row)
            kept.insert(stored->columnInt(0));
        stored->reset();
        rows += static_cast<int64_t>(kept.size());
        for (int64_t s : acknowledged[c])
            EXPECT_TRUE(kept.count(s)) << "score " << s << " was acknowledged but not stored";
    }
    // Each stored score is counted once, acknowledged or cut off before its answer.
    EXPECT_EQ(store->scoresSent(), rows);
    EXPECT_GE(rows, answered.load());
    EXPECT_EQ(store->rankedPlayers(), kClients);

    // Restarted on its port, the killed process takes requests again.
    std::filesystem::create_directories(dir.path / "b2");
    std::vector<std::string> again = options;
    again.insert(again.end(), {"--listen", "127.0.0.1:" + std::to_string(bPort)});
    b = std::make_unique<ServerProcess>(again, dir.path / "b2");
    ASSERT_EQ(b->port, bPort) << b->errors();
    bool rejoined = false;
    for (int i = 0; i < 200 && !rejoined; i++) {
        EXPECT_TRUE(submit(i % kClients, 100000 + i));
        rejoined = b->errors().find("\"POST /personal/rank.php\" 200") != std::string::npos;
        if (!rejoined) std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(rejoined);
}

}  // namespace
