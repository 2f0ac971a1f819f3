// valmore-server: the ranking and save service the game talks to, with its web pages.
//   valmore-server [--listen HOST:PORT] [--db FILE]
// Listens on 127.0.0.1:8080 and keeps its data in valmore-server.db unless told otherwise; port
// 0 takes any free port. Prints the address it listens on, and stops on SIGINT or SIGTERM.
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "server/Service.h"
#include "server/Sql.h"
#include "server/Store.h"

namespace {

struct Options {
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string db = "valmore-server.db";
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

bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; i++) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--listen") == 0 && hasValue) {
            if (!parseListen(argv[++i], o)) return false;
        } else if (std::strcmp(argv[i], "--db") == 0 && hasValue) {
            o.db = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, o)) {
        std::fprintf(stderr, "usage: valmore-server [--listen HOST:PORT] [--db FILE]\n");
        return 2;
    }
    std::string error;
    std::unique_ptr<server::SqlDatabase> db = server::openSqlite(o.db, error);
    std::unique_ptr<server::Store> store = db ? server::Store::open(std::move(db), error) : nullptr;
    if (!store) {
        std::fprintf(stderr, "valmore-server: cannot open %s: %s\n", o.db.c_str(), error.c_str());
        return 1;
    }

    // The stop signals are taken by one waiting thread, never by the request threads.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    httplib::Server http;
    server::Service service(*store, server::HashCost::interactive());
    service.install(http);
    const int port = o.port == 0 ? http.bind_to_any_port(o.host)
                                 : (http.bind_to_port(o.host, o.port) ? o.port : -1);
    if (port < 0) {
        std::fprintf(stderr, "valmore-server: cannot listen on %s:%d\n", o.host.c_str(), o.port);
        return 1;
    }
    const std::string shown = o.host.find(':') != std::string::npos ? "[" + o.host + "]" : o.host;
    std::printf("valmore-server listening on http://%s:%d/personal/\n", shown.c_str(), port);
    std::fflush(stdout);

    std::thread stopper([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        http.stop();
    });
    const bool ok = http.listen_after_bind();
    // A listener that ended by itself still lets the waiting thread go.
    if (!ok) kill(getpid(), SIGTERM);
    stopper.join();
    return ok ? 0 : 1;
}
