// What the ranking server keeps, checked against the store itself on both engines: ranks and
// pages against a plain sort, the bounds on what a player stores, IDs that differ only in case,
// the lock on failed logins under a parallel burst, and several server processes writing at
// once. Then the SQLite file's own cases: an old database brought up to date, private files,
// and a database of a newer server refused.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "postgres_fixture.h"
#include "server/Sql.h"
#include "server/Store.h"
#include "world/World.h"

namespace {

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "valmore-st-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const char* name) const { return (path / name).string(); }
};

class StoreTest : public ::testing::TestWithParam<Engine> {
protected:
    TempDir dir;
    std::string database;
    std::unique_ptr<server::Store> store;
    void SetUp() override {
        SKIP_WITHOUT_ENGINE(GetParam());
        std::string error;
        database = databaseFor(GetParam(), dir.path, error);
        ASSERT_FALSE(database.empty()) << error;
        store = server::Store::open(database, error);
        ASSERT_TRUE(store) << error;
    }
    int64_t player(const std::string& login) {
        EXPECT_EQ(store->addAccount(login, "h", "N" + login, 0), server::Store::Created::Ok);
        return store->findAccount(login)->id;
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, StoreTest, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         engineName);

// The ranking the store gives, line by line and page by page, against a plain sort of the
// best scores: ties, negative scores, both ends of the range, and bests that move up.
TEST_P(StoreTest, PagesAndPlacesMatchAPlainSort) {
    std::mt19937_64 random(7);
    const int64_t limit = server::Store::SCORE_LIMIT;
    const int64_t pool[] = {limit, -limit, 0, 0, 255, 256, -1, -256, 1'000'000, 1'000'000};
    struct Best {
        int64_t id, score, sentAt;
    };
    std::vector<Best> best;
    // No one ranked yet is a page of no one, not a failure to read.
    const std::optional<server::RankPage> none = store->page(0, 100);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->players, 0);
    EXPECT_TRUE(none->rows.empty());
    for (int i = 0; i < 700; i++) {
        const int64_t id = player("p" + std::to_string(i));
        // Scores spread over the whole range, crowded near zero, and some shared.
        int64_t score =
            i < 10 ? pool[i]
            : i % 3 == 0
                ? static_cast<int64_t>(random() % 2'000'001) - 1'000'000
                : static_cast<int64_t>(random() % (2 * static_cast<uint64_t>(limit))) - limit;
        if (i % 7 == 0) score = 4242;
        std::optional<server::Placing> p = store->addScore(id, score, "c", 100 + i);
        ASSERT_TRUE(p);
        best.push_back({id, score, 100 + i});
        const int64_t above =
            std::count_if(best.begin(), best.end(), [&](const Best& b) { return b.score > score; });
        ASSERT_EQ(p->rank, above + 1) << score;
        ASSERT_EQ(p->players, i + 1);
    }
    // Some bests move up, some submissions stay below the best.
    for (int i = 0; i < 700; i += 5) {
        const int64_t raised = best[i].score / 2 + 1000;
        ASSERT_TRUE(store->addScore(best[i].id, raised, "c", 2000 + i));
        if (raised > best[i].score) best[i] = {best[i].id, raised, 2000 + i};
    }
    std::sort(best.begin(), best.end(), [](const Best& a, const Best& b) {
        if (a.score != b.score) return a.score > b.score;
        if (a.sentAt != b.sentAt) return a.sentAt < b.sentAt;
        return a.id < b.id;
    });
    ASSERT_EQ(store->rankedPlayers(), 700);
    for (int64_t offset : {0, 1, 99, 100, 350, 601, 699}) {
        const std::vector<server::RankRow> rows = store->ranking(offset, 100);
        ASSERT_EQ(rows.size(), static_cast<size_t>(std::min<int64_t>(100, 700 - offset)));
        for (size_t k = 0; k < rows.size(); k++) {
            const Best& b = best[offset + k];
            const int64_t above = std::count_if(best.begin(), best.end(),
                                                [&](const Best& o) { return o.score > b.score; });
            ASSERT_EQ(rows[k].score, b.score) << offset + k;
            ASSERT_EQ(rows[k].sentAt, b.sentAt) << offset + k;
            ASSERT_EQ(rows[k].rank, above + 1) << offset + k;
        }
    }
    // Past the end there is nothing, however far, out of the same players.
    for (int64_t offset : {int64_t{700}, INT32_MAX * int64_t{100}}) {
        const std::optional<server::RankPage> past = store->page(offset, 100);
        ASSERT_TRUE(past) << offset;
        EXPECT_EQ(past->players, 700);
        EXPECT_TRUE(past->rows.empty());
    }
    EXPECT_EQ(store->page(350, 100)->players, 700);
}

