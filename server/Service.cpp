#include "server/Service.h"

#include <httplib.h>
#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <thread>
#include <vector>

#include "server/Front.h"
#include "server/Pages.h"
#include "server/Text.h"
#include "world/World.h"

namespace server {
namespace {

const char* const kOk = "0\n";
const char* const kRefused = "1\n";
const char* const kGameText = "text/plain; charset=Shift_JIS";
const char* const kPage = "text/html; charset=UTF-8";
// How long a ranking page is kept, here and by a front that caches: a score sent to another
// process sharing the database shows after this at the latest.
constexpr std::chrono::seconds kPageLasts{1};
const char* const kPageCaching = "public, max-age=1";
// Ranking pages kept at once (two languages of each page; about 20 KB each).
constexpr size_t kPagesKept = 512;
// Where the password sits in a save record: the service keeps no password.
constexpr size_t kPassOffset = World::SAVE_PASS_OFFSET;
constexpr size_t kPassBytes = World::SAVE_PASS_BYTES;
// The budgets an address has, as the database names them.
constexpr int kCheckBudget = 1;
constexpr int kRegistrationBudget = 2;
// The paths that take a request body; a body sent anywhere else is refused unread.
constexpr std::string_view kBodyPaths[] = {"/personal/auth.php", "/personal/rank.php",
                                           "/personal/pd_send.php", "/personal/pd_receive.php",
                                           "/personal/entry.php"};

int64_t now() {
    return static_cast<int64_t>(std::time(nullptr));
}

// Splits a body made of the named fields in their fixed order; the last field runs to the
// end of the body, so it may hold any bytes. Nothing when a name is missing.
std::optional<std::vector<std::string_view>> splitFields(
    std::string_view body, std::initializer_list<std::string_view> names) {
    std::vector<std::string_view> values;
    auto name = names.begin();
    if (body.substr(0, name->size()) != *name) return std::nullopt;
    size_t pos = name->size();
    for (++name; name != names.end(); ++name) {
        const size_t next = body.find(*name, pos);
        if (next == std::string_view::npos) return std::nullopt;
        values.push_back(body.substr(pos, next - pos));
        pos = next + name->size();
    }
    values.push_back(body.substr(pos));
    return values;
}

// A whole signed 64-bit decimal number and nothing else.
std::optional<int64_t> decimal(std::string_view text) {
    int64_t v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || p != end) return std::nullopt;
    return v;
}

void sendPage(httplib::Response& res, int status, const std::string& html) {
    res.status = status;
    res.set_content(html, kPage);
}

// The language a page is shown in. A language the address asks for is kept for the player's
// next pages in a cookie.
PageLang pageLang(const httplib::Request& req, httplib::Response& res) {
    const std::string asked = req.get_param_value("lang");
    const PageLang lang = pageLanguage(asked, req.get_header_value("Cookie"),
                                       req.get_header_value("Accept-Language"));
    if (asked == "ja" || asked == "en") {
        res.set_header("Set-Cookie", std::string("lang=") + langName(lang) +
                                         "; Path=/personal/; Max-Age=31536000; SameSite=Lax");
    }
    // Caches keep a page per language.
    res.set_header("Vary", "Accept-Language, Cookie");
    return lang;
}

// Reads a request body as it arrives, up to the limit. False when it did not come whole or
// was too long, with the status that says which.
bool readBody(const httplib::ContentReader& read, std::string& body, int& status) {
    const bool whole = read([&body](const char* data, size_t n) {
        body.append(data, n);
        return body.size() <= Service::BODY_LIMIT;
    });
    if (whole && body.size() <= Service::BODY_LIMIT) return true;
    request::closeAfterReply();
    status = body.size() > Service::BODY_LIMIT || request::bodyTooLarge() ? 413
             : request::timedOut()                                        ? 408
                                                                          : 400;
    return false;
}

}  // namespace

HashCost HashCost::interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

HashCost HashCost::minimal() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

bool AddressBudget::take(const std::string& address) {
    if (m_perMinute <= 0) return true;
    // The wall clock, which the machines of one service share.
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    return m_store.takeBudget(m_kind, address, ms, m_perMinute, m_burst);
}

