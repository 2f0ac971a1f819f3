#pragma once
// The rules of boarding, alighting, stopping and the movement sub-step written literally, one
// cell and one step at a time, as the fast paths of the game must reproduce them. Only the
// tests use them: the game itself never runs these.

#include <climits>
#include <cstdint>

#include "world/World.h"
#include "world/boarding.h"

namespace reference {

// What the building at (y, x) in ring l sends to a departing train as passengers of kind pt
// (0 from homes, 1 from offices), in sixteenths weighted by its level; 0 for any other cell.
// Homes send their people in the morning, offices from noon; each sends a sixteenth otherwise.
inline int takeTrain_main(World& g, int y, int x, int l, int sms, int pt) {
    using namespace boarding;
    const int yx = cellAt(y, x);
    const int typ = yx < 0 ? -1 : g.m_sbaMapTyp[yx];
    if (pt == 0 && isResidential(typ)) {
        return boardingShare(g.m_sbaMapPrm[yx], g.RND_get(50), levelWeight(typ - 6), l,
                             HourOfBoarding(g.getHour(sms) % 24), 0);
    }
    if (pt == 1 && isOffice(typ)) {
        return boardingShare(g.m_sbaMapPrm[yx], g.RND_get(50), levelWeight(typ - 13), l,
                             HourOfBoarding(g.getHour(sms) % 24), 1);
    }
    return 0;
}

// Boarding when train n's stop ends at elapsed time sms, at the station searchStopStation
// finds beside it.
inline void takeTrain(World& g, int n, int sms) {
    g.takeTrain(n, sms, g.searchStopStation(n));
}

// Alighting from train n at station st, the fares paid into the funds at once.
inline void trainGetOff(World& g, int n, int st) {
    g.addFund(g.trainGetOff_fares(n, st), World::BOOK_FARES);
}

// How many of pe passengers of kind pt the building at (y, x) in ring l takes in; 0 for any
// other cell.
inline int trainGetOff_main_main(World& g, int y, int x, int l, int pt, int pe) {
    const int yx = boarding::cellAt(y, x);
    const int typ = yx < 0 ? -1 : g.m_sbaMapTyp[yx];
    if (typ < 6 || typ > 19) return 0;
    return g.absorb(yx, typ, l, pt, pe);
}

// The stop rule of station st applied to train n, which has just run in beside it at elapsed
// time t: passengers alight, then the train stands ten minutes, waits for the next departure
// (turning back for the turn-back rule) or runs through.
inline void stopAtStation(World& g, int n, int st, int t) {
    trainGetOff(g, n, st);
    g.applyStopRule(n, st, t);
}

// Length of the next sub-step: the time until the first train on the map ends its stop or its
// time in the cell; INT_MAX with no train on the map.
inline int advanceTrain_nextCount(const World& g) {
    int64_t m = INT_MAX;
    for (int n = 0; n < World::TRAINS; n++) {
        if (g.TrainY[n] < 0) continue;
        const int64_t r = g.TrainSP[n] < 0 ? -static_cast<int64_t>(g.TrainSP[n])
                                           : static_cast<int64_t>(World::advanceTrain_timeRequired(
                                                 g.TrainV[n], g.TrainTyp[n] + 3)) -
                                                 g.TrainC[n];
        if (r < m) m = r;
    }
    return static_cast<int>(m);
}

}  // namespace reference
