/*
 * Keeps the ranking server's accounts, score submissions, best scores, saved games and
 * failed-login counts in a SQLite file, through a pool of connections that each hold all of the
 * store's statements prepared. Store::open migrates the file first; after that each public method
 * borrows a Connection through a Lease, runs its statements, mostly inside
 * Connection::transaction, and hands the connection back. Ranks come from rank_counts, a tree of
 * player counts per score range, which addScore changes in the same transaction as best_scores and
 * kRecount rebuilds from scratch. Writers of one process take turns on the store's m_writes mutex,
 * while reads run without it.
 */
#include "server/Store.h"

#include <array>

namespace server {
namespace {

// The tables as the first servers made them; a database of any age is then brought up to
// date by the steps below.
const char* const kFirstSchema = R"(
CREATE TABLE IF NOT EXISTS accounts (
    id INTEGER PRIMARY KEY,
    login TEXT NOT NULL UNIQUE,
    pass_hash TEXT NOT NULL,
    nickname TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS scores (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    score INTEGER NOT NULL,
    comment BLOB NOT NULL,
    sent_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS best_scores (
    account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
    score INTEGER NOT NULL,
    comment BLOB NOT NULL,
    sent_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS best_scores_by_score ON best_scores(score);
CREATE TABLE IF NOT EXISTS saves (
    account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
    record BLOB NOT NULL,
    saved_at INTEGER NOT NULL
);
)";

// Version 2: bounded submissions with a count per player, ranks counted in a tree of score
// ranges, IDs compared without letter case, and failed logins kept per ID and address.
const char* const kSecondSchema = R"(
ALTER TABLE best_scores ADD COLUMN sent INTEGER NOT NULL DEFAULT 0;
UPDATE best_scores SET sent = (SELECT COUNT(*) FROM scores s
                               WHERE s.account_id = best_scores.account_id);
DELETE FROM best_scores WHERE score > 2000000000000000 OR score < -2000000000000000;
DROP INDEX IF EXISTS best_scores_by_score;
CREATE INDEX best_scores_in_order ON best_scores(score DESC, sent_at, account_id);
CREATE INDEX scores_by_player ON scores(account_id, id);
CREATE INDEX accounts_by_folded_login ON accounts(login COLLATE NOCASE);
CREATE TABLE rank_counts (
    level INTEGER NOT NULL,
    prefix INTEGER NOT NULL,
    players INTEGER NOT NULL,
    PRIMARY KEY (level, prefix)
) WITHOUT ROWID;
CREATE TABLE login_tries (
    login TEXT NOT NULL,
    address TEXT NOT NULL,
    tries INTEGER NOT NULL,
    first_at INTEGER NOT NULL,
    locked_until INTEGER NOT NULL,
    PRIMARY KEY (login, address)
) WITHOUT ROWID;
CREATE TABLE health (id INTEGER PRIMARY KEY, checked_at INTEGER NOT NULL);
PRAGMA user_version = 2;
)";
// The version migrate brings a database up to; kSecondSchema sets user_version to this same
// number, so a database already at 2 skips the second step on the next start.
constexpr int64_t kSchemaVersion = 2;

// The counts of the rank tree (below) made again from the best scores.
const char* const kRecount = R"(
DELETE FROM rank_counts;
INSERT INTO rank_counts SELECT 48, (score + 2251799813685248) >> 48, COUNT(*) FROM best_scores GROUP BY 2;
INSERT INTO rank_counts SELECT 40, (score + 2251799813685248) >> 40, COUNT(*) FROM best_scores GROUP BY 2;
INSERT INTO rank_counts SELECT 32, (score + 2251799813685248) >> 32, COUNT(*) FROM best_scores GROUP BY 2;
INSERT INTO rank_counts SELECT 24, (score + 2251799813685248) >> 24, COUNT(*) FROM best_scores GROUP BY 2;
INSERT INTO rank_counts SELECT 16, (score + 2251799813685248) >> 16, COUNT(*) FROM best_scores GROUP BY 2;
INSERT INTO rank_counts SELECT 8, (score + 2251799813685248) >> 8, COUNT(*) FROM best_scores GROUP BY 2;
)";

// Ranks are counted in a tree of score ranges: the score moved to 0..2^52 and cut into
// 8-bit digits; each level counts the players under each prefix. A rank or a position then
// costs at most 255 rows per level, however many players there are.
constexpr int64_t kScoreBase = int64_t{1} << 51;
// A prefix at level L is u >> L, and its children at level L - 8 are (prefix << 8) through (prefix
// << 8) + 255; for a lifted score in 0..2^52 the top level's prefixes are 0..15.
constexpr std::array<int, 6> kLevels = {48, 40, 32, 24, 16, 8};
// The number of children under one prefix; kFanout - 1 = 255 is the last digit of any range.
constexpr int64_t kFanout = 256;

// Shifts scores up by 2^51 so that the tree counts non-negative values: score 0 becomes 2^51 and
// -2^51 becomes 0, so a larger score keeps a larger lifted value and prefix.
int64_t lifted(int64_t score) {
    return score + kScoreBase;
}

// Failed-login rows are swept after this many tries, so tries on many IDs take no lasting room.
constexpr int kSweepEvery = 1024;

// Resets the statement when it goes out of use, so the next caller finds it ready.
struct Reset {
    SqlStatement& s;
    // Resetting also clears the bindings, so the next use never inherits parameters; being in a
    // destructor, it also runs on every early return inside a lambda.
    ~Reset() { s.reset(); }
};

}  // namespace

// One database connection with all of the store's statements prepared on it once; a Lease lends it
// to a single method at a time, so bindings and open rows are never shared between threads.
struct Store::Connection {
    std::unique_ptr<SqlDatabase> db;
    // Each method that uses one of these binds it, steps it and leaves it reset through Reset, run
    // or numberOf, so the next caller finds it ready.
    std::unique_ptr<SqlStatement> findAccount, foldedTaken, addAccount, addScore, best, newBest,
        raiseBest, countSent, prune, bump, sumAbove, leafAbove, children, players, page, sentAll,
        kept, putSave, getSave, tryGet, tryPut, tryClear, trySweep, healthPut, healthGet;
    // Counts allowed login tries on this connection alone, so the sweep comes after 1024 of them
    // per connection rather than per store.
    int triesSinceSweep = 0;
    // Set by connect and open before the connection is lent; transaction dereferences it without a
    // check.
    std::mutex* writes = nullptr;  // the store's: one writer of this process at a time

