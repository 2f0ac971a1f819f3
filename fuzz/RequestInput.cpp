#include "fuzz/RequestInput.h"

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "game/MainCanvas.h"
#include "server/Pages.h"
#include "server/Service.h"
#include "server/Sql.h"
#include "server/Store.h"
#include "server/Text.h"

namespace {

// Where the password sits in a save record; the service keeps none.
constexpr size_t kPassOffset = 22;
constexpr size_t kPassBytes = 15;

const std::string kOk = "0\n";
const std::string kRefused = "1\n";

struct Account {
    std::string pass;
    std::string nickname;  // UTF-8
    std::optional<std::string> save;
};

// The accounts the run made, and the game each one stored: what the replies must agree with.
using Accounts = std::map<std::string, Account>;

// Whether the bytes are UTF-8 that a browser takes as it is: each character in its shortest
// form, no surrogate halves, nothing beyond U+10FFFF.
bool isUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80         ? 1
                         : (c >> 5) == 6  ? 2
                         : (c >> 4) == 14 ? 3
                         : (c >> 3) == 30 ? 4
                                          : 0;
        if (n == 0 || i + n > s.size()) return false;
        uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (size_t k = 1; k < n; k++) {
            const unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = cp << 6 | (t & 0x3F);
        }
        const uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < shortest[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        i += n;
    }
    return true;
}

// Whether a page has the tags and attributes of the same page made from plain texts: what
// players typed adds no "<" and no quote.
bool sameMarkup(std::string_view page, std::string_view plain) {
    for (char c : {'<', '"'}) {
        if (std::count(page.begin(), page.end(), c) != std::count(plain.begin(), plain.end(), c))
            return false;
    }
    return true;
}

// The account whose fields make up exactly this body: IDs and passwords hold no "&" or "=", so
// a body that the service took can be split only one way.
const Accounts::value_type* exactly(const Accounts& accounts, std::string_view body,
                                    const char* before, const char* middle, const char* after) {
    for (const auto& entry : accounts) {
        if (body == before + entry.first + middle + entry.second.pass + after) return &entry;
    }
    return nullptr;
}

class Server {
public:
    Server() {
        std::string error;
        store = server::Store::open(":memory:", error);
        if (!store) {
            fault = "no database: " + error;
            return;
        }
        // One address makes every request here: no budget per address applies.
        server::PasswordLimits limits;
        limits.checksPerMinute = 0;
        limits.registrationsPerMinute = 0;
        service = std::make_unique<server::Service>(*store, server::HashCost::minimal(), limits);
        service->install(http);
        const std::string nick = "テスト太郎";
        if (service->registerAccount(RequestInput::ID, RequestInput::PASSWORD, nick))
            fault = "the first account was refused";
        accounts[RequestInput::ID] = {RequestInput::PASSWORD, nick, std::nullopt};
    }

    std::string fault;
    void take(RequestInput::Kind kind, std::string_view body);
    void checkRanking();

private:
    void auth(std::string_view body);
    void rank(std::string_view body);
    void send(std::string_view body);
    void receive(std::string_view body);
    void entry(std::string_view body);

    httplib::Server http;  // holds the routes; it never listens
    std::unique_ptr<server::Store> store;
    std::unique_ptr<server::Service> service;
    Accounts accounts;
};

void Server::take(RequestInput::Kind kind, std::string_view body) {
    switch (kind) {
        case RequestInput::Auth:
            return auth(body);
        case RequestInput::Rank:
            return rank(body);
        case RequestInput::Send:
            return send(body);
        case RequestInput::Receive:
            return receive(body);
        default:
            return entry(body);
    }
}

// A login succeeds only with an account's own ID and password, and brings its nickname.
void Server::auth(std::string_view body) {
    const std::string reply = service->authExchange(body);
    if (reply == kRefused) return;
    const auto* a = exactly(accounts, body, "id=", "&pass=", "&apl=tarvo");
    if (a == nullptr) {
        fault = "a login without an account's password succeeded";
    } else if (reply != kOk + server::toShiftJis(a->second.nickname).value_or("")) {
        fault = "a login did not bring the nickname";
    }
}