Service::Service(Store& store, HashCost cost, PasswordLimits limits)
    : m_store(store),
      m_cost(cost),
      m_limits(std::move(limits)),
      m_hashes(std::clamp<int>(m_limits.hashSlots > 0
                                   ? m_limits.hashSlots
                                   : static_cast<int>(std::thread::hardware_concurrency()),
                               1, 1024),
               m_limits.hashQueue),
      m_checks(store, kCheckBudget, m_limits.checksPerMinute, m_limits.checkBurst),
      m_registrations(store, kRegistrationBudget, m_limits.registrationsPerMinute,
                      m_limits.registrationBurst),
      m_pages(kPageLasts, kPagesKept) {}

void Service::setLogs(Log* access, Log* errors) {
    m_access = access;
    m_errors = errors;
    if (errors != nullptr) m_store.setErrorLog([errors](const std::string& t) { errors->line(t); });
}

void Service::logError(const std::string& text) {
    if (m_errors != nullptr) m_errors->line(text);
}

std::string Service::hashPassword(const std::string& pass, const std::string& address) {
    // The hash takes its turn in the queue with the password checks.
    HashQueue::Place place = m_hashes.enter(address);
    if (!place) {
        logError("no place in the hashing queue for a registration");
        return "";
    }
    std::string hash(crypto_pwhash_STRBYTES, '\0');
    int r = -1;
    const bool ran = m_hashes.run(place, [&] {
        r = crypto_pwhash_str(hash.data(), pass.c_str(), pass.size(), m_cost.ops, m_cost.memory);
    });
    if (!ran || r != 0) {
        logError("hashing a password failed (out of memory?)");
        return "";
    }
    hash.resize(hash.find('\0'));
    return hash;
}

Service::Login Service::login(std::string_view id, std::string_view pass,
                              const std::string& address) {
    // IDs that no account can have are refused before they take any room.
    if (!isValidLogin(id)) return {};
    const std::string key(id);
    std::optional<Account> account = m_store.findAccount(key);
    const std::string password(pass);
    const std::string digest = account ? credentialDigest(*account, password) : "";
    // A password that passed lately is the player's own: no lock, budget or queue applies to it.
    if (account && recentlyVerified(digest)) return {account};
    // Each check costs a hash; an address gets only so many, counted alike for IDs with and
    // without an account.
    if (!m_checks.take(address)) return {};
    // A place in the queue comes before the try is counted, so a busy refusal costs the ID
    // none of its tries.
    HashQueue::Place place = m_hashes.enter(address);
    if (!place) return {std::nullopt, true};
    if (m_store.reserveLoginTry(key, address, now(), m_limits.lock) != Store::Try::Allowed)
        return {};
    // An ID without an account takes as long to refuse as a wrong password, so the answer
    // does not tell which IDs exist.
    const std::string& hash = account ? account->passHash : m_unknownHash;
    bool match = false;
    m_hashes.run(place, [&] {
        match = crypto_pwhash_str_verify(hash.c_str(), password.c_str(), password.size()) == 0;
    });
    m_store.finishLoginTry(key, address, account && match, now(), m_limits.lock);
    if (!account || !match) return {};
    rememberVerified(digest);
    return {account};
}

// A keyed digest of the account and the password offered for it: what the database keeps of
// a password that passed, never the password itself. The key stays out of the database, so a
// copy of it gives no quick way to test guesses.
std::string Service::credentialDigest(const Account& account, const std::string& pass) const {
    const std::string in = account.login + '\0' + pass + '\0' + account.passHash;
    std::string out(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), out.size(),
                       reinterpret_cast<const unsigned char*>(in.data()), in.size(),
                       m_digestKey.data(), m_digestKey.size());
    return out;
}

bool Service::recentlyVerified(const std::string& digest) {
    return m_store.checkedRecently(digest, now());
}

void Service::rememberVerified(const std::string& digest) {
    const int64_t t = now();
    m_store.rememberChecked(
        digest, t + std::chrono::duration_cast<std::chrono::seconds>(VERIFIED_FOR).count(), t);
}

