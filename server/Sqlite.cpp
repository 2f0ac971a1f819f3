// The SQLite engine behind the storage interface.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "server/Sql.h"

namespace server {
namespace {

// How long a statement waits for another process that writes the same file.
constexpr int kBusyTimeoutMs = 5000;
// Pages copied per step of a backup, so writers are held only briefly between steps.
constexpr int kBackupPagesPerStep = 1024;

// Makes the file empty and private when it does not exist yet; SQLite gives its journal and
// write-ahead files the same permissions. False with errno when the file cannot be made.
bool createPrivate(const std::string& path) {
    if (path.empty() || path == ":memory:") return true;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return ::close(fd) == 0;
    return errno == EEXIST;
}

class SqliteStatement : public SqlStatement {
public:
    explicit SqliteStatement(sqlite3_stmt* s) : m_s(s) {}
    ~SqliteStatement() override { sqlite3_finalize(m_s); }

    void bind(int i, int64_t value) override { sqlite3_bind_int64(m_s, i, value); }
    void bindText(int i, std::string_view text) override {
        sqlite3_bind_text64(m_s, i, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    void bindBlob(int i, std::string_view bytes) override {
        // An empty blob is still a value, not NULL.
        sqlite3_bind_blob64(m_s, i, bytes.empty() ? "" : bytes.data(), bytes.size(),
                            SQLITE_TRANSIENT);
    }
    Step step() override {
        switch (sqlite3_step(m_s)) {
            case SQLITE_ROW:
                return Step::Row;
            case SQLITE_DONE:
                return Step::Done;
            default:
                return Step::Error;
        }
    }
    int64_t columnInt(int i) override { return sqlite3_column_int64(m_s, i); }
    std::string columnText(int i) override {
        const unsigned char* t = sqlite3_column_text(m_s, i);
        return t != nullptr ? std::string(reinterpret_cast<const char*>(t),
                                          static_cast<size_t>(sqlite3_column_bytes(m_s, i)))
                            : std::string();
    }
    std::string columnBlob(int i) override {
        const void* b = sqlite3_column_blob(m_s, i);
        return b != nullptr ? std::string(static_cast<const char*>(b),
                                          static_cast<size_t>(sqlite3_column_bytes(m_s, i)))
                            : std::string();
    }
    void reset() override {
        sqlite3_reset(m_s);
        sqlite3_clear_bindings(m_s);
    }

private:
    sqlite3_stmt* m_s;
};

const SqlDialect kSqlite = {
    .beginWrite = "BEGIN IMMEDIATE",
    .beginRead = "BEGIN",
    .forUpdate = "",
    .foldedLoginIs = "login = ? COLLATE NOCASE",
    .oneWriterPerProcess = true,
};

class SqliteDatabase : public SqlDatabase {
public:
    explicit SqliteDatabase(sqlite3* db) : m_db(db) {}
    ~SqliteDatabase() override { sqlite3_close_v2(m_db); }

    const SqlDialect& dialect() const override { return kSqlite; }

    std::unique_ptr<SqlStatement> prepare(std::string_view sql) override {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(m_db, sql.data(), static_cast<int>(sql.size()),
                               SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            return nullptr;
        }
        return std::make_unique<SqliteStatement>(s);
    }
    bool exec(std::string_view sql) override {
        const std::string text(sql);
        return sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    std::string error() const override { return sqlite3_errmsg(m_db); }
    // Writers wait for one another on the file's lock, so they never clash half-way.
    bool clashed() const override { return false; }
    bool usable() const override { return true; }
    int64_t schemaVersion() override {
        sqlite3_stmt* s = nullptr;
        int64_t v = -1;
        if (sqlite3_prepare_v2(m_db, "PRAGMA user_version", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            v = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        return v;
    }
    bool setSchemaVersion(int64_t version) override {
        return exec("PRAGMA user_version = " + std::to_string(version));
    }
    // The write transaction holds the whole file already.
    bool lockSchema() override { return true; }
    // SQLite numbers a new row above the highest id there is.
    bool idsFollowCopiedRows(const char*) override { return true; }
    bool backupTo(const std::string& path) override {
        // The copy is made in a new private file beside the target and renamed over it once
        // whole: whatever was there (an older copy, another file, another mode) is replaced,
        // and a failed copy leaves it as it was.
        const std::string part = path + ".part";
        ::unlink(part.c_str());
        if (!createPrivate(part)) return false;
        if (!copyInto(part) || ::rename(part.c_str(), path.c_str()) != 0) {
            ::unlink(part.c_str());
            return false;
        }
        return true;
    }

private:
    // Copies the database into the file at path, a step at a time.
    bool copyInto(const std::string& path) {
        sqlite3* to = nullptr;
        if (sqlite3_open_v2(path.c_str(), &to, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(to);
            return false;
        }
        sqlite3_backup* b = sqlite3_backup_init(to, "main", m_db, "main");
        int rc = b != nullptr ? SQLITE_OK : sqlite3_errcode(to);
        while (b != nullptr && (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED)) {
            rc = sqlite3_backup_step(b, kBackupPagesPerStep);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(10);
        }
        if (b != nullptr) sqlite3_backup_finish(b);
        sqlite3_close_v2(to);
        return rc == SQLITE_DONE;
    }

    sqlite3* m_db;
};

}  // namespace

std::unique_ptr<SqlDatabase> openSqlite(const std::string& path, std::string& error) {
    if (!createPrivate(path)) {
        error = std::strerror(errno);
        return nullptr;
    }
    sqlite3* db = nullptr;
    // A connection serves one thread at a time: the store lends each to one request.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        error = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close_v2(db);
        return nullptr;
    }
    // SQLite opens a file it may not write for reading only, and every write would then fail.
    if (sqlite3_db_readonly(db, "main") == 1) {
        error = "the database file is not writable";
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    auto result = std::make_unique<SqliteDatabase>(db);
    if (!result->exec("PRAGMA journal_mode=WAL") || !result->exec("PRAGMA foreign_keys=ON")) {
        error = result->error();
        return nullptr;
    }
    return result;
}

}  // namespace server
