#pragma once
// What the ranking server keeps: player accounts, each player's best score and latest
// submissions, one saved game per player, the failed logins that lock an ID for an address,
// each address's budget of password checks and registrations, and the passwords checked
// lately. All of it lives in the database, a SQLite file or PostgreSQL, so any number of
// server processes that share it answer alike. Every method is one short transaction over
// prepared statements. Each request thread borrows a connection of its own, so reads never
// wait for one another and writers wait only for the rows (or the file) they change.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/Sql.h"

namespace server {

struct Account {
    int64_t id = 0;
    std::string login;     // the ID the player types in the game
    std::string passHash;  // Argon2id hash string of the password
    std::string nickname;  // UTF-8
};

// One line of the ranking: a player's best score with the comment and time it was sent.
struct RankRow {
    int64_t rank = 0;  // 1 + players whose best score is higher
    std::string nickname;
    int64_t score = 0;
    std::string comment;  // Shift_JIS bytes as the game sent them
    int64_t sentAt = 0;   // seconds since 1970 (UTC)
};

// One page of the ranking and the number of players it is out of, read together.
struct RankPage {
    int64_t players = 0;
    std::vector<RankRow> rows;
};

// The ranked players and the place of one of them.
struct Placing {
    int64_t players = 0;
    int64_t rank = 0;
};

// How failed logins lock an ID for the address they come from.
struct LockRule {
    int tries = 10;        // checks allowed in a window
    int64_t window = 60;   // seconds
    int64_t lockFor = 60;  // seconds an ID stays locked for the address after its last try
};

class Store {
public:
    enum class Created { Ok, Taken, Failed };
    enum class Try { Allowed, Locked, Failed };
    // The largest score a game can reach either way: funds and assets each stay within
    // ±10^15.
    static constexpr int64_t SCORE_LIMIT = 2'000'000'000'000'000;
    // Comment bytes kept with a score: what the game's entry field can hold.
    static constexpr size_t COMMENT_LIMIT = 254;
    // Submissions kept for each player besides the best one.
    static constexpr int64_t KEPT_SUBMISSIONS = 100;

    // The version of the tables this server makes and reads.
    static constexpr int64_t SCHEMA_VERSION = 4;

    // Opens (and makes, or brings up to date) the database, a SQLite file or a PostgreSQL
    // URI, lending at most this many connections at once. Null with the reason when it
    // cannot be read and written, or when a newer server made its tables.
    static std::unique_ptr<Store> open(const std::string& path, std::string& error,
                                       int connections = 64);
    ~Store();

    // Where the reasons for failed statements go (SQLite's messages); nowhere unless set.
    void setErrorLog(std::function<void(const std::string&)> log) { m_errorLog = std::move(log); }

    // A new account; an ID that differs from a taken one only in letter case is taken.
    Created addAccount(const std::string& login, const std::string& passHash,
                       const std::string& nickname, int64_t now);
    // The account with exactly this ID.
    std::optional<Account> findAccount(const std::string& login);
    // Records a score; the player's best is replaced only by a higher one, and only the latest
    // submissions are kept. The placing after it; nothing for a score outside what a game can
    // reach or a comment longer than the game's field.
    std::optional<Placing> addScore(int64_t accountId, int64_t score, const std::string& comment,
                                    int64_t now);
    // Replaces the player's saved game; false when it was not stored.
    bool putSave(int64_t accountId, const std::string& record, int64_t now);
    std::optional<std::string> getSave(int64_t accountId);
    // Lines of the ranking from the best score down, starting at the offset (from 0); players
    // with equal scores in the order they sent them, then by account id. Its cost grows
    // neither with the offset nor with the players who share a score.
    std::vector<RankRow> ranking(int64_t offset, int64_t count);
    // The same lines with the number of players, in one statement (one round trip to a
    // database server); nothing when the database cannot say, or for a negative offset or
    // count.
    std::optional<RankPage> page(int64_t offset, int64_t count);
    // Counts the changes this process made that a page shows (scores, accounts, copies and
    // recounts), so pages kept since an older count are known to be out of date. Writes of
    // other processes sharing the database are not counted.
    uint64_t changes() const { return m_changes.load(std::memory_order_acquire); }
    int64_t rankedPlayers();
    // Scores sent over all time, the pruned ones included.
    int64_t scoresSent();
    // Submissions kept for one player.
    int64_t keptSubmissions(int64_t accountId);

    // Takes one password check for the ID from the address, in one step with the count, so
    // parallel tries get exactly the allowance. Locked while the address used it up.
    Try reserveLoginTry(const std::string& login, const std::string& address, int64_t now,
                        const LockRule& rule);
    // The outcome of a check that reserveLoginTry allowed: a pass clears the count, a failure
    // that uses up the allowance locks the ID for the address.
    void finishLoginTry(const std::string& login, const std::string& address, bool passed,
                        int64_t now, const LockRule& rule);

    // Takes one action from the address's budget of this kind, which refills at the rate up
    // to the burst; false when it is spent (or the database cannot say).
    bool takeBudget(int kind, const std::string& address, int64_t nowMs, double perMinute,
                    int burst);
    // Remembers a digest of a password that passed until the time, and asks for one.
    bool rememberChecked(const std::string& digest, int64_t until, int64_t now);
    bool checkedRecently(const std::string& digest, int64_t now);

    // Copies accounts, scores and saved games from another database into this one, which
    // must hold none yet; ranks are counted again after. False with the reason.
    bool copyFrom(const std::string& source, std::string& error);

    // Reads and writes the database, and no operation of this process failed on the database
    // lately (a full disk lets the check's own small write through while scores fail): what
    // the health check answers. When not, *cause says why in the database's own words.
    bool healthy(int64_t now, std::string* cause = nullptr);
    // Counts the ranks again from the best scores, after they were written in bulk.
    bool recountRanks(std::string& error);
    // A consistent copy of the whole database in a new private file.
    bool backup(const std::string& path, std::string& error);

    struct Connection;

private:
    Store(std::string path, int connections);
    class Lease;
    std::unique_ptr<Connection> connect(std::string& error);
    bool migrate(SqlDatabase& db, std::string& error);
    bool writeOne(Connection& c, SqlStatement& s);
    void logError(Connection& c, const char* what);
    int64_t aboveScore(Connection& c, int64_t score);
    // Where a player's best stands in the ranking order, before the account id decides.
    struct Standing {
        int64_t score = 0;
        int64_t sentAt = 0;
    };
    bool countPlayer(Connection& c, int64_t account, std::optional<Standing> from, Standing to);

    std::string m_path;
    int m_limit;
    std::mutex m_lock;
    std::mutex m_writes;
    std::condition_variable m_returned;
    std::vector<std::unique_ptr<Connection>> m_idle;
    int m_open = 0;
    std::function<void(const std::string&)> m_errorLog;
    std::atomic<uint64_t> m_changes{0};
    void changed() { m_changes.fetch_add(1, std::memory_order_acq_rel); }

public:
    // The last failure an operation met on the database, until a write goes through again or
    // a while passes without another.
    struct Trouble {
        std::mutex lock;
        std::string cause;
        std::chrono::steady_clock::time_point at;
        // The connection was lost: the database was away, and a health check that reaches it
        // again ends the trouble. Otherwise the database answered with a failure (a full
        // disk), which only one of the service's own writes going through again ends.
        bool away = false;
        void failed(std::string why, bool lost);
        void cleared();
        // The failure told now; a health check that reached the database ends one of a lost
        // connection.
        std::string lately(bool reached = false);
    };

private:
    Trouble m_trouble;
};

}  // namespace server
