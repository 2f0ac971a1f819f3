#include "tools/sim/Scenario.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/Calendar.h"
#include "texts/Texts.h"
#include "world/World.h"

namespace {

// The words of one script line, without its comment.
std::vector<std::string> words(const std::string& line) {
    std::string text = line.substr(0, line.find('#'));
    std::istringstream in(text);
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s);
    return w;
}

// A decimal argument; false when it is not a whole number in int range.
bool number(const std::string& s, long& v) {
    if (s.empty()) return false;
    size_t used = 0;
    try {
        v = std::stol(s, &used);
    } catch (...) {
        return false;
    }
    return used == s.size() && v >= -2147483648L && v <= 2147483647L;
}

// Puts the 2D cursor on a map cell with the scroll offset 0.
void cursor(World& g, cmd::Cell at) {
    g.m_swa[SW_SCROLL_Y] = g.m_swa[SW_SCROLL_X] = 0;
    g.m_swa[SW_SCREEN_Y] = g.m_swa[SW_CURSOR_Y] = static_cast<int16_t>(at.y);
    g.m_swa[SW_SCREEN_X] = g.m_swa[SW_CURSOR_X] = static_cast<int16_t>(at.x);
}

// One clock-routine frame of one game hour, as a player who releases any pause would see it.
void runHour(World& g) {
    g.m_sba[SB_HOLD] = 0;
    g.runClock(World::HOUR_MS);
}

// The script's words for the player's commands, with the numbers each takes and the command
// they make. A command on a map cell puts the cursor there, as the player's cursor would stand
// after giving it: that cell is `cursor`, or none.
struct PlayerCommand {
    const char* name;
    size_t args;
    cmd::Command (*make)(const std::vector<int>& a);
    bool (*cursor)(const std::vector<int>& a, cmd::Cell& at);
};

bool noCursor(const std::vector<int>&, cmd::Cell&) {
    return false;
}
bool firstCell(const std::vector<int>& a, cmd::Cell& at) {
    at = {a[0], a[1]};
    return true;
}
bool secondCell(const std::vector<int>& a, cmd::Cell& at) {
    at = {a[2], a[3]};
    return true;
}

const PlayerCommand kPlayerCommands[] = {
    {"track", 4,
     [](const std::vector<int>& a) -> cmd::Command {
         return cmd::LayTrack{{a[0], a[1]}, {a[2], a[3]}};
     },
     secondCell},
    {"removetrack", 2,
     [](const std::vector<int>& a) -> cmd::Command {
         return cmd::RemoveTrack{{a[0], a[1]}};
     },
     firstCell},
    {"station", 2,
     [](const std::vector<int>& a) -> cmd::Command {
         return cmd::BuildStation{{a[0], a[1]}};
     },
     firstCell},
    {"removestation", 2,
     [](const std::vector<int>& a) -> cmd::Command {
         return cmd::RemoveStation{{a[0], a[1]}};
     },
     firstCell},
    {"buyland", 4,
     [](const std::vector<int>& a) -> cmd::Command {
         return cmd::BuyLand{{a[0], a[1]}, {a[2], a[3]}};
     },
     secondCell},
    {"sellland", 4,
     [](const std::vector<int>& a) -> cmd::Command {
         return cmd::SellLand{{a[0], a[1]}, {a[2], a[3]}};
     },
     secondCell},
    {"buytrain", 2,
     [](const std::vector<int>& a) -> cmd::Command {
         return cmd::BuyTrain{a[0], a[1]};
     },
     noCursor},
    {"placetrain", 4,
     [](const std::vector<int>& a) -> cmd::Command {
         return cmd::PlaceTrain{a[0], {a[1], a[2]}, a[3]};
     },
     noCursor},
    {"removetrain", 1,
     [](const std::vector<int>& a) -> cmd::Command { return cmd::RemoveTrain{a[0]}; }, noCursor},
    {"selltrain", 1, [](const std::vector<int>& a) -> cmd::Command { return cmd::SellTrain{a[0]}; },
     noCursor},
    {"turntrain", 2,
     [](const std::vector<int>& a) -> cmd::Command {
         return cmd::TurnTrain{a[0], a[1]};
     },
     noCursor},
    {"point", 4,
     [](const std::vector<int>& a) -> cmd::Command {
         return cmd::SetSwitch{{a[0], a[1]}, a[2], a[3]};
     },
     noCursor},
    {"stop", 4,
     [](const std::vector<int>& a) -> cmd::Command {
         return cmd::SetStopRule{{a[0], a[1]}, a[2], a[3]};
     },
     noCursor},
};

