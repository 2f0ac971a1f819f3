#pragma once
// One saved record put through the game the way the fuzz target and the corpus replay both do:
// the start-up read and a continue, straight from memory through the loader's own checks, on a
// game object that still holds whatever came before; then a continued game is played for a few
// game hours, and what it has become must save and continue again.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "world/World.h"

namespace record_check {

// Game hours a continued record is played: each crosses an hour's passenger renewal and
// development, and lets every train run, stop and board.
constexpr int kHours = 1;

// Calls f on every array of the world that a save record holds.
template <class F>
void forRecordFields(const World& g, F&& f) {
    f(g.m_sba), f(g.LoginID), f(g.LoginPass), f(g.m_swa), f(g.m_la), f(g.m_sbaMapTyp);
    f(g.m_sbaMapPrm), f(g.m_sbaMapPr2), f(g.m_sbaMapVal), f(g.PointDD), f(g.PointY);
    f(g.PointX), f(g.RndMap), f(g.StationDD), f(g.StationY), f(g.StationX), f(g.StationPDH);
    f(g.StationPDO), f(g.StationPLM), f(g.StationPTM), f(g.TrainY), f(g.TrainX), f(g.TrainV);
    f(g.TrainC), f(g.TrainaSS), f(g.TrainaPaH), f(g.TrainaPaO), f(g.TrainSP), f(g.TrainTyp);
    f(g.TrainClr), f(g.BuyTrainClr);
}

// A copy of everything a record can change in the game, kept in a buffer that lives between
// inputs (a load changes nothing else): a load that takes nothing must leave it as it was.
class WorldBytes {
public:
    void take(const World& g) {
        bytes_.clear();
        forRecordFields(g, [this](const auto& a) {
            const auto* p = reinterpret_cast<const unsigned char*>(a.data());
            bytes_.insert(bytes_.end(), p, p + sizeof a);
        });
    }
    bool same(const World& g) const {
        size_t at = 0;
        bool same = true;
        forRecordFields(g, [&](const auto& a) {
            same = same && at + sizeof a <= bytes_.size() &&
                   std::memcmp(bytes_.data() + at, a.data(), sizeof a) == 0;
            at += sizeof a;
        });
        return same && at == bytes_.size();
    }

private:
    std::vector<unsigned char> bytes_;
};

// Takes the bytes as a save record and plays what it continues; the rule that broke, or nullptr.
inline const char* takeAndPlay(World& g, const uint8_t* data, size_t size) {
    const auto* first = reinterpret_cast<const int8_t*>(data);
    const std::vector<int8_t> bytes(first, first + size);
    // What the game remembers outside the record starts the same for every input, so a failure
    // found after many inputs repeats with the one input alone.
    g.RND_type = 1;
    g.RND_count = 0;
    g.m_iBeforeMonth = 0;

    static WorldBytes before;
    before.take(g);
    const int head = g.setSaveRecord(bytes, 0);
    if (head < 0) return before.same(g) ? nullptr : "a refused record changed the world";
    before.take(g);
    const int whole = g.setSaveRecord(bytes, 1);
    if (whole < 0) return "the continue refused a record the start-up read took";
    if (whole != 1) {
        if (!before.same(g)) return "a continue that found no game changed the world";
        return nullptr;
    }
    const std::vector<int8_t> taken = g.getSaveRecord(1);
    if (taken.size() > bytes.size() || !std::equal(taken.begin(), taken.end(), bytes.begin()))
        return "a continued game does not save back to the bytes it came from";

    // Play on from the record, as a player who releases the pause would.
    g.m_sba[SB_HOLD] = 0;
    for (int h = 0; h < kHours; h++)
        g.runClock(World::HOUR_MS);

    // Whatever the game made of it saves as a whole record that continues.
    g.m_sba[SB_SAVED] = 1;
    g.m_sba[SB_WHOLE] = 1;
    g.m_sba[SB_HOLD] = static_cast<int8_t>(g.m_sba[SB_HOLD] & 1);
    const std::vector<int8_t> played = g.getSaveRecord(1);
    if (g.setSaveRecord(played, 1) != 1) return "a game played on from a record does not continue";
    return nullptr;
}

}  // namespace record_check
