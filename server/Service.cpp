#include "server/Service.h"

#include <httplib.h>
#include <sodium.h>

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <vector>

#include "game/MainCanvas.h"
#include "server/Pages.h"
#include "server/Text.h"

namespace server {
namespace {

const char* const kOk = "0\n";
const char* const kRefused = "1\n";
const char* const kGameText = "text/plain; charset=Shift_JIS";
const char* const kPage = "text/html; charset=UTF-8";
// Where the password sits in a save record: the service keeps no password.
constexpr size_t kPassOffset = 22;
constexpr size_t kPassBytes = 15;
// Failure records kept before the stale ones are swept out.
constexpr size_t kFailureTableSweep = 10000;
// Passwords remembered as checked before the expired ones are swept out.
constexpr size_t kVerifiedTableSweep = 100000;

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

}  // namespace

HashCost HashCost::interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

HashCost HashCost::minimal() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

std::string Service::hashPassword(const std::string& pass) const {
    std::string hash(crypto_pwhash_STRBYTES, '\0');
    if (crypto_pwhash_str(hash.data(), pass.c_str(), pass.size(), m_cost.ops, m_cost.memory) != 0)
        return "";
    hash.resize(hash.find('\0'));
    return hash;
}

bool Service::locked(const std::string& id) {
    std::lock_guard<std::mutex> hold(m_failuresLock);
    auto it = m_failures.find(id);
    if (it == m_failures.end()) return false;
    const auto t = std::chrono::steady_clock::now();
    if (t < it->second.lockedUntil) return true;
    // Failures older than the window no longer count.
    auto& times = it->second.times;
    while (!times.empty() && t - times.front() >= LOGIN_WINDOW)
        times.pop_front();
    if (times.empty()) m_failures.erase(it);
    return false;
}

void Service::countFailure(const std::string& id) {
    std::lock_guard<std::mutex> hold(m_failuresLock);
    const auto t = std::chrono::steady_clock::now();
    // Tries on many IDs never grow the table past a bound: IDs with no recent failure and no
    // lock are forgotten.
    if (m_failures.size() >= kFailureTableSweep) {
        std::erase_if(m_failures, [t](const auto& entry) {
            const Failures& f = entry.second;
            return t >= f.lockedUntil && (f.times.empty() || t - f.times.back() >= LOGIN_WINDOW);
        });
    }
    Failures& f = m_failures[id];
    f.times.push_back(t);
    while (t - f.times.front() >= LOGIN_WINDOW)
        f.times.pop_front();
    if (static_cast<int>(f.times.size()) >= LOGIN_FAILURES) {
        f.lockedUntil = t + LOGIN_WINDOW;
        f.times.clear();
    }
}

std::optional<Account> Service::login(std::string_view id, std::string_view pass) {
    // IDs that no account can have are refused before they take any room.
    if (!isValidLogin(id)) return std::nullopt;
    const std::string key(id);
    if (locked(key)) return std::nullopt;
    std::optional<Account> account = m_store.findAccount(key);
    const std::string password(pass);
    const std::string digest = account ? credentialDigest(*account, password) : "";
    if (account && recentlyVerified(digest)) return account;
    // An ID without an account takes as long to refuse as a wrong password, so the answer
    // does not tell which IDs exist.
    const std::string& hash = account ? account->passHash : m_unknownHash;
    const bool match =
        crypto_pwhash_str_verify(hash.c_str(), password.c_str(), password.size()) == 0;
    if (account && match) {
        rememberVerified(digest);
        return account;
    }
    countFailure(key);
    return std::nullopt;
}

// A keyed digest of the account and the password offered for it: what the server keeps in
// memory of a password that passed, never the password itself.
std::string Service::credentialDigest(const Account& account, const std::string& pass) const {
    const std::string in = account.login + '\0' + pass + '\0' + account.passHash;
    std::string out(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), out.size(),
                       reinterpret_cast<const unsigned char*>(in.data()), in.size(),
                       m_digestKey.data(), m_digestKey.size());
    return out;
}

