#include "server/Store.h"

namespace server {
namespace {

const char* const kSchema = R"(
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

// Resets the statement when it goes out of use, so the next caller finds it ready.
struct Reset {
    SqlStatement& s;
    ~Reset() { s.reset(); }
};

}  // namespace

std::unique_ptr<Store> Store::open(std::unique_ptr<SqlDatabase> db, std::string& error) {
    if (!db->exec(kSchema)) {
        error = db->error();
        return nullptr;
    }
    std::unique_ptr<Store> store(new Store(std::move(db)));
    if (!store->prepareAll()) {
        error = store->m_db->error();
        return nullptr;
    }
    return store;
}

bool Store::prepareAll() {
    SqlDatabase& db = *m_db;
    m_findAccount =
        db.prepare("SELECT id, login, pass_hash, nickname FROM accounts WHERE login = ?");
    m_addAccount = db.prepare(
        "INSERT INTO accounts (login, pass_hash, nickname, created_at) VALUES (?, ?, ?, ?)");
    m_addScore =
        db.prepare("INSERT INTO scores (account_id, score, comment, sent_at) VALUES (?, ?, ?, ?)");
    m_raiseBest = db.prepare(
        "INSERT INTO best_scores (account_id, score, comment, sent_at) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (account_id) DO UPDATE SET score = excluded.score, "
        "comment = excluded.comment, sent_at = excluded.sent_at "
        "WHERE excluded.score > best_scores.score");
    m_placing = db.prepare(
        "SELECT 1 + COUNT(*) FROM best_scores "
        "WHERE score > (SELECT score FROM best_scores WHERE account_id = ?)");
    m_players = db.prepare("SELECT COUNT(*) FROM best_scores");
    m_scores = db.prepare("SELECT COUNT(*) FROM scores");
    m_putSave = db.prepare(
        "INSERT INTO saves (account_id, record, saved_at) VALUES (?, ?, ?) "
        "ON CONFLICT (account_id) DO UPDATE SET record = excluded.record, saved_at = "
        "excluded.saved_at");
    m_getSave = db.prepare("SELECT record FROM saves WHERE account_id = ?");
    m_ranking = db.prepare(
        "SELECT (SELECT 1 + COUNT(*) FROM best_scores h WHERE h.score > b.score), "
        "a.nickname, b.score, b.comment, b.sent_at "
        "FROM best_scores b JOIN accounts a ON a.id = b.account_id "
        "ORDER BY b.score DESC, b.sent_at, b.account_id LIMIT ? OFFSET ?");
    return m_findAccount && m_addAccount && m_addScore && m_raiseBest && m_placing && m_players &&
           m_scores && m_putSave && m_getSave && m_ranking;
}

template <class F>
bool Store::transaction(F&& f) {
    if (!m_db->exec("BEGIN IMMEDIATE")) return false;
    if (f() && m_db->exec("COMMIT")) return true;
    m_db->exec("ROLLBACK");
    return false;
}

int64_t Store::countOf(SqlStatement& s) {
    Reset r{s};
    return s.step() == SqlStatement::Step::Row ? s.columnInt(0) : -1;
}

Store::Created Store::addAccount(const std::string& login, const std::string& passHash,
                                 const std::string& nickname, int64_t now) {
    std::lock_guard<std::mutex> hold(m_lock);
    Created result = Created::Failed;
    transaction([&] {
        {
            Reset r{*m_findAccount};
            m_findAccount->bindText(1, login);
            if (m_findAccount->step() == SqlStatement::Step::Row) {
                result = Created::Taken;
                return false;
            }
        }
        Reset r{*m_addAccount};
        m_addAccount->bindText(1, login);
        m_addAccount->bindText(2, passHash);
        m_addAccount->bindText(3, nickname);
        m_addAccount->bind(4, now);
        if (m_addAccount->step() != SqlStatement::Step::Done) return false;
        result = Created::Ok;
        return true;
    });
    // A commit that failed after the insert leaves no account behind.
    return result;
}

std::optional<Account> Store::findAccount(const std::string& login) {
    std::lock_guard<std::mutex> hold(m_lock);
    Reset r{*m_findAccount};
    m_findAccount->bindText(1, login);
    if (m_findAccount->step() != SqlStatement::Step::Row) return std::nullopt;
    Account a;
    a.id = m_findAccount->columnInt(0);
    a.login = m_findAccount->columnText(1);
    a.passHash = m_findAccount->columnText(2);
    a.nickname = m_findAccount->columnText(3);
    return a;
}

std::optional<Placing> Store::addScore(int64_t accountId, int64_t score, const std::string& comment,
                                       int64_t now) {
    std::lock_guard<std::mutex> hold(m_lock);
    Placing p;
    const bool ok = transaction([&] {
        for (SqlStatement* s : {m_addScore.get(), m_raiseBest.get()}) {
            Reset r{*s};
            s->bind(1, accountId);
            s->bind(2, score);
            s->bindBlob(3, comment);
            s->bind(4, now);
            if (s->step() != SqlStatement::Step::Done) return false;
        }
        p.players = countOf(*m_players);
        m_placing->bind(1, accountId);
        p.rank = countOf(*m_placing);
        return p.players > 0 && p.rank > 0;
    });
    if (!ok) return std::nullopt;
    return p;
}

bool Store::putSave(int64_t accountId, const std::string& record, int64_t now) {
    std::lock_guard<std::mutex> hold(m_lock);
    Reset r{*m_putSave};
    m_putSave->bind(1, accountId);
    m_putSave->bindBlob(2, record);
    m_putSave->bind(3, now);
    // One statement replaces the old record whole or leaves it.
    return m_putSave->step() == SqlStatement::Step::Done;
}

std::optional<std::string> Store::getSave(int64_t accountId) {
    std::lock_guard<std::mutex> hold(m_lock);
    Reset r{*m_getSave};
    m_getSave->bind(1, accountId);
    if (m_getSave->step() != SqlStatement::Step::Row) return std::nullopt;
    return m_getSave->columnBlob(0);
}

std::vector<RankRow> Store::ranking(int64_t offset, int64_t count) {
    std::lock_guard<std::mutex> hold(m_lock);
    Reset r{*m_ranking};
    m_ranking->bind(1, count);
    m_ranking->bind(2, offset);
    std::vector<RankRow> rows;
    while (m_ranking->step() == SqlStatement::Step::Row) {
        RankRow row;
        row.rank = m_ranking->columnInt(0);
        row.nickname = m_ranking->columnText(1);
        row.score = m_ranking->columnInt(2);
        row.comment = m_ranking->columnBlob(3);
        row.sentAt = m_ranking->columnInt(4);
        rows.push_back(std::move(row));
    }
    return rows;
}

int64_t Store::rankedPlayers() {
    std::lock_guard<std::mutex> hold(m_lock);
    return countOf(*m_players);
}

int64_t Store::scoresSent() {
    std::lock_guard<std::mutex> hold(m_lock);
    return countOf(*m_scores);
}

}  // namespace server
