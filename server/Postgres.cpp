// The PostgreSQL engine behind the storage interface, through libpq. Statements are prepared
// on the server once per connection; numbers go as text, texts and bytes as they are, and
// rows come back as text.
#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "server/Sql.h"

namespace server {
namespace {

// Seconds to wait for the database server to answer a new connection.
const char* const kConnectTimeout = "5";
// A statement that runs longer than this is given up, so a stuck database frees the worker.
// Prepared statements are planned once for any parameters: the ranking page's statement takes
// the database longer to plan than to run, and every statement here seeks by keys alike.
const char* const kSessionOptions =
    "-c statement_timeout=15000 -c plan_cache_mode=force_generic_plan";

// libpq's messages span lines; the log keeps one line for each.
std::string oneLine(std::string text) {
    std::string out;
    for (char c : text) {
        if (c == '\n' || c == '\t') {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

const SqlDialect kPostgres = {
    .beginWrite = "BEGIN",
    .beginRead = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY",
    .forUpdate = " FOR NO KEY UPDATE",
    .foldedLoginIs = "lower(login) = lower(?)",
    .oneWriterPerProcess = false,
};

// The statement with "?" and "?N" written as PostgreSQL's "$N", and how many parameters it
// takes. Quoted texts and names are copied unchanged.
std::string numbered(std::string_view sql, int& count) {
    std::string out;
    int next = 0;
    count = 0;
    char quote = 0;
    for (size_t i = 0; i < sql.size(); i++) {
        const char c = sql[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
            out += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            out += c;
            continue;
        }
        if (c != '?') {
            out += c;
            continue;
        }
        int n = 0;
        size_t j = i + 1;
        while (j < sql.size() && sql[j] >= '0' && sql[j] <= '9') {
            n = n * 10 + (sql[j] - '0');
            j++;
        }
        if (j == i + 1) n = ++next;
        i = j - 1;
        count = std::max(count, n);
        out += '$' + std::to_string(n);
    }
    return out;
}

class PostgresDatabase;

class PostgresStatement : public SqlStatement {
public:
    PostgresStatement(PostgresDatabase& db, std::string name, int params);
    ~PostgresStatement() override { reset(); }

    void bind(int i, int64_t value) override { set(i, std::to_string(value), false); }
    void bindText(int i, std::string_view text) override { set(i, std::string(text), true); }
    void bindBlob(int i, std::string_view bytes) override { set(i, std::string(bytes), true); }
    Step step() override;
    int64_t columnInt(int i) override {
        return std::strtoll(PQgetvalue(m_result, m_row, i), nullptr, 10);
    }
    std::string columnText(int i) override {
        return std::string(PQgetvalue(m_result, m_row, i),
                           static_cast<size_t>(PQgetlength(m_result, m_row, i)));
    }
    std::string columnBlob(int i) override {
        size_t n = 0;
        unsigned char* bytes = PQunescapeBytea(
            reinterpret_cast<const unsigned char*>(PQgetvalue(m_result, m_row, i)), &n);
        if (bytes == nullptr) return std::string();
        std::string out(reinterpret_cast<const char*>(bytes), n);
        PQfreemem(bytes);
        return out;
    }
    void reset() override {
        if (m_result != nullptr) PQclear(m_result);
        m_result = nullptr;
        m_row = -1;
        for (std::string& v : m_values)
            v.clear();
        std::fill(m_null.begin(), m_null.end(), true);
    }

private:
    void set(int i, std::string value, bool raw) {
        if (i < 1 || i > static_cast<int>(m_values.size())) return;
        m_values[i - 1] = std::move(value);
        m_raw[i - 1] = raw ? 1 : 0;
        m_null[i - 1] = false;
    }

    PostgresDatabase& m_db;
    std::string m_name;
    std::vector<std::string> m_values;
    std::vector<int> m_raw;  // 1: the bytes as they are (binary format), 0: text
    std::vector<bool> m_null;
    PGresult* m_result = nullptr;
    int m_row = -1;
};

class PostgresDatabase : public SqlDatabase {
public:
    explicit PostgresDatabase(PGconn* c) : m_c(c) {}
    ~PostgresDatabase() override { PQfinish(m_c); }

    const SqlDialect& dialect() const override { return kPostgres; }
    std::unique_ptr<SqlStatement> prepare(std::string_view sql) override {
        int params = 0;
        const std::string text = numbered(sql, params);
        const std::string name = "s" + std::to_string(++m_statements);
        PGresult* r = PQprepare(m_c, name.c_str(), text.c_str(), params, nullptr);
        const bool ok = finished(r, PGRES_COMMAND_OK);
        if (!ok) return nullptr;
        return std::make_unique<PostgresStatement>(*this, name, params);
    }
    bool exec(std::string_view sql) override {
        const std::string text(sql);
        PGresult* r = PQexec(m_c, text.c_str());
        const ExecStatusType status = r != nullptr ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        // A transaction that failed part-way answers its COMMIT with a rollback.
        if (status == PGRES_COMMAND_OK && text == "COMMIT" &&
            std::strcmp(PQcmdStatus(r), "COMMIT") != 0) {
            PQclear(r);
            m_error = "the transaction was rolled back";
            return false;
        }
        return finished(r, status == PGRES_TUPLES_OK ? PGRES_TUPLES_OK : PGRES_COMMAND_OK);
    }
    std::string error() const override { return m_error; }
    bool clashed() const override {
        // Could not serialize access, or a deadlock that the server broke.
        return m_state == "40001" || m_state == "40P01";
    }
    bool usable() const override { return PQstatus(m_c) == CONNECTION_OK; }
    int64_t schemaVersion() override {
        if (!exec("CREATE TABLE IF NOT EXISTS valmore_schema (version INTEGER NOT NULL)"))
            return -1;
        PGresult* r = PQexec(m_c, "SELECT COALESCE(MAX(version), 0) FROM valmore_schema");
        if (!finished(r, PGRES_TUPLES_OK, false)) return -1;
        const int64_t v = std::strtoll(PQgetvalue(r, 0, 0), nullptr, 10);
        PQclear(r);
        return v;
    }
    bool setSchemaVersion(int64_t version) override {
        return exec("DELETE FROM valmore_schema; INSERT INTO valmore_schema VALUES (" +
                    std::to_string(version) + ")");
    }
    // Held until the transaction ends; the number only has to be the same in every server.
    bool lockSchema() override { return exec("SELECT pg_advisory_xact_lock(7305180)"); }
    bool idsFollowCopiedRows(const char* table) override {
        const std::string t(table);
        return exec("SELECT setval(pg_get_serial_sequence('" + t + "', 'id'), " +
                    "COALESCE((SELECT MAX(id) FROM " + t + "), 0) + 1, false)");
    }
    bool backupTo(const std::string&, std::string& error) override {
        error = "a PostgreSQL database is copied with its own tools (pg_dump)";
        return false;
    }

    // Takes the result of a call: true when it has the status expected. A failure keeps its
    // message and state; the result is cleared unless it is kept for reading.
    bool finished(PGresult* r, ExecStatusType expected, bool clear = true) {
        const bool ok = r != nullptr && PQresultStatus(r) == expected;
        if (ok) {
            m_state.clear();
        } else {
            const char* state = r != nullptr ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
            m_state = state != nullptr ? state : "";
            m_error = r != nullptr ? PQresultErrorMessage(r) : PQerrorMessage(m_c);
            if (m_error.empty()) m_error = PQerrorMessage(m_c);
            m_error = oneLine(m_error);
        }
        if (r != nullptr && (clear || !ok)) PQclear(r);
        return ok;
    }
    PGconn* connection() { return m_c; }

private:
    PGconn* m_c;
    int m_statements = 0;
    std::string m_error;
    std::string m_state;
};

PostgresStatement::PostgresStatement(PostgresDatabase& db, std::string name, int params)
    : m_db(db),
      m_name(std::move(name)),
      m_values(static_cast<size_t>(params)),
      m_raw(static_cast<size_t>(params), 0),
      m_null(static_cast<size_t>(params), true) {}

SqlStatement::Step PostgresStatement::step() {
    if (m_result != nullptr) {
        // The rows came whole with the first step.
        return ++m_row < PQntuples(m_result) ? Step::Row : Step::Done;
    }
    const size_t n = m_values.size();
    std::vector<const char*> values(n);
    std::vector<int> lengths(n);
    for (size_t i = 0; i < n; i++) {
        values[i] = m_null[i] ? nullptr : m_values[i].c_str();
        lengths[i] = static_cast<int>(m_values[i].size());
    }
    PGresult* r = PQexecPrepared(m_db.connection(), m_name.c_str(), static_cast<int>(n),
                                 values.data(), lengths.data(), m_raw.data(), 0);
    const ExecStatusType status = r != nullptr ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK) {
        m_db.finished(r, PGRES_COMMAND_OK);
        return Step::Done;
    }
    if (!m_db.finished(r, PGRES_TUPLES_OK, false)) return Step::Error;
    m_result = r;
    m_row = 0;
    return PQntuples(r) > 0 ? Step::Row : Step::Done;
}

// libpq writes the server's notices (such as a table that already exists) to standard error;
// the server has nothing to tell the operator there.
void quiet(void*, const char*) {}

}  // namespace

std::unique_ptr<SqlDatabase> openPostgres(const std::string& uri, std::string& error) {
    // The URI comes last, so what it says wins over these defaults.
    const char* keys[] = {"connect_timeout", "application_name", "client_encoding",
                          "options",         "dbname",           nullptr};
    const char* values[] = {kConnectTimeout, "valmore-server", "UTF8",
                            kSessionOptions, uri.c_str(),      nullptr};
    PGconn* c = PQconnectdbParams(keys, values, 1);
    if (c == nullptr) {
        error = "out of memory";
        return nullptr;
    }
    if (PQstatus(c) != CONNECTION_OK) {
        error = oneLine(PQerrorMessage(c));
        PQfinish(c);
        return nullptr;
    }
    PQsetNoticeProcessor(c, quiet, nullptr);
    return std::make_unique<PostgresDatabase>(c);
}

bool isPostgresUri(std::string_view where) {
    return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

std::unique_ptr<SqlDatabase> openDatabase(const std::string& where, std::string& error) {
    return isPostgresUri(where) ? openPostgres(where, error) : openSqlite(where, error);
}

}  // namespace server