// Crowds of players on one score, who sent it in the same second or far apart, with account
// ids and times on every level of the counts: every page, and lines at odd offsets, hold
// exactly what the plain query over the same rows gives (ordered by score, time and id, with
// an OFFSET), in a database of the previous version whose counts were made as it was brought
// up to date, and after bests moved in and out of the crowds.
TEST_P(StoreTest, CrowdsOnOneScorePageLikeThePlainQuery) {
    store.reset();
    std::string error;
    std::unique_ptr<server::SqlDatabase> db = server::openDatabase(database, error);
    ASSERT_TRUE(db) << error;
    // The tables of version 3, which counted no equal scores.
    ASSERT_TRUE(db->exec("DROP TABLE tie_times; DROP TABLE tie_ids") && db->setSchemaVersion(3))
        << db->error();
    constexpr int kPlayers = 1500;
    const auto idOf = [](int i) -> int64_t {
        return i < 1200 ? i + 1 : i < 1350 ? 70'000 + i : (int64_t{1} << 24) + i;
    };
    ASSERT_TRUE(db->exec(db->dialect().beginWrite)) << db->error();
    auto account = db->prepare(
        "INSERT INTO accounts (id, login, pass_hash, nickname, created_at) VALUES (?, ?, 'h', ?, "
        "0)");
    auto best = db->prepare(
        "INSERT INTO best_scores (account_id, score, comment, sent_at, sent) VALUES (?, ?, 'c', ?, "
        "1)");
    ASSERT_TRUE(account && best) << db->error();
    for (int i = 0; i < kPlayers; i++) {
        account->bind(1, idOf(i));
        account->bindText(2, "p" + std::to_string(i));
        account->bindText(3, "N" + std::to_string(i));
        ASSERT_EQ(account->step(), server::SqlStatement::Step::Done) << db->error();
        account->reset();
        // The last hundred have no score yet; they join the crowds later.
        if (i >= kPlayers - 100) continue;
        const int64_t score = i % 10 < 8 ? 5000 : i % 10 == 8 ? 0 : 7 * i;
        const int64_t times[] = {1000, 1000, 1300, 70'000, (int64_t{1} << 25) + i % 3, -7};
        best->bind(1, idOf(i));
        best->bind(2, score);
        best->bind(3, times[i % 6]);
        ASSERT_EQ(best->step(), server::SqlStatement::Step::Done) << db->error();
        best->reset();
    }
    ASSERT_TRUE(db->exec("COMMIT")) << db->error();
    ASSERT_TRUE(db->idsFollowCopiedRows("accounts")) << db->error();
    store = server::Store::open(database, error);
    ASSERT_TRUE(store) << error;

    auto plain = db->prepare(
        "SELECT a.nickname, b.score, b.sent_at, "
        "(SELECT COUNT(*) FROM best_scores o WHERE o.score > b.score) "
        "FROM best_scores b JOIN accounts a ON a.id = b.account_id "
        "ORDER BY b.score DESC, b.sent_at, b.account_id LIMIT ? OFFSET ?");
    ASSERT_TRUE(plain) << db->error();
    const auto samePages = [&](const char* when) {
        const int64_t players = store->rankedPlayers();
        std::vector<int64_t> offsets = {1, 99, 255, 256, 257, 511, 777, 1111, players - 1};
        for (int64_t o = 0; o <= players; o += 100)
            offsets.push_back(o);
        for (int64_t offset : offsets) {
            const std::vector<server::RankRow> rows = store->ranking(offset, 100);
            plain->bind(1, 100);
            plain->bind(2, offset);
            size_t k = 0;
            while (plain->step() == server::SqlStatement::Step::Row) {
                ASSERT_LT(k, rows.size()) << when << ", offset " << offset;
                EXPECT_EQ(rows[k].nickname, plain->columnText(0)) << when << ", " << offset + k;
                EXPECT_EQ(rows[k].score, plain->columnInt(1)) << when << ", " << offset + k;
                EXPECT_EQ(rows[k].sentAt, plain->columnInt(2)) << when << ", " << offset + k;
                EXPECT_EQ(rows[k].rank, plain->columnInt(3) + 1) << when << ", " << offset + k;
                k++;
            }
            plain->reset();
            EXPECT_EQ(k, rows.size()) << when << ", offset " << offset;
        }
    };
    samePages("brought up to date");
    // Some of the crowd rise to a score of their own or into another crowd; newcomers join
    // the crowd in seconds others sent theirs in; lower scores leave the bests as they were.
    for (int i = 0; i < 300; i += 7)
        ASSERT_TRUE(store->addScore(idOf(i), i % 2 == 0 ? 6000 : 9000 + i, "c", 1000));
    for (int i = kPlayers - 100; i < kPlayers; i++)
        ASSERT_TRUE(store->addScore(idOf(i), 5000, "c", i % 2 == 0 ? 1000 : 70'000));
    for (int i = 0; i < 50; i++)
        ASSERT_TRUE(store->addScore(idOf(i), 1, "c", 5));
    EXPECT_EQ(store->rankedPlayers(), kPlayers);
    samePages("after bests moved");
}

TEST_P(StoreTest, WhatAPlayerStoresIsBounded) {
    const int64_t id = player("alice");
    const int64_t limit = server::Store::SCORE_LIMIT;
    EXPECT_FALSE(store->addScore(id, limit + 1, "", 1));
    EXPECT_FALSE(store->addScore(id, -limit - 1, "", 1));
    EXPECT_FALSE(store->addScore(id, INT64_MAX, "", 1));
    EXPECT_FALSE(store->addScore(id, 5, std::string(255, 'x'), 1));
    EXPECT_EQ(store->scoresSent(), 0);
    EXPECT_EQ(store->rankedPlayers(), 0);
    // The best comes first; 150 lower ones follow, of which only the latest are kept.
    ASSERT_TRUE(store->addScore(id, 9000, std::string(254, 'b'), 5));
    for (int i = 0; i < 150; i++)
        ASSERT_TRUE(store->addScore(id, i, "low", 10 + i));
    EXPECT_EQ(store->keptSubmissions(id), server::Store::KEPT_SUBMISSIONS);
    EXPECT_EQ(store->scoresSent(), 151);
    const std::vector<server::RankRow> rows = store->ranking(0, 10);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].score, 9000);
    EXPECT_EQ(rows[0].comment, std::string(254, 'b'));
    EXPECT_EQ(rows[0].sentAt, 5);
}

TEST_P(StoreTest, IdsAreUniqueWithoutRegardToCaseButLoginIsExact) {
    player("Alice");
    for (const char* other : {"alice", "ALICE", "aLiCe"})
        EXPECT_EQ(store->addAccount(other, "h", "n", 0), server::Store::Created::Taken) << other;
    EXPECT_EQ(store->addAccount("Alice2", "h", "n", 0), server::Store::Created::Ok);
    EXPECT_TRUE(store->findAccount("Alice"));
    EXPECT_FALSE(store->findAccount("alice"));
}

// Sixteen checks of one ID from one address at once: exactly the allowance goes through, and
// another address keeps its own.
TEST_P(StoreTest, ABurstOfLoginTriesGetsExactlyItsAllowance) {
    const server::LockRule rule{10, 60, 60};
    std::atomic<int> allowed{0};
    std::vector<std::thread> burst;
    for (int i = 0; i < 16; i++) {
        burst.emplace_back([&] {
            if (store->reserveLoginTry("alice", "10.0.0.9", 1000, rule) ==
                server::Store::Try::Allowed)
                allowed++;
        });
    }
    for (std::thread& t : burst)
        t.join();
    EXPECT_EQ(allowed.load(), rule.tries);
    EXPECT_EQ(store->reserveLoginTry("alice", "10.0.0.5", 1000, rule), server::Store::Try::Allowed);
    // The failures of the burst lock the ID for that address until the lock runs out.
    for (int i = 0; i < rule.tries; i++)
        store->finishLoginTry("alice", "10.0.0.9", false, 1001, rule);
    EXPECT_EQ(store->reserveLoginTry("alice", "10.0.0.9", 1030, rule), server::Store::Try::Locked);
    EXPECT_EQ(store->reserveLoginTry("alice", "10.0.0.9", 1062, rule), server::Store::Try::Allowed);
    // A pass clears the count.
    for (int i = 0; i < rule.tries - 2; i++)
        store->reserveLoginTry("bob", "10.0.0.9", 2000, rule);
    store->finishLoginTry("bob", "10.0.0.9", true, 2000, rule);
    for (int i = 0; i < rule.tries; i++)
        EXPECT_EQ(store->reserveLoginTry("bob", "10.0.0.9", 2001, rule),
                  server::Store::Try::Allowed);
}

// Four server processes, each with its own connections, on one database at once: of the
// registrations of one ID in any letter case exactly one wins; of parallel uploads for one
// player one whole record stays; every score a process acknowledged is stored and counted;
// and a burst of logins gets exactly its allowance however it is spread.
TEST_P(StoreTest, SeveralProcessesWritingAtOnceAgree) {
    constexpr int kProcesses = 4, kThreads = 16;
    std::vector<std::unique_ptr<server::Store>> processes;
    for (int i = 0; i < kProcesses; i++) {
        std::string error;
        processes.push_back(server::Store::open(database, error));
        ASSERT_TRUE(processes.back()) << error;
    }
    auto together = [&](const std::function<void(server::Store&, int)>& work) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; t++)
            threads.emplace_back([&, t] { work(*processes[t % kProcesses], t); });
        for (std::thread& t : threads)
            t.join();
    };

    std::atomic<int> made{0}, taken{0};
    together([&](server::Store& s, int t) {
        const char* names[] = {"racer", "RACER", "Racer", "rAcEr"};
        switch (s.addAccount(names[t % 4], "h", "n", 0)) {
            case server::Store::Created::Ok:
                made++;
                break;
            case server::Store::Created::Taken:
                taken++;
                break;
            case server::Store::Created::Failed:
                break;
        }
    });
    EXPECT_EQ(made.load(), 1);
    EXPECT_EQ(taken.load(), kThreads - 1);

    const int64_t saver = player("saver");
    together([&](server::Store& s, int t) {
        EXPECT_TRUE(
            s.putSave(saver, std::string(World::SAVE_RECORD_BYTES, static_cast<char>('A' + t)), t));
    });
    const std::optional<std::string> kept = store->getSave(saver);
    ASSERT_TRUE(kept);
    EXPECT_EQ(std::count(kept->begin(), kept->end(), (*kept)[0]), World::SAVE_RECORD_BYTES);

    std::vector<int64_t> ids;
    for (int i = 0; i < 8; i++)
        ids.push_back(player("p" + std::to_string(i)));
    constexpr int kEach = 25;
    std::atomic<int> acknowledged{0};
    together([&](server::Store& s, int t) {
        for (int k = 0; k < kEach; k++) {
            if (s.addScore(ids[t % 8], t * 1000 + k, "c", k)) acknowledged++;
        }
    });
    EXPECT_EQ(acknowledged.load(), kThreads * kEach);
    EXPECT_EQ(store->scoresSent(), kThreads * kEach);
    EXPECT_EQ(store->rankedPlayers(), 8);
    // Each player's best is the highest of the two threads that sent for it, in order.
    const std::vector<server::RankRow> rows = store->ranking(0, 100);
    ASSERT_EQ(rows.size(), 8u);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(rows[i].score, (15 - i) * 1000 + kEach - 1);
        EXPECT_EQ(rows[i].rank, i + 1);
    }

    const server::LockRule rule{10, 60, 60};
    std::atomic<int> allowed{0};
    together([&](server::Store& s, int) {
        if (s.reserveLoginTry("racer", "10.0.0.9", 1000, rule) == server::Store::Try::Allowed)
            allowed++;
    });
    EXPECT_EQ(allowed.load(), rule.tries);
}