// A score is taken only with an account's password, and its rank lies among the players.
void Server::rank(std::string_view body) {
    const std::string reply = service->rankExchange(body);
    if (reply == kRefused) return;
    bool owner = false;
    for (const auto& [id, account] : accounts)
        owner = owner || body.find("&id=" + id + "&pa=" + account.pass + "&v0=") != body.npos;
    const size_t tab = reply.find('\t');
    long long players = 0, place = 0;
    if (!owner) {
        fault = "a score without an account's password was taken";
    } else if (reply.compare(0, 2, kOk) != 0 || tab == std::string::npos ||
               std::sscanf(reply.c_str() + 2, "%lld", &players) != 1 ||
               std::sscanf(reply.c_str() + tab + 1, "%lld", &place) != 1 || place < 1 ||
               place > players || players > static_cast<long long>(accounts.size())) {
        fault = "a score reply is not the players and a place among them";
    }
}

// An upload is stored only with an account's password and only when the game can load it.
void Server::send(std::string_view body) {
    const std::string reply = service->sendExchange(body);
    if (reply == kRefused) return;
    const std::string_view head = body.substr(0, body.find("&data=") + 6);
    const auto* a = exactly(accounts, head, "id=", "&pass=", "&apl=tarvo&data=");
    if (reply != kOk || a == nullptr) {
        fault = "an upload without an account's password was stored";
        return;
    }
    std::string record(body.substr(head.size()));
    if (record.size() != static_cast<size_t>(World::SAVE_RECORD_BYTES)) {
        fault = "an upload of another size was stored";
        return;
    }
    record.replace(kPassOffset, kPassBytes, kPassBytes, '\0');
    accounts[a->first].save = record;
}

// A download brings the account's last upload, without its password, and the game loads it.
void Server::receive(std::string_view body) {
    const std::string reply = service->receiveExchange(body);
    if (reply == kRefused) return;
    const auto* a = exactly(accounts, body, "id=", "&pass=", "&apl=tarvo");
    if (a == nullptr) {
        fault = "a download without an account's password was answered";
    } else if (!a->second.save || reply != kOk + *a->second.save) {
        fault = "a download did not bring the account's last upload";
    } else {
        const std::vector<int8_t> record(reply.begin() + 2, reply.end());
        if (World::checkSaveRecord(record) != 1) fault = "a download does not load";
    }
}

// The form's body as posted: a body over the limit never reaches the page. A sound
// registration makes the account; every other is refused; the page shows what was typed only
// escaped.
void Server::entry(std::string_view body) {
    if (body.size() > server::Service::BODY_LIMIT) return;
    httplib::Response res;
    service->entryForm(body, "", res);
    const std::string id = server::formField(body, "id");
    const std::string pass = server::formField(body, "pass");
    const std::string nick = server::formField(body, "nick");
    const bool sound = server::isValidLogin(id) && server::isValidPassword(pass) &&
                       server::isValidNickname(nick) && accounts.count(id) == 0;
    if (res.status != (sound ? 200 : 400)) {
        fault = sound ? "a sound registration was refused" : "an unsound registration was taken";
    } else if (!isUtf8(res.body)) {
        fault = "the registration page is not UTF-8";
    } else if (!sameMarkup(res.body, sound ? server::entryDonePage("a", "a")
                                           : server::entryPage("a", "a", "a"))) {
        fault = "the registration page shows typed text as markup";
    }
    if (res.status == 200) accounts[id] = {pass, nick, std::nullopt};
}

// The ranking list shows whatever comments were sent as UTF-8 text, never as markup.
void Server::checkRanking() {
    std::vector<server::RankRow> rows = store->ranking(0, server::kRanksPerPage);
    const int64_t players = store->rankedPlayers();
    const std::string page = server::rankingPage(rows, 1, players);
    for (server::RankRow& r : rows)
        r.nickname = r.comment = "a";
    if (!isUtf8(page)) {
        fault = "the ranking page is not UTF-8";
    } else if (!sameMarkup(page, server::rankingPage(rows, 1, players))) {
        fault = "the ranking page shows a comment or nickname as markup";
    }
}

}  // namespace

std::string RequestInput::run(const uint8_t* data, size_t size) {
    Server s;
    size_t at = 0;
    while (s.fault.empty() && at < size) {
        const Kind kind = static_cast<Kind>(data[at] % KINDS);
        size_t length = 0;
        if (at + 1 < size) length = size_t{data[at + 1]} << 8;
        if (at + 2 < size) length |= data[at + 2];
        at += 3;
        if (at > size) at = size;
        if (length > size - at) length = size - at;
        s.take(kind, std::string_view(reinterpret_cast<const char*>(data) + at, length));
        at += length;
    }
    if (s.fault.empty()) s.checkRanking();
    return s.fault;
}
