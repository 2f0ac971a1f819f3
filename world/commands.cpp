// The player's commands: what each one needs of the world before it is carried out, what it
// costs, and carrying it out through the rules of track, stations, land, trains and timetables.
#include <variant>

#include "world/World.h"

namespace {

bool onMap(cmd::Cell c) {
    return c.y >= 0 && c.y < World::MAP && c.x >= 0 && c.x < World::MAP;
}

bool trainSlot(int n) {
    return n >= 0 && n < World::TRAINS;
}

cmd::Outcome refuse(Text why) {
    cmd::Outcome o;
    o.refused = why;
    return o;
}

cmd::Outcome costs(int64_t amount) {
    cmd::Outcome o;
    o.cost = amount;
    return o;
}

// Whether a train may head in direction v on cell (y, x): one of its track directions, or the
// direction it already runs (dir, -1 for none).
bool wayOpen(const World& w, int y, int x, int v, int dir) {
    if (v < 0 || v > 7) return false;
    const int mask = w.getMapTyp(y, x) == CELL_TRACK ? w.getMapPrm(y, x) : 0;
    return v == dir || (mask & (1 << v)) != 0;
}

// What each command needs of the world, and what it would cost; it reads the world alone.
struct Check {
    const World& w;

    // What funds and assets together can pay: every affordability test compares with it.
    int64_t score() const { return w.m_la[LA_FUNDS] + w.m_la[LA_ASSETS]; }

    cmd::Outcome operator()(const cmd::LayTrack& c) const {
        if (!onMap(c.from) || !onMap(c.to)) return refuse(Text::RefuseOffMap);
        const World::RailRun run = w.priceRail(c.from, c.to);
        // Track must cost strictly less than funds and assets together.
        if (run.price >= score()) return refuse(Text::MsgNoFunds);
        cmd::Outcome o = costs(run.price);
        o.end = run.end;
        return o;
    }
    cmd::Outcome operator()(const cmd::RemoveTrack& c) const {
        if (!onMap(c.cell)) return refuse(Text::RefuseOffMap);
        if (w.getMapTyp(c.cell.y, c.cell.x) != CELL_TRACK) return refuse(Text::RefuseNoTrack);
        return costs(World::RAIL_REMOVAL);
    }
    cmd::Outcome operator()(const cmd::BuildStation& c) const {
        if (!onMap(c.cell)) return refuse(Text::RefuseOffMap);
        const int typ = w.getMapTyp(c.cell.y, c.cell.x);
        if (typ == CELL_TRACK || typ == CELL_STATION) return refuse(Text::RefuseCannotBuild);
        if (w.searchFreeStation() < 0) return refuse(Text::MsgStationLimit);
        const int64_t cost = w.getStationCost(c.cell);
        if (score() < cost) return refuse(Text::MsgNoFunds);
        return costs(cost);
    }
    cmd::Outcome operator()(const cmd::RemoveStation& c) const {
        if (!onMap(c.cell)) return refuse(Text::RefuseOffMap);
        if (w.getMapTyp(c.cell.y, c.cell.x) != CELL_STATION) return refuse(Text::RefuseNoStation);
        return costs(World::STATION_REMOVAL);
    }
    cmd::Outcome operator()(const cmd::BuyLand& c) const {
        if (!onMap(c.corner1) || !onMap(c.corner2)) return refuse(Text::RefuseOffMap);
        const int64_t cost = w.regionPrice(c.corner1, c.corner2, true);
        if (score() < cost) return refuse(Text::MsgNoFunds);
        return costs(cost);
    }
    cmd::Outcome operator()(const cmd::SellLand& c) const {
        if (!onMap(c.corner1) || !onMap(c.corner2)) return refuse(Text::RefuseOffMap);
        // A sale brings 95% of the land's price, whatever the funds.
        return costs(-(w.regionPrice(c.corner1, c.corner2, false) * 95 / 100));
    }
    cmd::Outcome operator()(const cmd::BuyTrain& c) const {
        if (!trainSlot(c.slot)) return refuse(Text::RefuseNoTrainSlot);
        if (c.model < 0 || c.model >= World::MODELS) return refuse(Text::RefuseNoModel);
        if (w.TrainY[c.slot] != -2) return refuse(Text::RefuseSlotTaken);
        if (score() < World::getTrainPrice(c.model)) return refuse(Text::MsgNoFunds);
        return costs(World::getTrainPrice(c.model));
    }
    cmd::Outcome operator()(const cmd::PlaceTrain& c) const {
        if (!trainSlot(c.slot)) return refuse(Text::RefuseNoTrainSlot);
        if (w.TrainY[c.slot] != -1) return refuse(Text::RefuseNoTrainOffMap);
        if (!onMap(c.cell)) return refuse(Text::RefuseOffMap);
        if (w.getMapTyp(c.cell.y, c.cell.x) != CELL_TRACK ||
            w.getMapTrain(c.cell.y, c.cell.x) != -1)
            return refuse(Text::RefuseNoFreeTrack);
        if (!wayOpen(w, c.cell.y, c.cell.x, c.dir, -1)) return refuse(Text::RefuseDirection);
        // Placing costs 500, with no test of the funds.
        return costs(World::TRAIN_MOVE_CHARGE);
    }
    cmd::Outcome operator()(const cmd::TurnTrain& c) const {
        if (!trainSlot(c.slot)) return refuse(Text::RefuseNoTrainSlot);
        if (w.TrainY[c.slot] < 0) return refuse(Text::RefuseNoTrainOnMap);
        if (!wayOpen(w, w.TrainY[c.slot], w.TrainX[c.slot], c.dir, w.TrainV[c.slot]))
            return refuse(Text::RefuseDirection);
        return costs(0);
    }
    cmd::Outcome operator()(const cmd::RemoveTrain& c) const {
        if (!trainSlot(c.slot)) return refuse(Text::RefuseNoTrainSlot);
        if (w.TrainY[c.slot] < 0) return refuse(Text::RefuseNoTrainOnMap);
        return costs(World::TRAIN_MOVE_CHARGE);
    }
    cmd::Outcome operator()(const cmd::SellTrain& c) const {
        if (!trainSlot(c.slot)) return refuse(Text::RefuseNoTrainSlot);
        if (w.TrainY[c.slot] != -1) return refuse(Text::RefuseNoTrainOffMap);
        return costs(-World::getTrainRefund(w.TrainTyp[c.slot]));
    }
    cmd::Outcome operator()(const cmd::SetSwitch& c) const {
        if (!onMap(c.cell)) return refuse(Text::RefuseOffMap);
        if (w.searchPointIndex(c.cell.y, c.cell.x) < 0) return refuse(Text::RefuseNoJunction);
        if (c.halfHour < 0 || c.halfHour > 47) return refuse(Text::RefuseHalfHour);
        if (c.way < 0 || c.way > 1) return refuse(Text::RefuseSetting);
        return costs(0);
    }
    cmd::Outcome operator()(const cmd::SetStopRule& c) const {
        if (!onMap(c.cell)) return refuse(Text::RefuseOffMap);
        if (w.searchStationIndex(c.cell.y, c.cell.x) < 0) return refuse(Text::RefuseNoStation);
        if (c.halfHour < 0 || c.halfHour > 47) return refuse(Text::RefuseHalfHour);
        if (c.rule < 0 || c.rule > (RULE_TURN_BACK | RULE_DEPARTS))
            return refuse(Text::RefuseSetting);
        return costs(0);
    }
};

// Carries out a command its check took, through the rule of the same name, and puts what the
// funds lost into the outcome.
struct Apply {
    World& w;
    cmd::Outcome& o;