// A server that finds tables newer than it knows refuses the database and leaves it alone.
TEST_P(StoreTest, ADatabaseOfANewerServerIsRefused) {
    ASSERT_EQ(store->addAccount("alice", "h", "A", 0), server::Store::Created::Ok);
    store.reset();
    std::string error;
    {
        std::unique_ptr<server::SqlDatabase> db = server::openDatabase(database, error);
        ASSERT_TRUE(db) << error;
        ASSERT_TRUE(db->setSchemaVersion(server::Store::SCHEMA_VERSION + 1)) << db->error();
    }
    EXPECT_FALSE(server::Store::open(database, error));
    EXPECT_NE(error.find("newer server"), std::string::npos) << error;
    std::unique_ptr<server::SqlDatabase> db = server::openDatabase(database, error);
    ASSERT_TRUE(db) << error;
    EXPECT_EQ(db->schemaVersion(), server::Store::SCHEMA_VERSION + 1);
}

// A role the database allows only two connections: a process that may open eight serves every
// request of eight threads through the two it has.
TEST(StorePostgres, ServesThroughTheConnectionsTheDatabaseAllows) {
    SKIP_WITHOUT_ENGINE(Engine::Postgres);
    ThrowawayPostgres& pg = ThrowawayPostgres::shared();
    const std::string role = "limited_" + std::to_string(getpid());
    ASSERT_TRUE(pg.sql("postgres", "CREATE ROLE " + role + " LOGIN CONNECTION LIMIT 2"))
        << pg.lastError;
    ASSERT_TRUE(pg.sql("postgres", "CREATE DATABASE " + role + " OWNER " + role)) << pg.lastError;
    std::string error;
    std::unique_ptr<server::Store> store = server::Store::open(pg.uri(role, role), error, 8);
    ASSERT_TRUE(store) << error;
    ASSERT_EQ(store->addAccount("alice", "h", "A", 0), server::Store::Created::Ok);
    const int64_t id = store->findAccount("alice")->id;
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++) {
        threads.emplace_back([&, t] {
            for (int k = 0; k < 10; k++) {
                if (store->findAccount("alice") && store->addScore(id, t * 10 + k, "", k))
                    answered++;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(answered.load(), 80);
    EXPECT_EQ(store->scoresSent(), 80);
}

// A database written by the first servers: every score kept, no counts. It opens with its
// players ranked as before, its submission counts right, and the out-of-range best gone.
TEST(StoreUpgrade, AnOldDatabaseIsBroughtUpToDate) {
    TempDir dir;
    const std::string path = dir.file("old.db");
    {
        std::string error;
        std::unique_ptr<server::SqlDatabase> db = server::openSqlite(path, error);
        ASSERT_TRUE(db) << error;
        ASSERT_TRUE(db->exec(R"(
CREATE TABLE accounts (id INTEGER PRIMARY KEY, login TEXT NOT NULL UNIQUE,
    pass_hash TEXT NOT NULL, nickname TEXT NOT NULL, created_at INTEGER NOT NULL);
CREATE TABLE scores (id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL REFERENCES accounts(id),
    score INTEGER NOT NULL, comment BLOB NOT NULL, sent_at INTEGER NOT NULL);
CREATE TABLE best_scores (account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
    score INTEGER NOT NULL, comment BLOB NOT NULL, sent_at INTEGER NOT NULL);
CREATE INDEX best_scores_by_score ON best_scores(score);
CREATE TABLE saves (account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
    record BLOB NOT NULL, saved_at INTEGER NOT NULL);
INSERT INTO accounts VALUES (1, 'a', 'h', 'A', 0), (2, 'b', 'h', 'B', 0), (3, 'c', 'h', 'C', 0);
INSERT INTO scores (account_id, score, comment, sent_at) VALUES
    (1, 10, 'x', 1), (1, 30, 'y', 2), (2, 20, 'z', 3), (3, 9223372036854775807, 'w', 4);
INSERT INTO best_scores VALUES (1, 30, 'y', 2), (2, 20, 'z', 3), (3, 9223372036854775807, 'w', 4);
)")) << db->error();
    }
    std::string error;
    std::unique_ptr<server::Store> store = server::Store::open(path, error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->rankedPlayers(), 2);
    EXPECT_EQ(store->scoresSent(), 3);
    const std::vector<server::RankRow> rows = store->ranking(0, 100);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].nickname, "A");
    EXPECT_EQ(rows[1].rank, 2);
    std::optional<server::Placing> p = store->addScore(2, 40, "", 5);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->rank, 1);
    EXPECT_EQ(p->players, 2);
    // Opening it again changes nothing.
    store.reset();
    store = server::Store::open(path, error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->scoresSent(), 4);
    EXPECT_EQ(store->ranking(0, 100)[0].nickname, "B");
    // The first version's index on scores stays gone however often the database opens, and a
    // database that had it made again loses it at its next open: an index made under its name
    // is made anew.
    store.reset();
    const char* const kOldIndex = "CREATE INDEX best_scores_by_score ON best_scores(score);";
    for (int open = 0; open < 2; open++) {
        {
            std::unique_ptr<server::SqlDatabase> db = server::openSqlite(path, error);
            ASSERT_TRUE(db) << error;
            EXPECT_TRUE(db->exec(kOldIndex)) << "open " << open << ": " << db->error();
        }
        store = server::Store::open(path, error);
        ASSERT_TRUE(store) << error;
        store.reset();
    }
}

// The database, its write-ahead files and its backups are readable by their owner only, and
// a backup holds what was stored.
TEST(StoreFile, IsPrivateAndABackupHoldsTheData) {
    TempDir dir;
    std::string error;
    std::unique_ptr<server::Store> store = server::Store::open(dir.file("s.db"), error);
    ASSERT_TRUE(store) << error;
    ASSERT_EQ(store->addAccount("alice", "h", "A", 0), server::Store::Created::Ok);
    const int64_t id = store->findAccount("alice")->id;
    ASSERT_TRUE(store->addScore(id, 77, "hi", 1));
    ASSERT_TRUE(store->backup(dir.file("copy.db"), error)) << error;
    for (const char* name : {"s.db", "s.db-wal", "copy.db"}) {
        struct stat st {};
        ASSERT_EQ(stat(dir.file(name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
    std::unique_ptr<server::Store> copy = server::Store::open(dir.file("copy.db"), error);
    ASSERT_TRUE(copy) << error;
    ASSERT_EQ(copy->ranking(0, 1).size(), 1u);
    EXPECT_EQ(copy->ranking(0, 1)[0].score, 77);
    EXPECT_TRUE(copy->healthy(5));
}

// A backup taken while a writer keeps storing scores finishes while the writer is still at it,
// and the copy is a whole database holding every score stored before the backup began. The
// saved games make the database many backup steps long, so writes land between the steps.
TEST(StoreFile, ABackupFinishesWhileScoresKeepComing) {
    TempDir dir;
    std::string error;
    std::unique_ptr<server::Store> store = server::Store::open(dir.file("s.db"), error);
    ASSERT_TRUE(store) << error;
    constexpr int kPlayers = 200;
    for (int i = 0; i < kPlayers; i++) {
        const std::string id = "p" + std::to_string(i);
        ASSERT_EQ(store->addAccount(id, "h", id, 0), server::Store::Created::Ok);
        const int64_t account = store->findAccount(id)->id;
        ASSERT_TRUE(store->putSave(account, std::string(60'000, static_cast<char>(i)), 0));
        ASSERT_TRUE(store->addScore(account, i, "", 1));
    }
    // The writer stops by itself after many scores, so a backup that waited for it would still
    // end, too late.
    constexpr int64_t kMostScores = 20'000;
    std::atomic<bool> stop{false};
    std::atomic<int64_t> written{0};
    std::thread writer([&] {
        for (int64_t k = 0; k < kMostScores && !stop; k++) {
            if (store->addScore(1 + k % kPlayers, 1000 + k, "w", 2 + k)) written++;
        }
    });
    while (written < 20)
        std::this_thread::yield();
    const int64_t before = store->scoresSent();
    const bool copied = store->backup(dir.file("copy.db"), error);
    const int64_t whenCopied = written;
    stop = true;
    writer.join();
    ASSERT_TRUE(copied) << error;
    EXPECT_LT(whenCopied, kMostScores);
    EXPECT_FALSE(std::filesystem::exists(dir.file("copy.db.part")));
    std::unique_ptr<server::Store> copy = server::Store::open(dir.file("copy.db"), error);
    ASSERT_TRUE(copy) << error;
    EXPECT_GE(copy->scoresSent(), before);
    EXPECT_LE(copy->scoresSent(), store->scoresSent());
    // The counts behind the pages agree with the scores in the copy.
    const std::optional<server::RankPage> page = copy->page(0, kPlayers);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->players, kPlayers);
    ASSERT_EQ(page->rows.size(), static_cast<size_t>(kPlayers));
    EXPECT_EQ(page->rows.back().rank, kPlayers);
    EXPECT_EQ(copy->getSave(1)->size(), 60'000u);
}

}  // namespace

namespace {

// A folder on a small file system of its own, made full on purpose; absent where the test may
// not mount one (not root, or no mount in the sandbox).
struct SmallDisk {
    TempDir dir;
    bool mounted = false;
    SmallDisk() {
        const std::string cmd =
            "mount -t tmpfs -o size=1m tmpfs " + dir.path.string() + " 2>/dev/null";
        mounted = geteuid() == 0 && std::system(cmd.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted) std::system(("umount " + dir.path.string() + " 2>/dev/null").c_str());
    }
    // Fills what is left of the disk with a file.
    void fill() {
        std::ofstream f(dir.file("filler"), std::ios::binary);
        const std::string block(4096, 'x');
        while (f.write(block.data(), block.size()) && f.flush())
            ;
    }
    void makeRoom() { std::filesystem::remove(dir.file("filler")); }
};

// A full disk: scores are refused and never answered as stored, the log carries the database's
// own words, the health check fails with them while the scores do, and all comes back once
// there is room and a score is stored again.
TEST(StoreFile, AFullDiskIsToldAsItIsAndComesBack) {
    SmallDisk disk;
    if (!disk.mounted) GTEST_SKIP() << "no small file system can be mounted here";
    std::string error;
    std::unique_ptr<server::Store> store = server::Store::open(disk.dir.file("s.db"), error);
    ASSERT_TRUE(store) << error;
    std::vector<std::string> log;
    store->setErrorLog([&log](const std::string& line) { log.push_back(line); });
    ASSERT_EQ(store->addAccount("alice", "h", "A", 0), server::Store::Created::Ok);
    const int64_t id = store->findAccount("alice")->id;
    ASSERT_TRUE(store->addScore(id, 1, "", 1));
    EXPECT_TRUE(store->healthy(2));

    disk.fill();
    // Comments of the longest kind fill the pages the file still has room for.
    int refused = 0;
    for (int i = 0; i < 2000 && refused == 0; i++)
        refused += store->addScore(id, 2 + i, std::string(254, 'c'), 10 + i) ? 0 : 1;
    ASSERT_EQ(refused, 1);
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("database or disk is full"), std::string::npos) << log.back();
    EXPECT_EQ(log.back().find("cannot rollback"), std::string::npos) << log.back();
    std::string cause;
    EXPECT_FALSE(store->healthy(3000, &cause));
    EXPECT_NE(cause.find("database or disk is full"), std::string::npos) << cause;

    disk.makeRoom();
    EXPECT_FALSE(store->healthy(3001)) << "told until a score is stored again";
    ASSERT_TRUE(store->addScore(id, 9000, "back", 3002));
    EXPECT_TRUE(store->healthy(3003, &cause)) << cause;
}

}  // namespace