bool Service::recentlyVerified(const std::string& digest) {
    std::lock_guard<std::mutex> hold(m_verifiedLock);
    auto it = m_verified.find(digest);
    if (it == m_verified.end()) return false;
    if (std::chrono::steady_clock::now() < it->second) return true;
    m_verified.erase(it);
    return false;
}

void Service::rememberVerified(const std::string& digest) {
    std::lock_guard<std::mutex> hold(m_verifiedLock);
    const auto t = std::chrono::steady_clock::now();
    if (m_verified.size() >= kVerifiedTableSweep) {
        std::erase_if(m_verified, [t](const auto& entry) { return t >= entry.second; });
        // Still full of live entries: start again rather than grow without bound.
        if (m_verified.size() >= kVerifiedTableSweep) m_verified.clear();
    }
    m_verified[digest] = t + VERIFIED_FOR;
}

// "id=…&pass=…&apl=tarvo": the nickname in Shift_JIS after "0\n".
std::string Service::authExchange(std::string_view body) {
    auto f = splitFields(body, {"id=", "&pass=", "&apl="});
    if (!f || (*f)[2] != MainCanvas::APPLICATION_ID) return kRefused;
    std::optional<Account> a = login((*f)[0], (*f)[1]);
    if (!a) return kRefused;
    return kOk + toShiftJis(a->nickname).value_or("");
}

// "ap=tarvo&re=0&sc=…&id=…&pa=…&v0=comment": the players ranked and this player's place.
std::string Service::rankExchange(std::string_view body) {
    auto f = splitFields(body, {"ap=", "&re=", "&sc=", "&id=", "&pa=", "&v0="});
    if (!f || (*f)[0] != MainCanvas::APPLICATION_ID) return kRefused;
    std::optional<int64_t> score = decimal((*f)[2]);
    if (!score) return kRefused;
    std::optional<Account> a = login((*f)[3], (*f)[4]);
    if (!a) return kRefused;
    std::optional<Placing> p = m_store.addScore(a->id, *score, std::string((*f)[5]), now());
    if (!p) return kRefused;
    return kOk + std::to_string(p->players) + "\t" + std::to_string(p->rank);
}

// "id=…&pass=…&apl=tarvo&data=record": stored only when the game could load it.
std::string Service::sendExchange(std::string_view body) {
    auto f = splitFields(body, {"id=", "&pass=", "&apl=", "&data="});
    if (!f || (*f)[2] != MainCanvas::APPLICATION_ID) return kRefused;
    const std::string_view data = (*f)[3];
    if (data.size() != static_cast<size_t>(MainCanvas::SAVE_RECORD_BYTES)) return kRefused;
    std::vector<int8_t> bytes(data.begin(), data.end());
    if (MainCanvas::checkSaveRecord(bytes) != 1) return kRefused;
    std::optional<Account> a = login((*f)[0], (*f)[1]);
    if (!a) return kRefused;
    std::string record(data);
    record.replace(kPassOffset, kPassBytes, kPassBytes, '\0');
    return m_store.putSave(a->id, record, now()) ? kOk : kRefused;
}

// "id=…&pass=…&apl=tarvo": "0\n" and the stored record, or "1\n" when there is none.
std::string Service::receiveExchange(std::string_view body) {
    auto f = splitFields(body, {"id=", "&pass=", "&apl="});
    if (!f || (*f)[2] != MainCanvas::APPLICATION_ID) return kRefused;
    std::optional<Account> a = login((*f)[0], (*f)[1]);
    if (!a) return kRefused;
    std::optional<std::string> record = m_store.getSave(a->id);
    return record ? kOk + *record : kRefused;
}

