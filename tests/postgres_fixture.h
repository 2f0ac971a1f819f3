#pragma once
// A throwaway PostgreSQL server for the tests that run the ranking server on it: Debian's
// initdb and pg_ctl make a cluster in a temporary directory, reached only through a unix
// socket there, started once per test process on first use. A watcher process stops it and
// removes the directory when the test process ends, however it ends. PostgreSQL refuses to run
// as root, so as root the cluster belongs to the "postgres" user that the package made. Each
// test gets a database of its own. Where no cluster can start, the tests say why and are
// skipped.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class ThrowawayPostgres {
public:
    std::string failure;  // why no cluster runs; empty when it does

    static ThrowawayPostgres& shared() {
        static ThrowawayPostgres instance;
        return instance;
    }
    bool running() const { return failure.empty(); }
    // A URI for a new, empty database of the cluster.
    std::string newDatabase() {
        static std::atomic<int> made{0};
        const std::string name =
            "valmore_test_" + std::to_string(getpid()) + "_" + std::to_string(made++);
        if (!sql("postgres", "CREATE DATABASE " + name)) return "";
        return uri(name);
    }
    std::string uri(const std::string& database, const std::string& role = "valmore") const {
        return "postgresql://" + role + "@/" + database + "?host=" + m_dir.string() +
               "&port=" + std::to_string(kPort);
    }
    // Runs statements in a database as the cluster's owner; false with the reason in failure.
    bool sql(const std::string& database, const std::string& text) {
        PGconn* c = PQconnectdb(uri(database).c_str());
        PGresult* r = PQstatus(c) == CONNECTION_OK ? PQexec(c, text.c_str()) : nullptr;
        const bool ok = r != nullptr && (PQresultStatus(r) == PGRES_COMMAND_OK ||
                                         PQresultStatus(r) == PGRES_TUPLES_OK);
        if (!ok) lastError = PQerrorMessage(c);
        if (r != nullptr) PQclear(r);
        PQfinish(c);
        return ok;
    }
    // Stops the server at once, as a crash or a lost network would, and starts it again.
    bool stop() { return pgCtl({"-m", "immediate", "stop"}) == 0; }
    bool start() {
        // Commits reach the kernel before they are acknowledged, so a server stopped at once
        // keeps them; only the disk is not waited for, which a test never needs.
        const std::string options = "-k " + m_dir.string() + " -p " + std::to_string(kPort) +
                                    " -c listen_addresses= -c fsync=off"
                                    " -c full_page_writes=off -c max_connections=300";
        return pgCtl({"-w", "-t", "30", "-l", (m_dir / "server.log").string(), "-o", options,
                      "start"}) == 0;
    }
    std::string lastError;

    ~ThrowawayPostgres() {
        if (m_watcher > 0) {
            close(m_lifeline);
            int status = 0;
            waitpid(m_watcher, &status, 0);
        } else if (!m_dir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(m_dir, ec);
        }
    }