// "id=…&pass=…&apl=tarvo": the nickname in Shift_JIS after "0\n".
std::string Service::authExchange(std::string_view body, const std::string& address) {
    auto f = splitFields(body, {"id=", "&pass=", "&apl="});
    if (!f || (*f)[2] != World::APPLICATION_ID) return kRefused;
    Login l = login((*f)[0], (*f)[1], address);
    if (l.busy) return std::string(BUSY);
    if (!l.account) return kRefused;
    return kOk + toShiftJis(l.account->nickname).value_or("");
}

// "ap=tarvo&re=0&sc=…&id=…&pa=…&v0=comment": the players ranked and this player's place.
std::string Service::rankExchange(std::string_view body, const std::string& address) {
    auto f = splitFields(body, {"ap=", "&re=", "&sc=", "&id=", "&pa=", "&v0="});
    if (!f || (*f)[0] != World::APPLICATION_ID) return kRefused;
    // Only what a game can reach is ranked, with no more comment than its field holds.
    std::optional<int64_t> score = decimal((*f)[2]);
    if (!score || *score > Store::SCORE_LIMIT || *score < -Store::SCORE_LIMIT ||
        (*f)[5].size() > Store::COMMENT_LIMIT)
        return kRefused;
    Login l = login((*f)[3], (*f)[4], address);
    if (l.busy) return std::string(BUSY);
    if (!l.account) return kRefused;
    std::optional<Placing> p = m_store.addScore(l.account->id, *score, std::string((*f)[5]), now());
    if (!p) return kRefused;
    return kOk + std::to_string(p->players) + "\t" + std::to_string(p->rank);
}

// "id=…&pass=…&apl=tarvo&data=record": stored only when the game could load it.
std::string Service::sendExchange(std::string_view body, const std::string& address) {
    auto f = splitFields(body, {"id=", "&pass=", "&apl=", "&data="});
    if (!f || (*f)[2] != World::APPLICATION_ID) return kRefused;
    const std::string_view data = (*f)[3];
    if (data.size() != static_cast<size_t>(World::SAVE_RECORD_BYTES)) return kRefused;
    std::vector<int8_t> bytes(data.begin(), data.end());
    if (World::checkSaveRecord(bytes) != 1) return kRefused;
    Login l = login((*f)[0], (*f)[1], address);
    if (l.busy) return std::string(BUSY);
    if (!l.account) return kRefused;
    std::string record(data);
    record.replace(kPassOffset, kPassBytes, kPassBytes, '\0');
    return m_store.putSave(l.account->id, record, now()) ? kOk : kRefused;
}

// "id=…&pass=…&apl=tarvo": "0\n" and the stored record, or "1\n" when there is none.
std::string Service::receiveExchange(std::string_view body, const std::string& address) {
    auto f = splitFields(body, {"id=", "&pass=", "&apl="});
    if (!f || (*f)[2] != World::APPLICATION_ID) return kRefused;
    Login l = login((*f)[0], (*f)[1], address);
    if (l.busy) return std::string(BUSY);
    if (!l.account) return kRefused;
    std::optional<std::string> record = m_store.getSave(l.account->id);
    return record ? kOk + *record : kRefused;
}

std::optional<Refusal> Service::registerAccount(const std::string& id, const std::string& pass,
                                                const std::string& nickname,
                                                const std::string& address) {
    if (!isValidLogin(id)) return Refusal::BadId;
    if (!isValidPassword(pass)) return Refusal::BadPassword;
    if (!isValidNickname(nickname)) return Refusal::BadNickname;
    // Each account costs a hash: an address makes only so many.
    if (!m_registrations.take(address)) return Refusal::TryLater;
    const std::string hash = hashPassword(pass, address);
    if (hash.empty()) return Refusal::TryLater;
    switch (m_store.addAccount(id, hash, nickname, now())) {
        case Store::Created::Ok:
            return std::nullopt;
        case Store::Created::Taken:
            return Refusal::Taken;
        case Store::Created::Failed:
            break;
    }
    return Refusal::TryLater;
}