    // False as soon as any statement failed to prepare, for instance when a table or column it
    // names does not exist; the caller reads the reason from db->error().
    bool prepare() {
        SqlDatabase& d = *db;
        findAccount =
            d.prepare("SELECT id, login, pass_hash, nickname FROM accounts WHERE login = ?");
        foldedTaken = d.prepare("SELECT 1 FROM accounts WHERE login = ? COLLATE NOCASE LIMIT 1");
        addAccount = d.prepare(
            "INSERT INTO accounts (login, pass_hash, nickname, created_at) VALUES (?, ?, ?, ?)");
        addScore = d.prepare(
            "INSERT INTO scores (account_id, score, comment, sent_at) VALUES (?, ?, ?, ?)");
        best = d.prepare("SELECT score FROM best_scores WHERE account_id = ?");
        newBest = d.prepare(
            "INSERT INTO best_scores (account_id, score, comment, sent_at, sent) "
            "VALUES (?, ?, ?, ?, 1)");
        raiseBest = d.prepare(
            "UPDATE best_scores SET score = ?2, comment = ?3, sent_at = ?4, sent = sent + 1 "
            "WHERE account_id = ?1");
        countSent = d.prepare("UPDATE best_scores SET sent = sent + 1 WHERE account_id = ?");
        // Keeps a player's newest ?2 rows: the subquery finds the newest id below them and
        // everything up to it goes. With ids 1..5 and ?2 = 3, the descending ids are 5,4,3,2,1,
        // offset 3 gives 2, and rows 1 and 2 are deleted; with ?2 rows or fewer the subquery gives
        // NULL and nothing is deleted.
        prune = d.prepare(
            "DELETE FROM scores WHERE account_id = ?1 AND id <= (SELECT id FROM scores "
            "WHERE account_id = ?1 ORDER BY id DESC LIMIT 1 OFFSET ?2)");
        // Adds ?3 (1 or -1) to a range's count, making its row the first time; a count that falls
        // to 0 keeps a row with 0 players, which sums and the descent in ranking simply add or
        // step over.
        bump = d.prepare(
            "INSERT INTO rank_counts (level, prefix, players) VALUES (?, ?, ?) "
            "ON CONFLICT (level, prefix) DO UPDATE SET players = players + excluded.players");
        // Sums the ranges on one level whose prefix lies after ?2 up to ?3: the ranges of higher
        // scores under the same parent.
        sumAbove = d.prepare(
            "SELECT COALESCE(SUM(players), 0) FROM rank_counts "
            "WHERE level = ? AND prefix > ? AND prefix <= ?");
        // Counts best scores strictly above ?1 up to ?2, the top of ?1's smallest range; scores
        // equal to ?1 are not counted, so ties share a rank.
        leafAbove = d.prepare("SELECT COUNT(*) FROM best_scores WHERE score > ? AND score <= ?");
        children = d.prepare(
            "SELECT prefix, players FROM rank_counts WHERE level = ? AND prefix BETWEEN ? AND ? "
            "ORDER BY prefix DESC");
        // Each player has one best row and is counted once on every level, so the top level's sum
        // is the number of ranked players.
        players = d.prepare("SELECT COALESCE(SUM(players), 0) FROM rank_counts WHERE level = 48");
        // Ties on score go to the earlier sent_at, then the lower account id; ?1 cuts off the
        // scores above the range that ranking descended to, so OFFSET only skips rows inside it.
        page = d.prepare(
            "SELECT a.nickname, b.score, b.comment, b.sent_at "
            "FROM best_scores b JOIN accounts a ON a.id = b.account_id WHERE b.score <= ? "
            "ORDER BY b.score DESC, b.sent_at, b.account_id LIMIT ? OFFSET ?");
        sentAll = d.prepare("SELECT COALESCE(SUM(sent), 0) FROM best_scores");
        kept = d.prepare("SELECT COUNT(*) FROM scores WHERE account_id = ?");
        putSave = d.prepare(
            "INSERT INTO saves (account_id, record, saved_at) VALUES (?, ?, ?) "
            "ON CONFLICT (account_id) DO UPDATE SET record = excluded.record, saved_at = "
            "excluded.saved_at");
        getSave = d.prepare("SELECT record FROM saves WHERE account_id = ?");
        tryGet = d.prepare(
            "SELECT tries, first_at, locked_until FROM login_tries WHERE login = ? AND address = "
            "?");
        tryPut = d.prepare(
            "INSERT INTO login_tries (login, address, tries, first_at, locked_until) "
            "VALUES (?, ?, ?, ?, ?) ON CONFLICT (login, address) DO UPDATE SET "
            "tries = excluded.tries, first_at = excluded.first_at, "
            "locked_until = excluded.locked_until");
        tryClear = d.prepare("DELETE FROM login_tries WHERE login = ? AND address = ?");
        trySweep = d.prepare("DELETE FROM login_tries WHERE first_at < ? AND locked_until < ?");
        healthPut = d.prepare(
            "INSERT INTO health (id, checked_at) VALUES (1, ?) "
            "ON CONFLICT (id) DO UPDATE SET checked_at = excluded.checked_at");
        healthGet = d.prepare("SELECT checked_at FROM health WHERE id = 1");
        // A connection whose statements did not all prepare is never lent: connect and open both
        // give up on false.
        for (auto* s :
             {&findAccount, &foldedTaken, &addAccount, &addScore, &best,      &newBest,  &raiseBest,
              &countSent,   &prune,       &bump,       &sumAbove, &leafAbove, &children, &players,
              &page,        &sentAll,     &kept,       &putSave,  &getSave,   &tryGet,   &tryPut,
              &tryClear,    &trySweep,    &healthPut,  &healthGet}) {
            if (!*s) return false;
        }
        return true;
    }

