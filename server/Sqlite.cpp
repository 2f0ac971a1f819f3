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
// A backup copies this many pages (1 MiB) a step, pausing this long between steps, and has the
// copy written to the disk every few steps: the disk then never holds back the scores' commits
// behind hundreds of megabytes of copy at once.
constexpr int kBackupPagesPerStep = 256;
constexpr int kBackupPauseMs = 5;
constexpr int kBackupStepsPerSync = 4;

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
    bool backupTo(const std::string& path, std::string& error) override {
        // The copy is made in a new private file beside the target and renamed over it once
        // whole: whatever was there (an older copy, another file, another mode) is replaced,
        // and a failed copy leaves it as it was.
        const std::string part = path + ".part";
        ::unlink(part.c_str());
        if (!createPrivate(part)) {
            error = part + ": " + std::strerror(errno);
            return false;
        }
        if (!copyInto(part, error)) {
            ::unlink(part.c_str());
            return false;
        }
        if (::rename(part.c_str(), path.c_str()) != 0) {
            error = path + ": " + std::strerror(errno);
            ::unlink(part.c_str());
            return false;
        }
        // The new name on the disk too, so a crash just after leaves the copy in place.
        const size_t slash = path.rfind('/');
        syncFile(slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash));
        return true;
    }

private:
    // Copies the database into the file at path, a step at a time, from one snapshot held
    // throughout: writers of other connections go on meanwhile (the file is in WAL mode), and
    // since this connection never sees their writes the copy is never started over, as a copy
    // in steps otherwise is after every write, never ending under a steady stream of scores.
    bool copyInto(const std::string& path, std::string& error) {
        sqlite3* to = nullptr;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 ||
            sqlite3_open_v2(path.c_str(), &to, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            // A copy that fails half-way is thrown away: it needs no journal of its own.
            sqlite3_exec(to, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr,
                         nullptr) != SQLITE_OK) {
            error = to != nullptr ? sqlite3_errmsg(to) : std::strerror(errno);
            sqlite3_close_v2(to);
            if (fd >= 0) ::close(fd);
            return false;
        }
        int rc = sqlite3_exec(m_db, "BEGIN; SELECT COUNT(*) FROM sqlite_schema", nullptr, nullptr,
                              nullptr);
        sqlite3_backup* b =
            rc == SQLITE_OK ? sqlite3_backup_init(to, "main", m_db, "main") : nullptr;
        if (rc == SQLITE_OK && b == nullptr) rc = sqlite3_errcode(to);
        for (int step = 1;
             b != nullptr && (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
             step++) {
            rc = sqlite3_backup_step(b, kBackupPagesPerStep);
            if (rc == SQLITE_DONE) break;
            if (step % kBackupStepsPerSync == 0) ::fdatasync(fd);
            sqlite3_sleep(kBackupPauseMs);
        }
        if (b != nullptr) sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE) error = sqlite3_errstr(rc);
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close_v2(to);
        const bool synced = ::fsync(fd) == 0;
        ::close(fd);
        if (rc == SQLITE_DONE && !synced) error = path + ": " + std::strerror(errno);
        return rc == SQLITE_DONE && synced;
    }

    // Writes what the system holds of a file or folder to the disk.
    static bool syncFile(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool ok = ::fsync(fd) == 0;
        return ::close(fd) == 0 && ok;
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
    // A ranking page's statement keeps each step of its way down the counts in a small table
    // of its own: in memory, never in a temporary file written and read again.
    if (!result->exec("PRAGMA journal_mode=WAL") || !result->exec("PRAGMA foreign_keys=ON") ||
        !result->exec("PRAGMA temp_store=MEMORY")) {
        error = result->error();
        return nullptr;
    }
    return result;
}

}  // namespace server
