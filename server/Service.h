#pragma once
// The ranking and save service: the game's four exchanges, answered in the game's Shift_JIS
// replies, and the web pages for players, on one HTTP server.

#include <array>
#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/Store.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace server {

// The work Argon2id puts into each password hash.
struct HashCost {
    unsigned long long ops;
    size_t memory;
    // What a real server uses: libsodium's interactive level.
    static HashCost interactive();
    // The lowest level libsodium allows, for tests that make many accounts.
    static HashCost minimal();
};

class Service {
public:
    // A request body longer than this is refused before it is read.
    static constexpr size_t BODY_LIMIT = 64 * 1024;
    // Failed logins for one ID within a window that lock it for a window.
    static constexpr int LOGIN_FAILURES = 10;
    static constexpr std::chrono::seconds LOGIN_WINDOW{60};
    // A password that passed the Argon2id check is taken again without it for this long, so a
    // player's next exchanges cost no more hashing.
    static constexpr std::chrono::minutes VERIFIED_FOR{10};

    Service(Store& store, HashCost cost) : m_store(store), m_cost(cost) {}

    // Routes every path of the service on the server.
    void install(httplib::Server& http);

    // The game's exchanges: the raw request body in, the reply body out.
    std::string authExchange(std::string_view body);
    std::string rankExchange(std::string_view body);
    std::string sendExchange(std::string_view body);
    std::string receiveExchange(std::string_view body);

    // Registration: the refusal shown to the player, or nothing when the account was made.
    std::optional<std::string> registerAccount(const std::string& id, const std::string& pass,
                                               const std::string& nickname);
    // The registration form's fields as posted: the page with the account made or the refusal.
    void entryForm(const httplib::Request& req, httplib::Response& res);

private:
    // The account when the password is its own and the ID is not locked; every failure counts
    // towards the lock.
    std::optional<Account> login(std::string_view id, std::string_view pass);
    // The Argon2id hash string of a password; empty when hashing failed.
    std::string hashPassword(const std::string& pass) const;
    bool locked(const std::string& id);
    std::string credentialDigest(const Account& account, const std::string& pass) const;
    bool recentlyVerified(const std::string& digest);
    void rememberVerified(const std::string& digest);
    void countFailure(const std::string& id);

    Store& m_store;
    HashCost m_cost;
    std::string m_unknownHash;                    // checked against when the ID has no account
    std::array<unsigned char, 32> m_digestKey{};  // keys the digests of checked passwords, per run
    std::mutex m_verifiedLock;
    std::unordered_map<std::string, std::chrono::steady_clock::time_point> m_verified;

    struct Failures {
        std::deque<std::chrono::steady_clock::time_point> times;
        std::chrono::steady_clock::time_point lockedUntil{};
    };
    std::mutex m_failuresLock;
    std::unordered_map<std::string, Failures> m_failures;
};

}  // namespace server
