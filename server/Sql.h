#pragma once
// The storage engine as the ranking server sees it: a database that prepares statements, and
// statements with bound parameters that step through their rows. Only this interface and one
// file per engine know which SQL engine keeps the data; what differs between the engines'
// dialects is named here, in SqlDialect.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class SqlStatement {
public:
    enum class Step { Row, Done, Error };

    virtual ~SqlStatement() = default;
    // Parameters are numbered from 1: "?" takes the next number, "?N" the number N. Each
    // engine writes them as its own placeholders.
    virtual void bind(int i, int64_t value) = 0;
    virtual void bindText(int i, std::string_view text) = 0;
    virtual void bindBlob(int i, std::string_view bytes) = 0;
    // Runs the statement, or moves to its next row.
    virtual Step step() = 0;
    // Columns of the current row, numbered from 0.
    virtual int64_t columnInt(int i) = 0;
    virtual std::string columnText(int i) = 0;
    virtual std::string columnBlob(int i) = 0;
    // Makes the statement ready to run again with new parameters.
    virtual void reset() = 0;
};

// What the two engines say differently. The statements they share are written once, with
// the parts below put in.
struct SqlDialect {
    // Starts a transaction that writes: SQLite takes the file's write lock at once, so no two
    // writers ever meet half-way; PostgreSQL reads committed rows and locks the rows it
    // changes or reads with forUpdate.
    const char* beginWrite;
    // Starts a transaction that only reads and sees one snapshot throughout.
    const char* beginRead;
    // Ends a SELECT that reads the rows its transaction is about to change, locking them
    // against other writers until the commit (nothing in SQLite, whose writers take turns).
    // The lock leaves rows that refer to them free to be written meanwhile.
    const char* forUpdate;
    // Compares the login column with a parameter without regard to letter case.
    const char* foldedLoginIs;
    // Whether the writers of one process should take turns before the engine sees them.
    bool oneWriterPerProcess;
};

class SqlDatabase {
public:
    virtual ~SqlDatabase() = default;
    virtual const SqlDialect& dialect() const = 0;
    // Null when the text is not a statement the engine accepts; error() says why.
    virtual std::unique_ptr<SqlStatement> prepare(std::string_view sql) = 0;
    // Runs statements that take no parameters and give no rows (the schema, transactions).
    virtual bool exec(std::string_view sql) = 0;
    virtual std::string error() const = 0;
    // Whether the last failure was a clash with another transaction (a deadlock, or rows
    // that changed under a snapshot): the same work run again may well go through.
    virtual bool clashed() const = 0;
    // Whether the connection can still reach the database; a broken one is made anew.
    virtual bool usable() const = 0;
    // The version of the tables the database holds, kept in the database itself: 0 for an
    // empty one, -1 when it cannot be read.
    virtual int64_t schemaVersion() = 0;
    virtual bool setSchemaVersion(int64_t version) = 0;
    // Makes the next schema change wait for any other process changing it (inside a write
    // transaction).
    virtual bool lockSchema() = 0;
    // After rows were copied in with their own ids: new rows get ids above them.
    virtual bool idsFollowCopiedRows(const char* table) = 0;
    // A consistent copy of the whole database in a new file that only its owner can read,
    // taken while other connections go on reading and writing; false with the reason.
    virtual bool backupTo(const std::string& path, std::string& error) = 0;
};

// The SQLite engine: one database file, made on first use and readable by its owner only,
// written ahead in WAL mode and waiting for other writers rather than failing at once. A file
// that cannot be written is refused. Null with the reason on failure.
std::unique_ptr<SqlDatabase> openSqlite(const std::string& path, std::string& error);

// The PostgreSQL engine, at a connection URI (postgresql://user@host:port/database?…). Null
// with the reason when the server cannot be reached or refuses the login.
std::unique_ptr<SqlDatabase> openPostgres(const std::string& uri, std::string& error);

// Whether the text names a PostgreSQL database rather than a SQLite file.
bool isPostgresUri(std::string_view where);

// The engine that the text names: a PostgreSQL URI or a SQLite file.
std::unique_ptr<SqlDatabase> openDatabase(const std::string& where, std::string& error);

}  // namespace server
