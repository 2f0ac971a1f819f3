// The money history kept in a file beside the save: the months the money book closed and the
// book of the month under way, tied to one game at one moment so that a continued game shows
// its own past. The save record never holds it.
#include <sstream>
#include <string>

#include "world/World.h"

namespace {

constexpr const char* kHeading = "valmore money history 1";
// More months than a game of ten years closes, for a file that is not ours.
constexpr size_t kMostMonths = 240;

bool readBook(std::istream& in, std::array<int64_t, World::BOOKS>& book) {
    for (int64_t& v : book) {
        if (!(in >> v) || v < -World::MONEY_LIMIT || v > World::MONEY_LIMIT) return false;
    }
    return true;
}

void writeBook(std::ostream& out, const std::array<int64_t, World::BOOKS>& book) {
    for (int64_t v : book)
        out << ' ' << v;
}

}  // namespace

// A number that tells one game from another for as long as it is played: its cell order, drawn
// when the map was made and never changed after.
uint64_t World::gameMark() const {
    uint64_t h = 14695981039346656037ULL;
    for (int16_t c : RndMap) {
        h ^= static_cast<uint16_t>(c);
        h *= 1099511628211ULL;
    }
    return h;
}

// The money history as its file holds it: the game and the moment it belongs to, this month's
// and last month's books, one line for each closed month, then one for each train slot with
// figures this month or last.
std::string World::getMoneyHistory() const {
    std::ostringstream out;
    out << kHeading << "\ngame " << gameMark() << "\nat " << m_la[LA_CLOCK] << ' ' << m_la[LA_FUNDS]
        << "\nnow";
    writeBook(out, m_laBookNow);
    out << "\nlast";
    writeBook(out, m_laBookLast);
    out << '\n';
    for (const MonthMoney& m : m_vMonths) {
        out << "month " << m.month;
        writeBook(out, m.book);
        out << ' ' << m.funds << '\n';
    }
    // The trains' figures, for the slots that have any; a file from before they were kept has
    // none, and its trains start from 0.
    for (int n = 0; n < TRAINS; n++) {
        const TrainMoney& a = m_aTrainNow[n];
        const TrainMoney& b = m_aTrainLast[n];
        if (a.fares == 0 && a.runningUnits == 0 && b.fares == 0 && b.runningUnits == 0) continue;
        out << "train " << n << ' ' << a.fares << ' ' << a.runningUnits << ' ' << b.fares << ' '
            << b.runningUnits << '\n';
    }
    out << "end\n";
    return out.str();
}

// Takes a money history from its file when it is whole and belongs to this game as it stands
// (the same cell order, clock and funds); otherwise the books stay as they are.
World::HistoryTaken World::setMoneyHistory(const std::string& text) {
    std::istringstream in(text);
    std::string line, word;
    if (!std::getline(in, line) || line != kHeading) return HistoryTaken::Unreadable;
    uint64_t mark = 0;
    int64_t clock = 0, funds = 0;
    std::array<int64_t, BOOKS> now{}, last{};
    if (!(in >> word) || word != "game" || !(in >> mark)) return HistoryTaken::Unreadable;
    if (!(in >> word) || word != "at" || !(in >> clock >> funds)) return HistoryTaken::Unreadable;
    if (!(in >> word) || word != "now" || !readBook(in, now)) return HistoryTaken::Unreadable;
    if (!(in >> word) || word != "last" || !readBook(in, last)) return HistoryTaken::Unreadable;
    std::vector<MonthMoney> months;
    std::array<TrainMoney, TRAINS> trainsNow{}, trainsLast{};
    int lastTrain = -1;
    for (;;) {
        if (!(in >> word)) return HistoryTaken::Unreadable;
        if (word == "end") break;
        if (word == "train") {
            // Each slot once, in slot order, after the months.
            int n = -1;
            if (!(in >> n) || n <= lastTrain || n >= TRAINS) return HistoryTaken::Unreadable;
            TrainMoney& a = trainsNow[n];
            TrainMoney& b = trainsLast[n];
            if (!(in >> a.fares >> a.runningUnits >> b.fares >> b.runningUnits))
                return HistoryTaken::Unreadable;
            for (const TrainMoney& m : {a, b}) {
                if (m.fares < 0 || m.fares > MONEY_LIMIT || m.runningUnits < 0 ||
                    m.running() > MONEY_LIMIT) {
                    return HistoryTaken::Unreadable;
                }
            }
            lastTrain = n;
            continue;
        }
        if (lastTrain >= 0) return HistoryTaken::Unreadable;
        MonthMoney m;
        if (word != "month" || months.size() >= kMostMonths || !(in >> m.month) ||
            !readBook(in, m.book) || !(in >> m.funds)) {
            return HistoryTaken::Unreadable;
        }
        // Months follow one another in the order they closed.
        if (!months.empty() && m.month <= months.back().month) return HistoryTaken::Unreadable;
        months.push_back(m);
    }
    if (in >> word) return HistoryTaken::Unreadable;
    if (mark != gameMark() || clock != m_la[LA_CLOCK] || funds != m_la[LA_FUNDS])
        return HistoryTaken::OtherGame;
    m_laBookNow = now;
    m_laBookLast = last;
    m_vMonths = std::move(months);
    m_aTrainNow = trainsNow;
    m_aTrainLast = trainsLast;
    return HistoryTaken::Taken;
}
