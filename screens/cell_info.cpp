// The map information: a cell's kind, land, junction, station and train, in words.
#include "screens/cell_info.h"

#include "game/MainCanvas.h"
#include "screens/legend.h"
#include "texts/JText.h"

namespace {

constexpr int kSlots = 48;            // half-hours of a timetable's day
constexpr int kMinuteMs = 60000;      // a game minute
constexpr int kForestClearing = 100;  // what clearing a forest cell adds to its price

J_String number(int64_t n) {
    return MainCanvas::LongToFundString(n, 0);
}

// The time a half-hour slot begins, "07:30".
J_String slotTime(int slot) {
    J_String s = MainCanvas::IntToString(slot / 2, 2, '0');
    s += slot % 2 == 0 ? ":00" : ":30";
    return s;
}

// Whether cell (y, x) is a junction: track with three ways.
bool isJunction(const World& w, int y, int x) {
    return w.getMapTyp(y, x) == CELL_TRACK && World::countBitByte(w.getMapPrm(y, x) & 0xFF) == 3;
}

// The name the legend gives the cell's kind; track, junctions and stations have short names of
// their own.
J_String kindName(const World& w, int y, int x) {
    const int kind = w.getMapTyp(y, x);
    if (kind == CELL_TRACK)
        return jtext(isJunction(w, y, x) ? Text::InfoJunction : Text::InfoTrack);
    if (kind == CELL_STATION) return jtext(Text::InfoStation);
    for (const LegendRow& row : kLegend) {
        if (row.firstKind != kNoKind && kind >= row.firstKind && kind <= row.lastKind) {
            const J_String name = jtext(row.name);
            if (!isBuilding(kind)) return name;
            const int level = kind - row.firstKind + 1;
            return jformat(Text::InfoLevel, {name, MainCanvas::IntToString(level, 0, ' ')});
        }
    }
    return J_String("");
}

// What the land costs to buy, clearing included, or what selling it brings.
J_String landLine(const World& w, int y, int x) {
    const int kind = w.getMapTyp(y, x);
    const int64_t value = w.getLandValue(y, x);
    if (w.isBuyLand(y, x)) {
        const int64_t clearing =
            (kind == CELL_FOREST ? kForestClearing : 0) + World::getBuildingPrice(kind);
        return jformat(Text::InfoForSale, {number(value + clearing)});
    }
    if (kind == CELL_OWN) return jformat(Text::InfoOwnLand, {number(value * 95 / 100)});
    return jtext(Text::InfoOwnBuilt);
}

// The way a junction is set in half-hour `slot`: 0 straight on, 1 to its curve.
int junctionWay(const World& w, int j, int slot) {
    return World::toBitFromASB(w.PointDD.data(), j * kSlots + slot);
}

J_String wayName(int way) {
    return jtext(way == 0 ? Text::InfoWayStraight : Text::InfoWayCurve);
}

// How a junction is set now and when it next changes; a junction without a timetable of its
// own runs straight on all day.
J_String junctionLine(const World& w, int y, int x) {
    const int j = w.searchPointIndex(y, x);
    const int now = w.getDiaTime(0);
    const int way = j < 0 ? 0 : junctionWay(w, j, now);
    for (int k = 1; j >= 0 && k < kSlots; k++) {
        const int slot = (now + k) % kSlots;
        if (junctionWay(w, j, slot) != way) {
            return jformat(Text::InfoJunctionNow, {wayName(way), wayName(1 - way), slotTime(slot)});
        }
    }
    return jformat(Text::InfoJunctionAllDay, {wayName(way)});
}

// What a train arriving now does at station st, as the stop rule of this half-hour has it.
Text ruleNow(const World& w, int st) {
    const int r = w.StationDD[st * kSlots + w.getDiaTime(0)];
    if (r == RULE_SHORT_STOP) return Text::InfoRuleStop10;
    if (r == RULE_PASS) return Text::InfoRulePass;
    return (r & RULE_MASK) == RULE_TURN_BACK ? Text::InfoRuleTurnBack : Text::InfoRuleStop;
}

void stationLines(const World& w, int y, int x, std::vector<J_String>& lines) {
    const int st = w.searchStationIndex(y, x);
    if (st < 0) return;
    lines.push_back(jformat(Text::InfoStationNow, {jtext(ruleNow(w, st))}));
    lines.push_back(
        jformat(Text::InfoStationPassengers, {number(w.StationPTM[st]), number(w.StationPLM[st])}));
    const World::Reach reach = w.stationReach(y, x);
    lines.push_back(jformat(Text::ReachCounts, {MainCanvas::IntToString(reach.homes, 0, ' '),
                                                MainCanvas::IntToString(reach.offices, 0, ' ')}));
}

J_String moneyLine(Text text, const World::TrainMoney& m) {
    return jformat(text, {number(m.fares), number(m.running()), number(m.fares - m.running())});
}

void trainLines(const World& w, int n, std::vector<J_String>& lines) {
    const int model = w.TrainTyp[n];
    lines.push_back(jformat(Text::InfoTrain,
                            {MainCanvas::IntToString(n + 1, 0, ' '),
                             MainCanvas::IntToString(World::getTrainSpeed(model), 0, ' '),
                             MainCanvas::IntToString(World::getTrainCellsPerHour(model), 0, ' ')}));
    lines.push_back(jformat(Text::InfoTrainAboard, {number(w.getTrainP(n))}));
    lines.push_back(moneyLine(Text::InfoTrainThisMonth, w.m_aTrainNow[n]));
    lines.push_back(moneyLine(Text::InfoTrainLastMonth, w.m_aTrainLast[n]));
    if (w.TrainSP[n] < 0) {
        // The stop timer counts up to 0 from below; a part of a minute counts as a minute.
        const int64_t left = -static_cast<int64_t>(w.TrainSP[n]);
        lines.push_back(
            jformat(Text::InfoTrainStanding, {number((left + kMinuteMs - 1) / kMinuteMs)}));
    } else {
        const Text way = static_cast<Text>(static_cast<int>(Text::DirNorth) + (w.TrainV[n] & 7));
        lines.push_back(jformat(Text::InfoTrainHeading, {jtext(way)}));
    }
}

}  // namespace

std::vector<J_String> cellInfo(const World& w, int y, int x) {
    std::vector<J_String> lines;
    if (y < 0 || y >= World::MAP || x < 0 || x >= World::MAP) return lines;
    lines.push_back(jformat(Text::InfoCell, {kindName(w, y, x), MainCanvas::IntToString(x, 0, ' '),
                                             MainCanvas::IntToString(y, 0, ' ')}));
    lines.push_back(landLine(w, y, x));
    if (isJunction(w, y, x)) lines.push_back(junctionLine(w, y, x));
    if (w.getMapTyp(y, x) == CELL_STATION) stationLines(w, y, x, lines);
    const int n = w.getMapTrain(y, x);
    if (n >= 0) trainLines(w, n, lines);
    return lines;
}
