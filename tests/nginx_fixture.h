#pragma once
// Debian's nginx in the foreground with the deployed locations, in front of one or more
// server processes on 127.0.0.1; skipped by the tests that use it where nginx is not installed
// or cannot start.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server_program.h"

inline const char* const kNginx = "/usr/sbin/nginx";

// A port of 127.0.0.1 that was free a moment ago.
inline int freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    close(fd);
    return ntohs(a.sin_port);
}

// nginx in the foreground with the deployed locations, connections and descriptors, in front
// of the servers' ports. The
// per-address budgets are the deployed ones unless the test gives zones of its own; the
// upstream is the deployed one, with the test's ports in place of its processes, when asked.
struct Nginx {
    std::filesystem::path dir;
    pid_t pid = -1;
    int port = 0;
    std::string failure;

    Nginx(const std::filesystem::path& inDir, std::vector<int> serverPorts, std::string zones = {},
          bool deployedUpstream = false)
        : dir(inDir / "nginx") {
        std::filesystem::create_directories(dir);
        port = freePort();
        const std::string d = dir.string();
        const std::string deploy = std::string(VALMORE_SOURCE_DIR) + "/deploy/nginx/";
        // The deployed zones, with the pages' cache in a folder of the test's own; zones given
        // by a test take that cache from the deployed file.
        const bool ownZones = !zones.empty();
        const std::string deployedZones =
            withCacheIn(deploy + "valmore-zones.conf", d + "/cache", !ownZones);
        if (!ownZones) {
            zones = d + "/zones.conf";
            std::ofstream(zones) << deployedZones;
        }
        std::string upstream = "upstream valmore {\n";
        for (int p : serverPorts)
            upstream += "server 127.0.0.1:" + std::to_string(p) + ";\n";
        upstream += "}\n";
        if (deployedUpstream) upstream = withPorts(deploy + "valmore-upstream.conf", serverPorts);
        std::ofstream conf(dir / "nginx.conf");
        conf << "daemon off;\nworker_processes 1;\n"
             << (geteuid() == 0 ? "user root;\n" : "") << "pid " << d << "/nginx.pid;\n"
             << "error_log " << d << "/error.log warn;\n"
             << "include " << deploy << "valmore-main.conf;\n"
             << "events { include " << deploy << "valmore-events.conf; }\nhttp {\n"
             << "access_log " << d << "/access.log;\n"
             << "client_body_temp_path " << d << "/body;\nproxy_temp_path " << d << "/proxy;\n"
             << "fastcgi_temp_path " << d << "/fastcgi;\nuwsgi_temp_path " << d << "/uwsgi;\n"
             << "scgi_temp_path " << d << "/scgi;\n"
             << "include " << zones << ";\n"
             << (ownZones ? deployedZones : "") << upstream << "server {\nlisten 127.0.0.1:" << port
             << ";\nserver_name localhost;\n"
             << "include " << deploy << "valmore-locations.conf;\n}\n}\n";
        conf.close();
        if (access(kNginx, X_OK) != 0) {
            failure = "nginx is not installed (scripts/install-deps installs nginx-light)";
            return;
        }
        pid = fork();
        if (pid == 0) {
            const std::string errors = d + "/stderr.txt";
            FILE* e = std::fopen(errors.c_str(), "w");
            if (e != nullptr) {
                dup2(fileno(e), 1);
                dup2(fileno(e), 2);
            }
            execl(kNginx, kNginx, "-p", (d + "/").c_str(), "-c", (d + "/nginx.conf").c_str(), "-e",
                  (d + "/error.log").c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Ready once it accepts connections.
        for (int i = 0; i < 500; i++) {
            RawClient probe(port);
            if (probe.fd >= 0) return;
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream log(dir / "stderr.txt");
        std::stringstream text;
        text << log.rdbuf();
        failure = "nginx did not start: " + text.str();
    }
    // The lines of the deployed zones (every one, or only the cache's) with the cache's folder
    // moved to one the test may write.
    static std::string withCacheIn(const std::string& file, const std::string& folder, bool all) {
        std::ifstream in(file);
        std::string line, out;
        while (std::getline(in, line)) {
            if (line.rfind("proxy_cache_path ", 0) == 0) {
                const size_t end = line.find(' ', 17);
                out += "proxy_cache_path " + folder + line.substr(end) + "\n";
            } else if (all) {
                out += line + "\n";
            }
        }
        return out;
    }
    // The deployed upstream with one line for each port, each as the first process's line.
    static std::string withPorts(const std::string& file, const std::vector<int>& ports) {
        std::ifstream in(file);
        std::string line, out;
        bool servers = false;
        while (std::getline(in, line)) {
            const size_t at = line.find("server 127.0.0.1:");
            if (at == std::string::npos) {
                out += line + "\n";
                continue;
            }
            if (servers) continue;
            servers = true;
            const size_t end = line.find_first_not_of("0123456789", at + 17);
            for (int p : ports)
                out += line.substr(0, at + 17) + std::to_string(p) + line.substr(end) + "\n";
        }
        return out;
    }
    ~Nginx() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
};