    void operator()(const cmd::LayTrack& c) const {
        // Laid on the map as it stands, the run may end short of the one priced where the
        // junction table fills up on the way.
        const World::RailRun run = w.constructRail(c.from, c.to);
        o.cost = run.price;
        o.end = run.end;
    }
    void operator()(const cmd::RemoveTrack& c) const { w.removeRail(c.cell); }
    void operator()(const cmd::BuildStation& c) const { w.constructStation(c.cell); }
    void operator()(const cmd::RemoveStation& c) const { w.removeStation(c.cell); }
    void operator()(const cmd::BuyLand& c) const { o.cost = w.buyTochi(c.corner1, c.corner2); }
    void operator()(const cmd::SellLand& c) const { o.cost = -w.sellTochi(c.corner1, c.corner2); }
    void operator()(const cmd::BuyTrain& c) const { w.buyTrain(c.slot, c.model); }
    void operator()(const cmd::PlaceTrain& c) const {
        w.placeTrain(c.slot, c.cell.y, c.cell.x, c.dir);
    }
    void operator()(const cmd::TurnTrain& c) const { w.turnTrain(c.slot, c.dir); }
    void operator()(const cmd::RemoveTrain& c) const { w.removeTrain(c.slot); }
    void operator()(const cmd::SellTrain& c) const { w.sellTrain(c.slot); }
    void operator()(const cmd::SetSwitch& c) const {
        const int j = w.searchPointIndex(c.cell.y, c.cell.x);
        World::setABit(w.PointDD.data() + j * 6, c.halfHour, c.way);
    }
    void operator()(const cmd::SetStopRule& c) const {
        const int i = w.searchStationIndex(c.cell.y, c.cell.x);
        w.StationDD[i * 48 + c.halfHour] = static_cast<int8_t>(c.rule);
    }
};

}  // namespace

cmd::Outcome World::check(const cmd::Command& c) const {
    return std::visit(Check{*this}, c);
}

cmd::Outcome World::apply(const cmd::Command& c) {
    cmd::Outcome o = check(c);
    if (o) std::visit(Apply{*this, o}, c);
    return o;
}
