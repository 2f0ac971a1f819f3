#pragma once
// The storage engine as the ranking server sees it: a database that prepares statements, and
// statements with bound parameters that step through their rows. Only this interface and one
// file per engine know which SQL engine keeps the data.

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
    // Parameters are numbered from 1, in the order of their "?" in the text.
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

class SqlDatabase {
public:
    virtual ~SqlDatabase() = default;
    // Null when the text is not a statement the engine accepts; error() says why.
    virtual std::unique_ptr<SqlStatement> prepare(std::string_view sql) = 0;
    // Runs statements that take no parameters and give no rows (the schema, transactions).
    virtual bool exec(std::string_view sql) = 0;
    virtual std::string error() const = 0;
    // A consistent copy of the whole database in a new file that only its owner can read,
    // taken while other connections go on reading and writing.
    virtual bool backupTo(const std::string& path) = 0;
};

// The SQLite engine: one database file, made on first use and readable by its owner only,
// written ahead in WAL mode and waiting for other writers rather than failing at once. A file
// that cannot be written is refused. Null with the reason on failure.
std::unique_ptr<SqlDatabase> openSqlite(const std::string& path, std::string& error);

}  // namespace server