// The player's command a script word names, or none.
const PlayerCommand* playerCommand(const std::string& name) {
    for (const PlayerCommand& c : kPlayerCommands) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

}  // namespace

int Scenario::run(World& g, std::istream& script, std::ostream& err, const std::string& base) {
    int refused = 0;
    int lineNo = 0;
    for (std::string line; std::getline(script, line);) {
        lineNo++;
        std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        const std::string& verb = w[0];
        std::vector<long> a;
        bool numeric = true;
        for (size_t i = 1; i < w.size(); i++) {
            long v = 0;
            if (verb != "save" && !number(w[i], v)) numeric = false;
            a.push_back(v);
        }
        auto refuse = [&](const std::string& why) {
            err << "line " << lineNo << ": " << verb << ": " << why << "\n";
            refused++;
        };
        auto want = [&](size_t n) {
            if (a.size() != n || !numeric) {
                refuse("expects " + std::to_string(n) + " number(s)");
                return false;
            }
            return true;
        };

        if (verb == "seed") {
            if (!want(1)) continue;
            g.RND_type = static_cast<int32_t>(a[0]);
            g.RND_count = 0;
        } else if (verb == "newgame") {
            if (!want(0)) continue;
            g.newGame();
            g.turnMonth();
        } else if (verb == "run") {
            if (!want(1)) continue;
            for (long h = 0; h < a[0] && g.m_la[LA_CLOCK] != World::GAME_END; h++)
                runHour(g);
        } else if (verb == "end") {
            if (!want(0)) continue;
            while (g.m_la[LA_CLOCK] != World::GAME_END)
                runHour(g);
        } else if (verb == "save") {
            if (w.size() != 2) {
                refuse("expects a file name");
                continue;
            }
            // The record a save of the whole game writes, with the flags a save sets, goes where
            // the script names.
            g.markSaved(1);
            const std::vector<int8_t> record = g.getSaveRecord(1);
            std::ofstream file(std::filesystem::path(base) / w[1],
                               std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(record.data()),
                       static_cast<std::streamsize>(record.size()));
            file.close();
            if (!file) refuse("cannot write " + w[1]);
        } else if (const PlayerCommand* pc = playerCommand(verb)) {
            if (!want(pc->args)) continue;
            const std::vector<int> v(a.begin(), a.end());
            const cmd::Command command = pc->make(v);
            const cmd::Outcome checked = g.check(command);
            if (!checked) {
                refuse(texts::utf8(*checked.refused, Language::English));
                continue;
            }
            cmd::Cell at;
            if (pc->cursor(v, at)) cursor(g, at);
            g.apply(command);
        } else {
            refuse("unknown command");
        }
    }
    return refused;
}

void Scenario::report(const World& g, std::ostream& out) {
    Calendar c = Calendar::getInstance();
    c.setTimeInMillis(g.m_la[LA_CLOCK]);
    char date[64];
    std::snprintf(date, sizeof date, "%02d/%02d/%02d %02d:%02d", c.get(Calendar::YEAR) - 1969,
                  c.get(Calendar::MONTH) + 1, c.get(Calendar::DATE), c.get(Calendar::HOUR_OF_DAY),
                  c.get(Calendar::MINUTE));
    int64_t passengers = 0;
    for (int i = 0; i < World::STATIONS; i++) {
        if (g.StationY[i] != -1) passengers += g.StationPTM[i];
    }
    int trains = 0;
    for (int n = 0; n < World::TRAINS; n++) {
        if (g.TrainY[n] >= 0) trains++;
    }
    out << "date " << date << "\n";
    out << "funds " << g.m_la[LA_FUNDS] << "\n";
    out << "assets " << g.m_la[LA_ASSETS] << "\n";
    out << "score " << g.m_la[LA_FUNDS] + g.m_la[LA_ASSETS] << "\n";
    out << "passengers " << passengers << "\n";
    out << "trains " << trains << "\n";
}