    // Runs f inside a transaction that takes the write lock at once (immediate) or at its
    // first write; rolls back when f returns false or the commit fails.
    // Writers of this process take turns on a lock rather than in SQLite's busy wait, whose
    // growing sleeps would keep some of them waiting for seconds under load.
    template <class F>
    bool transaction(bool immediate, F&& f) {
        // Only writers take the process lock; a read (immediate false) runs beside them. The lock
        // is released only when this function returns, after COMMIT or ROLLBACK.
        std::unique_lock<std::mutex> turn(*writes, std::defer_lock);
        if (immediate) turn.lock();
        // A failed BEGIN returns false without a rollback, since no transaction was opened, and f
        // is never called.
        if (!db->exec(immediate ? "BEGIN IMMEDIATE" : "BEGIN")) return false;
        // A false from f or a failed COMMIT both lead to ROLLBACK, so partial writes never stay; f
        // must not commit or roll back itself.
        if (f() && db->exec("COMMIT")) return true;
        db->exec("ROLLBACK");
        return false;
    }

    // The statement's single number, or -1 when it gave none.
    static int64_t numberOf(SqlStatement& s) {
        // Every statement passed here yields one row (COUNT, a COALESCE'd SUM or a single-row
        // lookup), so -1 means an error or, for healthGet, a missing row; the counts themselves
        // are never negative.
        Reset r{s};
        return s.step() == SqlStatement::Step::Row ? s.columnInt(0) : -1;
    }
    // True only when the statement finished without giving a row, which is how each insert, update
    // and delete here ends.
    static bool run(SqlStatement& s) {
        Reset r{s};
        return s.step() == SqlStatement::Step::Done;
    }
};

// A connection borrowed from the store for one method, given back when it ends.
class Store::Lease {
public:
    // Waits until a connection is idle or fewer than m_limit are open; the most recently returned
    // idle connection is reused first.
    explicit Lease(Store& store) : m_store(store) {
        std::unique_lock<std::mutex> hold(store.m_lock);
        store.m_returned.wait(
            hold, [&store] { return !store.m_idle.empty() || store.m_open < store.m_limit; });
        if (!store.m_idle.empty()) {
            m_c = std::move(store.m_idle.back());
            store.m_idle.pop_back();
            return;
        }
        // The slot is counted before the lock is released, so waiters cannot open more than
        // m_limit between here and connect; connecting, which opens the file and prepares every
        // statement, runs outside the lock.
        store.m_open++;
        hold.unlock();
        std::string error;
        m_c = store.connect(error);
        // A failed connect gives its slot back and wakes one waiter to try again; the Lease then
        // tests false and the method returns its failure value.
        if (!m_c) {
            if (store.m_errorLog) store.m_errorLog("cannot open the database: " + error);
            std::lock_guard<std::mutex> again(store.m_lock);
            store.m_open--;
            store.m_returned.notify_one();
        }
    }
    // An empty lease took no connection and returns nothing; otherwise the connection rejoins the
    // idle list and one waiter wakes.
    ~Lease() {
        if (!m_c) return;
        std::lock_guard<std::mutex> hold(m_store.m_lock);
        m_store.m_idle.push_back(std::move(m_c));
        m_store.m_returned.notify_one();
    }
    explicit operator bool() const { return m_c != nullptr; }
    Connection& operator*() { return *m_c; }
    Connection* operator->() { return m_c.get(); }

private:
    Store& m_store;
    std::unique_ptr<Connection> m_c;
};

// Opens nothing itself; open does that once the file is migrated.
Store::Store(std::string path, int connections) : m_path(std::move(path)), m_limit(connections) {}

Store::~Store() = default;

// Each connection opens the file anew and prepares its own statements; writes points at the
// store's mutex so every connection of this store shares one turn.
std::unique_ptr<Store::Connection> Store::connect(std::string& error) {
    auto c = std::make_unique<Connection>();
    c->writes = &m_writes;
    c->db = openSqlite(m_path, error);
    if (!c->db) return nullptr;
    if (!c->prepare()) {
        error = c->db->error();
        return nullptr;
    }
    return c;
}

// Runs on a connection of its own before the pool has any. BEGIN IMMEDIATE takes the file's write
// lock before user_version is read, so two processes starting together cannot both see an old
// version and both migrate.
bool Store::migrate(SqlDatabase& db, std::string& error) {
    // One process brings the file up to date while any other waits for it.
    bool ok = db.exec("BEGIN IMMEDIATE");
    std::unique_ptr<SqlStatement> version = ok ? db.prepare("PRAGMA user_version") : nullptr;
    int64_t v = -1;
    if (version && version->step() == SqlStatement::Step::Row) v = version->columnInt(0);
    version.reset();
    // kFirstSchema only creates what is missing, so it runs on any database; on an empty one
    // (version 0) it makes the first tables that the second step then alters. A version of -1, one
    // that could not be read, fails the migration.
    ok = ok && v >= 0 && db.exec(kFirstSchema);
    // A database below version 2 gets the second schema and then rank counts built from its
    // existing best scores; all of it commits together or not at all.
    if (ok && v < kSchemaVersion) ok = db.exec(kSecondSchema) && db.exec(kRecount);
    if (ok && db.exec("COMMIT")) return true;
    error = db.error();
    db.exec("ROLLBACK");
    return false;
}

// A count below 1 becomes 1, and a database in memory always gets exactly one connection.
std::unique_ptr<Store> Store::open(const std::string& path, std::string& error, int connections) {
    // Each connection to a database in memory would be a database of its own.
    const int limit = path == ":memory:" ? 1 : std::max(1, connections);
    std::unique_ptr<Store> store(new Store(path, limit));
    std::unique_ptr<SqlDatabase> db = openSqlite(path, error);
    if (!db || !store->migrate(*db, error)) return nullptr;
    // The database in memory lives only on this connection, so the migrated connection itself
    // becomes the pool's only one.
    if (path == ":memory:") {
        auto c = std::make_unique<Connection>();
        c->writes = &store->m_writes;
        c->db = std::move(db);
        if (!c->prepare()) {
            error = c->db->error();
            return nullptr;
        }
        store->m_idle.push_back(std::move(c));
    } else {
        // For a file the migration connection is closed and a fresh one is made through connect,
        // the same way any later one is.
        db.reset();
        std::unique_ptr<Connection> c = store->connect(error);
        if (!c) return nullptr;
        store->m_idle.push_back(std::move(c));
    }
    // Counts the one connection just put in the idle list; Leases may open more up to m_limit.
    store->m_open = 1;
    return store;
}

// Pairs the caller's text with the connection's last engine error, so it must run before that
// connection runs anything else.
void Store::logError(Connection& c, const char* what) {
    if (m_errorLog) m_errorLog(std::string(what) + ": " + c.db->error());
}

// Taken when a login differing only in letter case exists, Failed on any other error, Ok once the
// commit went through.
Store::Created Store::addAccount(const std::string& login, const std::string& passHash,
                                 const std::string& nickname, int64_t now) {
    Lease c(*this);
    if (!c) return Created::Failed;
    bool taken = false;
    // Immediate, so the check for a taken login and the insert see no other writer in between.
    const bool ok = c->transaction(true, [&] {
        {
            Reset r{*c->foldedTaken};
            c->foldedTaken->bindText(1, login);
            const SqlStatement::Step s = c->foldedTaken->step();
            // A found row sets taken and, not being Done, makes the lambda return false, which
            // rolls back the empty transaction.
            if (s == SqlStatement::Step::Row) taken = true;
            if (s != SqlStatement::Step::Done) return false;
        }
        c->addAccount->bindText(1, login);
        c->addAccount->bindText(2, passHash);
        c->addAccount->bindText(3, nickname);
        c->addAccount->bind(4, now);
        return Connection::run(*c->addAccount);
    });
    // The account counts as made only once its commit went through.
    if (ok) return Created::Ok;
    // taken is set only by the check, so an insert that failed for another reason is logged and
    // reported as Failed.
    if (taken) return Created::Taken;
    logError(*c, "adding an account failed");
    return Created::Failed;
}

// Matches the login exactly, letter case included, unlike the check in addAccount; an error and a
// missing account both give nullopt, and only the error is logged.
std::optional<Account> Store::findAccount(const std::string& login) {
    Lease c(*this);
    if (!c) return std::nullopt;
    SqlStatement& s = *c->findAccount;
    Reset r{s};
    s.bindText(1, login);
    const SqlStatement::Step step = s.step();
    if (step == SqlStatement::Step::Error) logError(*c, "finding an account failed");
    if (step != SqlStatement::Step::Row) return std::nullopt;
    Account a;
    a.id = s.columnInt(0);
    a.login = s.columnText(1);
    a.passHash = s.columnText(2);
    a.nickname = s.columnText(3);
    return a;
}

// Players whose best is higher than the score: the ranges above it on every level of the
// tree, then the few players in its own smallest range.
int64_t Store::aboveScore(Connection& c, int64_t score) {
    // A higher score differs from this one at some level and shares all digits above it, so it
    // lies in exactly one range summed below. For score 0, u = 2^51: level 48 sums prefixes above
    // 8, level 40 those in 2049..2303 ((8 << 8) + 255), and so on; the leaf query then counts best
    // scores in 1..255.
    const int64_t u = lifted(score);
    int64_t above = 0;
    for (int level : kLevels) {
        // The top level has no parent, so its sum runs from the score's prefix to the end;
        // parentFirst is the parent's prefix shifted up one digit, the first child under it.
        const int64_t parentFirst = level == kLevels[0] ? 0 : (u >> (level + 8)) << 8;
        const int64_t parentLast = level == kLevels[0] ? INT64_MAX : parentFirst + kFanout - 1;
        c.sumAbove->bind(1, level);
        c.sumAbove->bind(2, u >> level);
        c.sumAbove->bind(3, parentLast);
        // One failed sum makes the whole result -1, which callers turn into a failed transaction.
        const int64_t n = Connection::numberOf(*c.sumAbove);
        if (n < 0) return -1;
        above += n;
    }
    c.leafAbove->bind(1, score);
    // The top of the score's smallest range in real scores: the low 8 bits of u set to 255, then
    // the lift taken off.
    c.leafAbove->bind(2, (((u >> 8) << 8) | (kFanout - 1)) - kScoreBase);
    const int64_t n = Connection::numberOf(*c.leafAbove);
    return n < 0 ? -1 : above + n;
}

// Adds (or takes away) one player with this best score on every level of the tree.
bool Store::countPlayer(Connection& c, int64_t score, int64_t change) {
    // Called with -1 for an old best and +1 for a new one inside the caller's transaction, so the
    // tree and best_scores change together.
    const int64_t u = lifted(score);
    for (int level : kLevels) {
        c.bump->bind(1, level);
        c.bump->bind(2, u >> level);
        c.bump->bind(3, change);
        if (!Connection::run(*c.bump)) return false;
    }
    return true;
}

// Stores every submission, but only one higher than the player's best replaces it; returns the
// best's rank and the number of ranked players, or nullopt for out-of-bounds input or any failure.
std::optional<Placing> Store::addScore(int64_t accountId, int64_t score, const std::string& comment,
                                       int64_t now) {
    // Out-of-range input is refused before a connection is borrowed.
    if (score > SCORE_LIMIT || score < -SCORE_LIMIT || comment.size() > COMMENT_LIMIT)
        return std::nullopt;
    Lease c(*this);
    if (!c) return std::nullopt;
    Placing p;
    const bool ok = c->transaction(true, [&] {
        c->addScore->bind(1, accountId);
        c->addScore->bind(2, score);
        c->addScore->bindBlob(3, comment);
        c->addScore->bind(4, now);
        if (!Connection::run(*c->addScore)) return false;
        c->best->bind(1, accountId);
        // Read in the same write transaction as the insert above, so no other writer can change
        // the best in between.
        std::optional<int64_t> old;
        {
            Reset r{*c->best};
            const SqlStatement::Step s = c->best->step();
            if (s == SqlStatement::Step::Error) return false;
            if (s == SqlStatement::Step::Row) old = c->best->columnInt(0);
        }
        int64_t best = score;
        // A first score adds a best row with sent 1 and counts one more player on every level.
        if (!old) {
            c->newBest->bind(1, accountId);
            c->newBest->bind(2, score);
            c->newBest->bindBlob(3, comment);
            c->newBest->bind(4, now);
            if (!Connection::run(*c->newBest) || !countPlayer(*c, score, 1)) return false;
        } else if (score > *old) {
            c->raiseBest->bind(1, accountId);
            c->raiseBest->bind(2, score);
            c->raiseBest->bindBlob(3, comment);
            c->raiseBest->bind(4, now);
            // A higher score moves the player from the old best's ranges into the new one's,
            // leaving the number of players as it was.
            if (!Connection::run(*c->raiseBest) || !countPlayer(*c, *old, -1) ||
                !countPlayer(*c, score, 1))
                return false;
        } else {
            // A score no higher than the best leaves the best row and the tree alone, but still
            // counts the submission in sent.
            best = *old;
            c->countSent->bind(1, accountId);
            if (!Connection::run(*c->countSent)) return false;
        }
        // Only the latest submissions stay; the best lives on in its own row.
        c->prune->bind(1, accountId);
        c->prune->bind(2, KEPT_SUBMISSIONS);
        if (!Connection::run(*c->prune)) return false;
        // Summed after the tree changed, so it includes this player.
        p.players = Connection::numberOf(*c->players);
        const int64_t above = aboveScore(*c, best);
        // The rank is that of the player's best, not this score: with best 500 and three players
        // above it, a new score of 100 still gives rank 4.
        p.rank = above < 0 ? -1 : above + 1;
        // No players or no rank here means a read failed, and the whole submission is rolled back.
        return p.players > 0 && p.rank > 0;
    });
    if (!ok) {
        logError(*c, "recording a score failed");
        return std::nullopt;
    }
    return p;
}

bool Store::putSave(int64_t accountId, const std::string& record, int64_t now) {
    Lease c(*this);
    if (!c) return false;
    c->putSave->bind(1, accountId);
    c->putSave->bindBlob(2, record);
    c->putSave->bind(3, now);
    // One statement replaces the old record whole or leaves it.
    std::unique_lock<std::mutex> turn(m_writes);
    if (Connection::run(*c->putSave)) return true;
    logError(*c, "storing a saved game failed");
    return false;
}

// A missing save and a failed read both give nullopt; only the failure is logged.
std::optional<std::string> Store::getSave(int64_t accountId) {
    Lease c(*this);
    if (!c) return std::nullopt;
    SqlStatement& s = *c->getSave;
    Reset r{s};
    s.bind(1, accountId);
    const SqlStatement::Step step = s.step();
    if (step == SqlStatement::Step::Error) logError(*c, "reading a saved game failed");
    if (step != SqlStatement::Step::Row) return std::nullopt;
    return s.columnBlob(0);
}

// Returns up to count rows from the zero-based offset in ranking order, each with its rank; a bad
// argument, a page past the end or any failure gives no rows.
std::vector<RankRow> Store::ranking(int64_t offset, int64_t count) {
    std::vector<RankRow> rows;
    if (offset < 0 || count <= 0) return rows;
    Lease c(*this);
    if (!c) return rows;
    // One read transaction, so the counts and the rows agree.
    const bool ok = c->transaction(false, [&] {
        const int64_t players = Connection::numberOf(*c->players);
        // A page past the end costs one small sum.
        if (players < 0 || offset >= players) return players >= 0;
        // Down the tree to the smallest score range that holds the line at the offset.
        int64_t before = 0;  // players ranked above the range
        // The span of prefixes to walk on the current level, starting with every top-level prefix.
        int64_t first = 0, last = kFanout - 1;
        // Each level walks its ranges from the highest scores down, adding players to before until
        // a range holds the offset. With offset 10, 4 players in top prefix 9 and 20 in prefix 8:
        // prefix 9 gives 4, not above 10, so before becomes 4; prefix 8 gives 24 > 10, so the walk
        // goes on in 2048..2303 with before 4.
        for (int level : kLevels) {
            SqlStatement& s = *c->children;
            Reset r{s};
            s.bind(1, level);
            s.bind(2, first);
            s.bind(3, last);
            bool found = false;
            SqlStatement::Step step;
            while ((step = s.step()) == SqlStatement::Step::Row) {
                const int64_t n = s.columnInt(1);
                if (before + n > offset) {
                    first = s.columnInt(0) << 8;
                    last = first + kFanout - 1;
                    found = true;
                    break;
                }
                before += n;
            }
            // Running out of ranges before the offset ends with no rows and no error, unless the
            // step itself failed.
            if (!found) return step != SqlStatement::Step::Error;
        }
        // The lines from the offset on: the range's top is the highest score they can have.
        SqlStatement& s = *c->page;
        Reset r{s};
        // After level 8, last is a lifted score, the top of the smallest range; the before players
        // all score above it, so OFFSET skips offset - before rows among the rest.
        s.bind(1, last - kScoreBase);
        s.bind(2, count);
        s.bind(3, offset - before);
        SqlStatement::Step step;
        while ((step = s.step()) == SqlStatement::Step::Row) {
            RankRow row;
            row.nickname = s.columnText(0);
            row.score = s.columnInt(1);
            row.comment = s.columnBlob(2);
            row.sentAt = s.columnInt(3);
            rows.push_back(std::move(row));
        }
        if (step == SqlStatement::Step::Error) return false;
        // Players with the same best share the place of the first of them.
        for (size_t i = 0; i < rows.size(); i++) {
            // A row equal to the one before copies its rank, so a run of ties shares one place.
            if (i > 0 && rows[i].score == rows[i - 1].score) {
                rows[i].rank = rows[i - 1].rank;
            } else if (i > 0) {
                // A score differing from the previous one has all offset + i rows before it ranked
                // higher.
                rows[i].rank = offset + static_cast<int64_t>(i) + 1;
            } else {
                // The first row may continue a tie that began before the page, so its rank is
                // counted from the tree rather than from the offset.
                const int64_t above = aboveScore(*c, rows[0].score);
                if (above < 0) return false;
                rows[0].rank = above + 1;
            }
        }
        return true;
    });
    if (!ok) {
        logError(*c, "reading the ranking failed");
        rows.clear();
    }
    return rows;
}

// -1 when no connection could be had or the sum failed.
int64_t Store::rankedPlayers() {
    Lease c(*this);
    return c ? Connection::numberOf(*c->players) : -1;
}

// Adds the per-player sent counters, which still count submissions that prune has removed from
// scores.
int64_t Store::scoresSent() {
    Lease c(*this);
    return c ? Connection::numberOf(*c->sentAll) : -1;
}

// Each addScore prunes to KEPT_SUBMISSIONS, so this stays at or below that number.
int64_t Store::keptSubmissions(int64_t accountId) {
    Lease c(*this);
    if (!c) return -1;
    c->kept->bind(1, accountId);
    return Connection::numberOf(*c->kept);
}

// Counts an attempt before its password is checked and says whether it may go ahead;
// finishLoginTry settles it. With rule.tries 5, five tries in one window are allowed and a sixth
// is Locked even while the first five are still being checked.
Store::Try Store::reserveLoginTry(const std::string& login, const std::string& address, int64_t now,
                                  const LockRule& rule) {
    Lease c(*this);
    if (!c) return Try::Failed;
    Try result = Try::Failed;
    const bool ok = c->transaction(true, [&] {
        int64_t tries = 0, firstAt = now, lockedUntil = 0;
        {
            SqlStatement& s = *c->tryGet;
            Reset r{s};
            s.bindText(1, login);
            s.bindText(2, address);
            const SqlStatement::Step step = s.step();
            if (step == SqlStatement::Step::Error) return false;
            if (step == SqlStatement::Step::Row) {
                tries = s.columnInt(0);
                firstAt = s.columnInt(1);
                lockedUntil = s.columnInt(2);
            }
        }
        // lockedUntil is 0 for a new or unlocked pair, so only a lock set by finishLoginTry blocks
        // here.
        if (now < lockedUntil) {
            result = Try::Locked;
            return true;
        }
        // A window that has passed starts again.
        if (now - firstAt >= rule.window) {
            tries = 0;
            firstAt = now;
        }
        // Tries still being checked count as well, so a burst cannot outrun its allowance.
        if (tries >= rule.tries) {
            result = Try::Locked;
            return true;
        }
        SqlStatement& put = *c->tryPut;
        put.bindText(1, login);
        put.bindText(2, address);
        put.bind(3, tries + 1);
        put.bind(4, firstAt);
        // Reaching this line means any earlier lock has passed, so the row is written unlocked.
        put.bind(5, 0);
        if (!Connection::run(put)) return false;
        // Deletes pairs whose window began over rule.window ago and which are not locked: a later
        // try on them would start over anyway.
        if (++c->triesSinceSweep >= kSweepEvery) {
            c->triesSinceSweep = 0;
            c->trySweep->bind(1, now - rule.window);
            c->trySweep->bind(2, now);
            if (!Connection::run(*c->trySweep)) return false;
        }
        result = Try::Allowed;
        return true;
    });
    if (!ok) {
        logError(*c, "counting a login failed");
        return Try::Failed;
    }
    return result;
}

void Store::finishLoginTry(const std::string& login, const std::string& address, bool passed,
                           int64_t now, const LockRule& rule) {
    Lease c(*this);
    if (!c) return;
    const bool ok = c->transaction(true, [&] {
        if (passed) {
            c->tryClear->bindText(1, login);
            c->tryClear->bindText(2, address);
            return Connection::run(*c->tryClear);
        }
        int64_t tries = 0, firstAt = now;
        {
            SqlStatement& s = *c->tryGet;
            Reset r{s};
            s.bindText(1, login);
            s.bindText(2, address);
            const SqlStatement::Step step = s.step();
            if (step == SqlStatement::Step::Error) return false;
            // Cleared meanwhile by a right password: nothing to lock.
            if (step != SqlStatement::Step::Row) return true;
            tries = s.columnInt(0);
            firstAt = s.columnInt(1);
        }
        // Below the allowance the try stays counted and no lock is set.
        if (tries < rule.tries) return true;
        SqlStatement& put = *c->tryPut;
        put.bindText(1, login);
        put.bindText(2, address);
        put.bind(3, tries);
        put.bind(4, firstAt);
        // Keeps tries and first_at as stored and sets only the lock's end.
        put.bind(5, now + rule.lockFor);
        return Connection::run(put);
    });
    if (!ok) logError(*c, "counting a login failed");
}

// Writes now into the single health row and reads it back in one write transaction, so the check
// fails when the database cannot be written or read back.
bool Store::healthy(int64_t now) {
    Lease c(*this);
    if (!c) return false;
    const bool ok = c->transaction(true, [&] {
        c->healthPut->bind(1, now);
        return Connection::run(*c->healthPut) && Connection::numberOf(*c->healthGet) == now;
    });
    if (!ok) logError(*c, "the health check failed");
    return ok;
}

// Rebuilds rank_counts from best_scores under the writer turn; kRecount's six inserts, one per
// level, add 2^51, the same as kScoreBase, before shifting.
bool Store::recountRanks(std::string& error) {
    Lease c(*this);
    if (!c) {
        error = "no connection to the database";
        return false;
    }
    if (c->transaction(true, [&] { return c->db->exec(kRecount); })) return true;
    error = c->db->error();
    return false;
}

// The borrowed connection is held for the whole copy, so the pool has one fewer free meanwhile.
bool Store::backup(const std::string& path, std::string& error) {
    Lease c(*this);
    if (!c) {
        error = "no connection to the database";
        return false;
    }
    if (c->db->backupTo(path)) return true;
    error = c->db->error();
    return false;
}

}  // namespace server