std::optional<std::string> Service::registerAccount(const std::string& id, const std::string& pass,
                                                    const std::string& nickname) {
    if (!isValidLogin(id)) return "ID は半角英数字と _ - . で 1〜15 文字にしてください。";
    if (!isValidPassword(pass))
        return "パスワードは空白、& と = を除く半角英数字・記号で 4〜15 文字にしてください。";
    if (!isValidNickname(nickname))
        return "ニックネームは 1〜20 文字で、ゲームで表示できる文字にしてください。";
    const std::string hash = hashPassword(pass);
    if (hash.empty()) return "登録できませんでした。しばらくしてからもう一度お試しください。";
    switch (m_store.addAccount(id, hash, nickname, now())) {
        case Store::Created::Ok:
            return std::nullopt;
        case Store::Created::Taken:
            return "その ID はすでに使われています。";
        case Store::Created::Failed:
            break;
    }
    return "登録できませんでした。しばらくしてからもう一度お試しください。";
}

void Service::entryForm(const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.get_param_value("id");
    const std::string nick = req.get_param_value("nick");
    std::optional<std::string> refusal = registerAccount(id, req.get_param_value("pass"), nick);
    if (refusal) {
        sendPage(res, 400, entryPage(*refusal, id, nick));
    } else {
        sendPage(res, 200, entryDonePage(id, nick));
    }
}

void Service::install(httplib::Server& http) {
    // Safe to call again; it readies the hashing before the first request.
    if (sodium_init() < 0) return;
    m_unknownHash = hashPassword(std::to_string(randombytes_random()));
    randombytes_buf(m_digestKey.data(), m_digestKey.size());
    http.set_payload_max_length(BODY_LIMIT);
    // The game's bodies are raw bytes under the form content type, so they are read as they
    // come rather than parsed as a form; the body limit still holds while they are read.
    auto exchange = [&http](const char* path, std::string (Service::*handle)(std::string_view),
                            Service* self) {
        http.Post(path, [self, handle](const httplib::Request& req, httplib::Response& res,
                                       const httplib::ContentReader& read) {
            std::string body;
            const bool whole = read([&body](const char* data, size_t n) {
                body.append(data, n);
                return body.size() <= BODY_LIMIT;
            });
            if (!whole) {
                const bool large = body.size() > BODY_LIMIT ||
                                   std::strtoull(req.get_header_value("Content-Length").c_str(),
                                                 nullptr, 10) > BODY_LIMIT;
                res.status = large ? 413 : 400;
                return;
            }
            res.set_content((self->*handle)(body), kGameText);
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
    http.Get("/personal/", [](const httplib::Request&, httplib::Response& res) {
        sendPage(res, 200, frontPage());
    });
    http.Get("/personal/entry.php", [](const httplib::Request&, httplib::Response& res) {
        sendPage(res, 200, entryPage("", "", ""));
    });
    http.Post("/personal/entry.php",
              [this](const httplib::Request& req, httplib::Response& res) { entryForm(req, res); });
    http.Get("/personal/putrank.php", [this](const httplib::Request& req, httplib::Response& res) {
        if (req.get_param_value("ap") != MainCanvas::APPLICATION_ID) {
            sendPage(res, 404, errorPage(404));
            return;
        }
        // A page number that is not one shows the first page.
        std::optional<int64_t> asked = decimal(req.get_param_value("page"));
        const int64_t page = asked && *asked >= 1 && *asked <= INT32_MAX ? *asked : 1;
        const int64_t players = m_store.rankedPlayers();
        sendPage(
            res, 200,
            rankingPage(m_store.ranking((page - 1) * kRanksPerPage, kRanksPerPage), page, players));
    });

    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) res.set_content(errorPage(res.status), kPage);
    });
    // Pages never run scripts or load anything from elsewhere.
    http.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Content-Type-Options", "nosniff");
        if (res.get_header_value("Content-Type").rfind("text/html", 0) == 0)
            res.set_header("Content-Security-Policy",
                           "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
    });
}

}  // namespace server
