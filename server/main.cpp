// valmore-server: the ranking and save service the game talks to, with its web pages.
//   valmore-server [--listen HOST:PORT] [--db FILE|URI] [--log FILE] [options]
//   valmore-server --db FILE --backup COPY
//   valmore-server --db URI --migrate-from FILE
// Listens on 127.0.0.1:8080 and keeps its data in valmore-server.db unless told otherwise; port
// 0 takes any free port. The database is a SQLite file or a PostgreSQL URI
// (postgresql://user@host/database), which any number of server processes may share. Prints
// the address it listens on, logs each request and every failure to standard error (or the log
// file, opened again on SIGHUP for log rotation), and stops on SIGINT or SIGTERM. Refuses to start,
// with the reason and status 1, when the address is taken or the database cannot be read and
// written. With --backup it copies a SQLite database, even while a server uses it, and ends; with
// --migrate-from it copies a SQLite database's players, scores and games into an empty database,
// and ends.
#include <fcntl.h>
#include <signal.h>
#include <sodium.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "about/About.h"
#include "server/Front.h"
#include "server/Log.h"
#include "server/Service.h"
#include "server/Store.h"

namespace {

struct Options {
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string db = "valmore-server.db";
    std::string log;
    std::string backup;
    std::string migrateFrom;
    std::string secretFile;
    int connections = 0;  // 0: one for each worker and two more
    server::FrontLimits front;
    server::PasswordLimits passwords;
    int loginChecks = 30;
    int registrations = 2;
    int lockTries = 10, lockWindow = 60, lockTime = 60;
    int hashQueue = 0;  // 0: half the workers
};

bool parseListen(const std::string& text, Options& o) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    const std::string port = text.substr(colon + 1);
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int p = std::stoi(port);
    if (p > 65535) return false;
    o.host = text.substr(0, colon);
    // An IPv6 address is written in brackets before its port.
    if (o.host.size() > 2 && o.host.front() == '[' && o.host.back() == ']')
        o.host = o.host.substr(1, o.host.size() - 2);
    o.port = p;
    return true;
}

// A whole decimal number within the bounds.
bool parseNumber(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtol(text, &end, 10);
    return *text != '\0' && *end == '\0' && errno == 0 && out >= low && out <= high;
}

struct NumberOption {
    const char* name;
    long low, high;
    int Options::*field;
    int server::FrontLimits::*frontField;
};

bool parseOptions(int argc, char** argv, Options& o) {
    const NumberOption numbers[] = {
        {"--threads", 1, 1024, nullptr, &server::FrontLimits::threads},
        {"--per-address", 1, 100000, nullptr, &server::FrontLimits::perAddress},
        {"--backlog", 1, 65535, nullptr, &server::FrontLimits::backlog},
        {"--header-lines", 1, 10000, nullptr, &server::FrontLimits::headerLines},
        {"--io-timeout", 100, 600000, nullptr, &server::FrontLimits::ioTimeoutMs},
        {"--request-timeout", 100, 600000, nullptr, &server::FrontLimits::requestTimeoutMs},
        {"--keep-alive", 0, 600000, nullptr, &server::FrontLimits::keepAliveMs},
        {"--keep-alive-requests", 1, 100000, nullptr, &server::FrontLimits::keepAliveRequests},
        {"--login-checks", 0, 1000000, &Options::loginChecks, nullptr},
        {"--registrations", 0, 1000000, &Options::registrations, nullptr},
        {"--lock-tries", 1, 1000000, &Options::lockTries, nullptr},
        {"--lock-window", 1, 86400 * 30, &Options::lockWindow, nullptr},
        {"--lock-time", 1, 86400 * 30, &Options::lockTime, nullptr},
        {"--db-connections", 1, 1024, &Options::connections, nullptr},
        {"--hash-queue", 1, 1024, &Options::hashQueue, nullptr},
    };
    for (int i = 1; i < argc; i++) {
        if (i + 1 >= argc) return false;
        const std::string name = argv[i];
        const char* value = argv[++i];
        long n = 0;
        if (name == "--listen") {
            if (!parseListen(value, o)) return false;
        } else if (name == "--db") {
            o.db = value;
        } else if (name == "--log") {
            o.log = value;
        } else if (name == "--backup") {
            o.backup = value;
        } else if (name == "--migrate-from") {
            o.migrateFrom = value;
        } else if (name == "--secret") {
            o.secretFile = value;
        } else if (name == "--proxy") {
            o.front.proxy = o.passwords.proxy = value;
        } else if (name == "--header-bytes") {
            if (!parseNumber(value, 1024, 1 << 20, n)) return false;
            o.front.headerBytes = static_cast<size_t>(n);
        } else if (name == "--hash-slots") {
            if (!parseNumber(value, 1, 1024, n)) return false;
            o.passwords.hashSlots = static_cast<int>(n);
        } else {
            const NumberOption* match = nullptr;
            for (const NumberOption& opt : numbers) {
                if (name == opt.name) match = &opt;
            }
            if (match == nullptr || !parseNumber(value, match->low, match->high, n)) return false;
            if (match->field != nullptr) o.*(match->field) = static_cast<int>(n);
            if (match->frontField != nullptr) o.front.*(match->frontField) = static_cast<int>(n);
        }
    }
    o.passwords.checksPerMinute = o.loginChecks;
    o.passwords.registrationsPerMinute = o.registrations;
    o.passwords.lock = {o.lockTries, o.lockWindow, o.lockTime};
    // Password checks hold a worker each while they wait, so by default half the workers stay
    // free for everything else whatever the flood of passwords.
    o.passwords.hashQueue = o.hashQueue > 0 ? o.hashQueue : std::max(1, o.front.threads / 2);
    return true;
}