void Service::entryForm(std::string_view body, const std::string& address, httplib::Response& res,
                        PageLang lang) {
    const std::string id = formField(body, "id");
    const std::string nick = formField(body, "nick");
    std::optional<Refusal> refusal = registerAccount(id, formField(body, "pass"), nick, address);
    if (refusal) {
        sendPage(res, 400, entryPage(refusalText(*refusal, lang), id, nick, lang));
    } else {
        sendPage(res, 200, entryDonePage(id, nick, lang));
    }
}

std::string Service::clientAddress(const httplib::Request& req) const {
    if (m_limits.proxy.empty() || req.remote_addr != m_limits.proxy) return req.remote_addr;
    const std::string real = req.get_header_value("X-Real-IP");
    // Only an address, so nothing else reaches the logs or the tables under its name.
    const bool address = !real.empty() && real.size() <= 45 &&
                         real.find_first_not_of("0123456789abcdefABCDEF:.") == std::string::npos;
    return address ? real : req.remote_addr;
}

std::shared_ptr<const std::string> Service::rankingHtml(int64_t page, PageLang lang) {
    const uint64_t key = static_cast<uint64_t>(page) * 2 + (lang == PageLang::English);
    // The count is read before the ranking, so a score stored meanwhile leaves the page out of
    // date at once.
    const uint64_t changes = m_store.changes();
    const auto at = PageCache::Clock::now();
    std::shared_ptr<const std::string> html = m_pages.find(key, changes, at);
    if (html) return html;
    std::optional<RankPage> read = m_store.page((page - 1) * kRanksPerPage, kRanksPerPage);
    if (!read) return nullptr;
    html = std::make_shared<const std::string>(rankingPage(read->rows, page, read->players, lang));
    m_pages.keep(key, changes, at, html);
    return html;
}