private:
    static constexpr int kPort = 5432;  // names the socket in the private directory

    ThrowawayPostgres() {
        m_bin = findBin();
        if (m_bin.empty()) {
            failure = "PostgreSQL is not installed (scripts/install-deps installs postgresql)";
            return;
        }
        if (geteuid() == 0) {
            const passwd* pw = getpwnam("postgres");
            if (pw == nullptr) {
                failure = "PostgreSQL does not run as root, and there is no postgres user";
                return;
            }
            m_uid = pw->pw_uid;
            m_gid = pw->pw_gid;
        }
        std::string tmpl = (std::filesystem::temp_directory_path() / "valmore-pg-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) {
            failure = "no temporary directory";
            return;
        }
        m_dir = tmpl;
        if (geteuid() == 0 && chown(m_dir.c_str(), m_uid, m_gid) != 0) {
            failure = "cannot give the directory to the postgres user";
            return;
        }
        if (run({(m_bin / "initdb").string(), "-D", (m_dir / "data").string(), "-A", "trust", "-U",
                 "valmore", "-E", "UTF8", "--locale=C", "--no-sync"}) != 0) {
            failure = "initdb failed: " + log();
            return;
        }
        if (!start()) {
            failure = "the PostgreSQL server did not start: " + log();
            return;
        }
        watch();
    }

    // Starts the watcher: it waits for the end of this process (its pipe closes), then stops
    // the server at once (SIGQUIT to the postmaster) and removes the directory.
    void watch() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        const std::string dir = m_dir.string();
        const std::string script =
            "read _; pid=$(head -n 1 '" + dir + "/data/postmaster.pid' 2>/dev/null); " +
            "if [ -n \"$pid\" ]; then kill -QUIT \"$pid\"; " +
            "while kill -0 \"$pid\" 2>/dev/null; do sleep 0.05; done; fi; rm -rf '" + dir + "'";
        m_watcher = fork();
        if (m_watcher == 0) {
            // Only exec is safe in a child of a process with threads.
            dup2(fds[0], 0);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[0]);
        m_lifeline = fds[1];
    }

    // The newest installed version's programs.
    static std::filesystem::path findBin() {
        std::vector<std::filesystem::path> found;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
            if (std::filesystem::exists(e.path() / "bin" / "initdb")) found.push_back(e.path());
        }
        if (found.empty()) return {};
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
            return std::atoi(a.filename().c_str()) < std::atoi(b.filename().c_str());
        });
        return found.back() / "bin";
    }
    int pgCtl(std::vector<std::string> args) {
        args.insert(args.begin(), {(m_bin / "pg_ctl").string(), "-D", (m_dir / "data").string()});
        return run(args);
    }
    // Runs a program as the cluster's owner, its output to the directory's log; its status.
    int run(std::vector<std::string> args) {
        const std::string out = (m_dir / "tools.log").string();
        const pid_t pid = fork();
        if (pid == 0) {
            if (geteuid() == 0 && (setgid(m_gid) != 0 || setuid(m_uid) != 0)) _exit(126);
            FILE* f = std::fopen(out.c_str(), "a");
            if (f != nullptr) {
                dup2(fileno(f), 1);
                dup2(fileno(f), 2);
            }
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string log() const {
        std::stringstream all;
        for (const char* name : {"tools.log", "server.log"}) {
            std::ifstream in(m_dir / name);
            all << in.rdbuf();
        }
        return all.str().substr(0, 2000);
    }

    std::filesystem::path m_bin, m_dir;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    pid_t m_watcher = -1;
    int m_lifeline = -1;  // its end closes when this process ends
};

// The engines the ranking server keeps its data in, for tests that run on each.
enum class Engine { Sqlite, Postgres };

inline std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}
// How the test's name shows the engine in listings.
inline void PrintTo(Engine engine, std::ostream* out) {
    *out << (engine == Engine::Sqlite ? "SQLite" : "PostgreSQL");
}

// Where a test's database lives: a file in the directory, or a new PostgreSQL database; empty
// (with the reason) when PostgreSQL cannot run here.
inline std::string databaseFor(Engine engine, const std::filesystem::path& dir, std::string& why) {
    if (engine == Engine::Sqlite) return (dir / "service.db").string();
    ThrowawayPostgres& pg = ThrowawayPostgres::shared();
    if (!pg.running()) {
        why = pg.failure;
        return "";
    }
    std::string uri = pg.newDatabase();
    if (uri.empty()) why = "cannot make a database: " + pg.lastError;
    return uri;
}

// Skips the test, saying why, where its engine cannot run.
#define SKIP_WITHOUT_ENGINE(engine)                                                 \
    do {                                                                            \
        if ((engine) == Engine::Postgres && !ThrowawayPostgres::shared().running()) \
            GTEST_SKIP() << "PostgreSQL: " << ThrowawayPostgres::shared().failure;  \
    } while (0)
