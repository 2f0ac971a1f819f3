#pragma once
// What the ranking server keeps: player accounts, every score sent with the best one of each
// player, and one saved game per player. Every method is one transaction over prepared
// statements, safe to call from the request threads at once.

#include <cstdint>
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

// The ranked players and the place of one of them.
struct Placing {
    int64_t players = 0;
    int64_t rank = 0;
};

class Store {
public:
    enum class Created { Ok, Taken, Failed };

    // Makes the tables on a new database. Null with the reason when that fails.
    static std::unique_ptr<Store> open(std::unique_ptr<SqlDatabase> db, std::string& error);

    Created addAccount(const std::string& login, const std::string& passHash,
                       const std::string& nickname, int64_t now);
    std::optional<Account> findAccount(const std::string& login);
    // Records a score; the player's best is replaced only by a higher one. The placing after it.
    std::optional<Placing> addScore(int64_t accountId, int64_t score, const std::string& comment,
                                    int64_t now);
    // Replaces the player's saved game; false when it was not stored.
    bool putSave(int64_t accountId, const std::string& record, int64_t now);
    std::optional<std::string> getSave(int64_t accountId);
    // Lines of the ranking from the best score down, starting at the offset.
    std::vector<RankRow> ranking(int64_t offset, int64_t count);
    int64_t rankedPlayers();
    int64_t scoresSent();

private:
    explicit Store(std::unique_ptr<SqlDatabase> db) : m_db(std::move(db)) {}
    bool prepareAll();
    // Runs f inside a transaction; rolls back when f returns false.
    template <class F>
    bool transaction(F&& f);
    int64_t countOf(SqlStatement& s);

    std::mutex m_lock;
    std::unique_ptr<SqlDatabase> m_db;
    std::unique_ptr<SqlStatement> m_findAccount, m_addAccount, m_addScore, m_raiseBest, m_placing,
        m_players, m_scores, m_putSave, m_getSave, m_ranking;
};

}  // namespace server