const char* const kUsage =
    "usage: valmore-server [--listen HOST:PORT] [--db FILE|URI] [--log FILE] [--proxy ADDRESS]\n"
    "         [--secret FILE] [--db-connections N]\n"
    "         [--threads N] [--per-address N] [--backlog N] [--header-bytes N]\n"
    "         [--header-lines N] [--io-timeout MS] [--request-timeout MS] [--keep-alive MS]\n"
    "         [--keep-alive-requests N] [--hash-slots N] [--hash-queue N]\n"
    "         [--login-checks PER-MINUTE]\n"
    "         [--registrations PER-MINUTE] [--lock-tries N] [--lock-window S] [--lock-time S]\n"
    "       valmore-server --db FILE --backup COPY\n"
    "       valmore-server --db URI --migrate-from FILE\n";

const char* const kHelp =
    "usage: valmore-server [OPTION VALUE]...           serve the ranking and saved games\n"
    "       valmore-server --db FILE --backup COPY     copy a SQLite database and end\n"
    "       valmore-server --db URI --migrate-from FILE  fill an empty database from SQLite\n"
    "  --listen HOST:PORT  where to listen (127.0.0.1:8080; port 0: any free port)\n"
    "  --db FILE|URI       SQLite file (valmore-server.db) or postgresql://user@host/db\n"
    "  --secret FILE       32 or more bytes shared by the processes of one service\n"
    "  --log FILE          the log (standard error); SIGHUP opens the file again\n"
    "  --proxy ADDRESS     the front whose X-Real-IP names the client\n"
    "  --threads N (32)    --db-connections N (threads + 2)    --backlog N (1024)\n"
    "  --per-address N (8) --header-bytes N (16384)    --header-lines N (100)\n"
    "  --io-timeout MS (5000)    --request-timeout MS (10000)\n"
    "  --keep-alive MS (2000)    --keep-alive-requests N (100)\n"
    "  --hash-slots N (cores)    --hash-queue N (half the threads)\n"
    "  --login-checks N (30 a minute)    --registrations N (2 a minute)\n"
    "  --lock-tries N (10)  --lock-window S (60)  --lock-time S (60)\n"
    "  --version, --help   print the version, or this text, and end\n"
    "SIGINT or SIGTERM stops the server. See valmore-server(8).\n";

