#pragma once
// The ranking and save service: the game's four exchanges, answered in the game's Shift_JIS
// replies, and the web pages for players, on one HTTP server.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/HashQueue.h"
#include "server/Log.h"
#include "server/PageCache.h"
#include "server/Pages.h"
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

// How much password work the service does for whom.
struct PasswordLimits {
    int hashSlots = 0;            // hashes at once; 0 is one per core
    int hashQueue = 16;           // password checks and registrations held at once, running
                                  // or waiting; more are refused at once as busy
    double checksPerMinute = 30;  // password checks per client address (0: no limit)
    int checkBurst = 10;
    double registrationsPerMinute = 2;  // registrations per client address (0: no limit)
    int registrationBurst = 5;
    LockRule lock;      // failed logins per ID and address
    std::string proxy;  // a trusted front whose X-Real-IP names the client
    // Keys the digests of checked passwords. Processes that share a database and this secret
    // take each other's checks; without one, each process makes its own at start.
    std::string secret;
};

// A budget of actions per address that refills at a steady rate up to a burst, kept in the
// database so that every server process draws on the same one.
class AddressBudget {
public:
    AddressBudget(Store& store, int kind, double perMinute, int burst)
        : m_store(store), m_kind(kind), m_perMinute(perMinute), m_burst(burst) {}
    // Takes one action from the address's budget; false when it is spent.
    bool take(const std::string& address);

private:
    Store& m_store;
    int m_kind;
    double m_perMinute;
    int m_burst;
};

class Service {
public:
    // A request body longer than this is refused as it arrives.
    static constexpr size_t BODY_LIMIT = 64 * 1024;
    // The reply to an exchange whose password check found no place in the queue, sent with
    // 503 as the front's refusal of a busy server is: the game takes it as no answer, which it
    // tells as a failed exchange, never as a wrong password.
    static constexpr std::string_view BUSY = "too many password checks\n";
    // A password that passed the Argon2id check is taken again without it for this long, by
    // every process that shares the database and the secret, so a player's next exchanges cost
    // no more hashing.
    static constexpr std::chrono::minutes VERIFIED_FOR{10};

    Service(Store& store, HashCost cost, PasswordLimits limits = {});

    // Where each request is logged (never a body or a password) and where failures are
    // explained; either may be null.
    void setLogs(Log* access, Log* errors);
    // Routes every path of the service on the server; false when the hashing library cannot
    // start.
    bool install(httplib::Server& http);

    // The game's exchanges: the raw request body and the client's address in, the reply body
    // out.
    std::string authExchange(std::string_view body, const std::string& address = "");
    std::string rankExchange(std::string_view body, const std::string& address = "");
    std::string sendExchange(std::string_view body, const std::string& address = "");
    std::string receiveExchange(std::string_view body, const std::string& address = "");

    // Registration: why it was refused, or nothing when the account was made.
    std::optional<Refusal> registerAccount(const std::string& id, const std::string& pass,
                                           const std::string& nickname,
                                           const std::string& address = "");
    // The registration form as posted (fields from the body only): the page with the account
    // made or the refusal.
    void entryForm(std::string_view body, const std::string& address, httplib::Response& res,
                   PageLang lang = PageLang::Japanese);
    // One page (from 1) of the ranking list as kept since the ranking last changed, or read and
    // rendered anew; null when the ranking cannot be read.
    std::shared_ptr<const std::string> rankingHtml(int64_t page, PageLang lang);
    // The client behind the request: the trusted front's X-Real-IP, or the peer.
    std::string clientAddress(const httplib::Request& req) const;

private:
    // What a login came to: the account when the password is its own and the ID is not locked
    // for the address, or busy when the check found no place in the queue.
    struct Login {
        std::optional<Account> account;
        bool busy = false;
    };
    // Every failure counts towards the lock.
    Login login(std::string_view id, std::string_view pass, const std::string& address);
    // The Argon2id hash string of a password; empty when hashing failed or the queue was full.
    std::string hashPassword(const std::string& pass, const std::string& address);
    std::string credentialDigest(const Account& account, const std::string& pass) const;
    bool recentlyVerified(const std::string& digest);
    void rememberVerified(const std::string& digest);
    void logError(const std::string& text);

    Store& m_store;
    HashCost m_cost;
    PasswordLimits m_limits;
    Log* m_access = nullptr;
    Log* m_errors = nullptr;
    HashQueue m_hashes;
    AddressBudget m_checks, m_registrations;
    std::string m_unknownHash;                    // checked against when the ID has no account
    std::array<unsigned char, 32> m_digestKey{};  // keys the digests of checked passwords
    PageCache m_pages;                            // ranking pages as last rendered
};

}  // namespace server