bool Service::install(httplib::Server& http) {
    // Safe to call again; it readies the hashing before the first request.
    if (sodium_init() < 0) return false;
    m_unknownHash = hashPassword(std::to_string(randombytes_random()), "");
    if (m_unknownHash.empty()) return false;
    if (m_limits.secret.empty()) {
        randombytes_buf(m_digestKey.data(), m_digestKey.size());
    } else {
        crypto_generichash(m_digestKey.data(), m_digestKey.size(),
                           reinterpret_cast<const unsigned char*>(m_limits.secret.data()),
                           m_limits.secret.size(), nullptr, 0);
    }
    http.set_payload_max_length(BODY_LIMIT);

    // What no route should see: refused on its headers, before any body is read, and the
    // connection closed after the refusal since the body stays unread.
    http.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        const std::string length = req.get_header_value("Content-Length");
        const bool chunked = req.has_header("Transfer-Encoding");
        const bool hasBody = chunked || (!length.empty() && length != "0");
        int status = 0;
        if (req.get_header_value_count("Content-Length") > 1 ||
            (chunked && req.has_header("Content-Length")) ||
            length.find_first_not_of("0123456789") != std::string::npos) {
            status = 400;  // a body whose end two readers could see differently
        } else if (length.size() > 9 || std::strtoull(length.c_str(), nullptr, 10) > BODY_LIMIT) {
            status = 413;
        } else if (req.get_header_value("Content-Type").rfind("multipart/", 0) == 0) {
            status = 400;
        } else if (hasBody &&
                   (req.method != "POST" || std::find(std::begin(kBodyPaths), std::end(kBodyPaths),
                                                      req.path) == std::end(kBodyPaths))) {
            status = req.method == "POST" ? 404 : 400;
        }
        if (status == 0) return httplib::Server::HandlerResponse::Unhandled;
        request::closeAfterReply();
        res.status = status;
        res.set_header("Connection", "close");
        res.set_content(errorPage(status, pageLang(req, res)), kPage);
        return httplib::Server::HandlerResponse::Handled;
    });

    // The game's bodies are raw bytes under the form content type, so they are read as they
    // come rather than parsed as a form; the body limit holds while they are read.
    auto exchange = [&http](const char* path,
                            std::string (Service::*handle)(std::string_view, const std::string&),
                            Service* self) {
        http.Post(path, [self, handle](const httplib::Request& req, httplib::Response& res,
                                       const httplib::ContentReader& read) {
            std::string body;
            if (!readBody(read, body, res.status)) return;
            const std::string reply = (self->*handle)(body, self->clientAddress(req));
            if (reply == BUSY) {
                // Refused as the front refuses a busy server; the game may try again later.
                res.status = 503;
                res.set_header("Retry-After", "5");
                res.set_content(reply, "text/plain");
                return;
            }
            res.set_content(reply, kGameText);
        });
    };
    exchange("/personal/auth.php", &Service::authExchange, this);
    exchange("/personal/rank.php", &Service::rankExchange, this);
    exchange("/personal/pd_send.php", &Service::sendExchange, this);
    exchange("/personal/pd_receive.php", &Service::receiveExchange, this);

    http.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/personal/");
    });
    http.Get("/personal", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/personal/");
    });
    http.Get("/personal/", [](const httplib::Request& req, httplib::Response& res) {
        sendPage(res, 200, frontPage(pageLang(req, res)));
    });
    http.Get("/personal/entry.php", [](const httplib::Request& req, httplib::Response& res) {
        sendPage(res, 200, entryPage("", "", "", pageLang(req, res)));
    });
    // Credentials come from the posted body only, never from the address line, which ends up
    // in logs and browser histories.
    http.Post("/personal/entry.php", [this](const httplib::Request& req, httplib::Response& res,
                                            const httplib::ContentReader& read) {
        std::string body;
        if (!readBody(read, body, res.status)) return;
        entryForm(body, clientAddress(req), res, pageLang(req, res));
    });
    http.Get("/personal/putrank.php", [this](const httplib::Request& req, httplib::Response& res) {
        const PageLang lang = pageLang(req, res);
        if (req.get_param_value("ap") != World::APPLICATION_ID) {
            sendPage(res, 404, errorPage(404, lang));
            return;
        }
        // A page number that is not one shows the first page.
        std::optional<int64_t> asked = decimal(req.get_param_value("page"));
        const int64_t page = asked && *asked >= 1 && *asked <= INT32_MAX ? *asked : 1;
        const std::shared_ptr<const std::string> html = rankingHtml(page, lang);
        // A ranking that cannot be read is told as such, never as a ranking of no one.
        if (!html) {
            sendPage(res, 503, errorPage(503, lang));
            return;
        }
        // A front may keep the page as briefly as this process does, so a new score shows
        // within a second or two there too.
        res.set_header("Cache-Control", kPageCaching);
        sendPage(res, 200, *html);
    });
    // For the operator's monitoring: the database reads and writes.
    http.Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
        std::string cause;
        const bool ok = m_store.healthy(now(), &cause);
        res.status = ok ? 200 : 503;
        res.set_content(ok ? "ok\n" : "database unavailable: " + cause + "\n", "text/plain");
    });

    http.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        // A request that broke a bound is named for it.
        if (request::headersTooLarge()) res.status = 431;
        if (request::bodyTooLarge()) res.status = 413;
        if (request::timedOut()) res.status = 408;
        if (request::headersTooLarge() || request::bodyTooLarge() || request::timedOut())
            request::closeAfterReply();
        if (res.body.empty()) res.set_content(errorPage(res.status, pageLang(req, res)), kPage);
    });
    // Pages never run scripts or load anything from elsewhere.
    http.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Content-Type-Options", "nosniff");
        if (res.get_header_value("Content-Type").rfind("text/html", 0) == 0)
            res.set_header("Content-Security-Policy",
                           "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
    });
    // One line a request: who, what, the answer, its size and how long it took.
    http.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        if (m_access == nullptr) return;
        const auto took = std::chrono::duration<double, std::milli>(
                              std::chrono::steady_clock::now() - request::started())
                              .count();
        char tail[64];
        std::snprintf(tail, sizeof tail, "\" %d %zu %.1fms", res.status, res.body.size(), took);
        // The path without its query: nothing a client sends there reaches the log.
        std::string path = req.path.substr(0, 200);
        for (char& c : path) {
            if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == 0x7F) c = '?';
        }
        m_access->line(clientAddress(req) + " \"" + req.method.substr(0, 10) + " " + path + tail);
    });
    return true;
}

}  // namespace server