// The secret shared by the processes of one service: a file that only its owner may read,
// of at least 32 bytes. False with the reason.
bool readSecret(const std::string& path, std::string& secret, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    char buf[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buf, sizeof buf)) > 0 && secret.size() < (1 << 16))
        secret.append(buf, static_cast<size_t>(n));
    ::close(fd);
    if ((st.st_mode & 077) != 0) {
        error = "others may read it (chmod 600 it)";
    } else if (n < 0 || secret.size() < 32) {
        error = "it holds fewer than 32 bytes";
    } else {
        return true;
    }
    secret.clear();
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (about::answered(argc, argv, "valmore-server", kHelp)) return 0;
    Options o;
    if (!parseOptions(argc, argv, o)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The log file, opened at the start and again on SIGHUP once it was rotated away.
    const auto openLog = [&o]() -> std::FILE* {
        const int fd = ::open(o.log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
        return fd >= 0 ? fdopen(fd, "a") : nullptr;
    };
    std::FILE* logFile = stderr;
    if (!o.log.empty()) {
        logFile = openLog();
        if (logFile == nullptr) {
            std::fprintf(stderr, "valmore-server: cannot write the log %s: %s\n", o.log.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }
    server::Log log(logFile);
    // A refusal to start goes to standard error, and to the log as well when it is a file.
    auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "valmore-server: %s\n", why.c_str());
        if (logFile != stderr) log.line("valmore-server: " + why);
        return 1;
    };
    if (sodium_init() < 0) return fail("the password library (libsodium) cannot start");
    // Every connection, however slow, takes a file descriptor: the server may open as many as
    // the system lets it.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    std::string error;
    if (!o.secretFile.empty() && !readSecret(o.secretFile, o.passwords.secret, error))
        return fail("cannot use the secret " + o.secretFile + ": " + error);
    // Where the URI holds a password, the messages name the database without it.
    const std::string shownDb = server::isPostgresUri(o.db) ? "the PostgreSQL database" : o.db;
    // A connection for each worker and two more for the checks around them, unless the
    // operator shares the database's connections out otherwise.
    const int connections = o.connections > 0 ? o.connections : o.front.threads + 2;
    std::unique_ptr<server::Store> store = server::Store::open(o.db, error, connections);
    if (!store) return fail("cannot open " + shownDb + ": " + error);
    store->setErrorLog([&log](const std::string& t) { log.line(t); });
    if (!o.migrateFrom.empty()) {
        if (access(o.migrateFrom.c_str(), R_OK) != 0)
            return fail("cannot read " + o.migrateFrom + ": " + std::strerror(errno));
        if (!store->copyFrom(o.migrateFrom, error))
            return fail("cannot copy " + o.migrateFrom + ": " + error);
        std::printf("valmore-server: %s copied: %lld players ranked, %lld scores sent\n",
                    o.migrateFrom.c_str(), static_cast<long long>(store->rankedPlayers()),
                    static_cast<long long>(store->scoresSent()));
        return 0;
    }
    if (!store->healthy(static_cast<int64_t>(std::time(nullptr))))
        return fail("cannot write " + shownDb);
    if (!o.backup.empty()) {
        if (!store->backup(o.backup, error))
            return fail("cannot back up to " + o.backup + ": " + error);
        std::printf("valmore-server: %s copied to %s\n", o.db.c_str(), o.backup.c_str());
        return 0;
    }

    // The stop signals are taken by one waiting thread, never by the request threads.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A hang-up never ends the server: log rotation sends it to have the log opened anew.
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    server::Front http(o.front);
    server::Service service(*store, server::HashCost::interactive(), o.passwords);
    service.setLogs(&log, &log);
    http.setRefusalLog([&log](const std::string& t) { log.line(t); });
    if (!service.install(http)) return fail("the password library (libsodium) cannot hash");
    const int port = http.bindExclusive(o.host, o.port, error);
    if (port < 0)
        return fail("cannot listen on " + o.host + ":" + std::to_string(o.port) + ": " + error);
    const std::string shown = o.host.find(':') != std::string::npos ? "[" + o.host + "]" : o.host;
    std::printf("valmore-server listening on http://%s:%d/personal/\n", shown.c_str(), port);
    std::fflush(stdout);
    log.line("listening on " + shown + ":" + std::to_string(port) + " with " + shownDb);

    // A stop that comes before the server listens still ends it: the request is kept and the
    // stop repeated until the listening loop has seen it.
    std::atomic<bool> stopAsked{false};
    std::atomic<bool> listenEnded{false};
    std::thread stopper([&] {
        int sig = 0;
        while (sigwait(&stopSignals, &sig) == 0 && sig == SIGHUP) {
            if (o.log.empty()) continue;
            // A log that cannot be opened again keeps going to the old file.
            std::FILE* reopened = openLog();
            if (reopened == nullptr) {
                log.line("cannot open the log " + o.log + " again: " + std::strerror(errno));
                continue;
            }
            std::fclose(log.swap(reopened));
            log.line("log opened again");
        }
        stopAsked = true;
        while (!listenEnded) {
            http.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const bool ok = stopAsked || (http.listen_after_bind() && !http.listenFailed());
    listenEnded = true;
    // A listener that ended by itself still lets the waiting thread go.
    if (!stopAsked) kill(getpid(), SIGTERM);
    stopper.join();
    log.line(ok ? "stopped" : "the listening socket failed");
    return ok ? 0 : 1;
}
