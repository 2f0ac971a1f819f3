#pragma once
// What one building gives a departing train: the hour's weight, the draw, its boarding counter,
// its ring and level. The boarding walk and the rules it is checked against share it.
#include <cstdint>

#include "world/names.h"

namespace boarding {

// Boarding weight of each hour of the day.
inline constexpr int kHourWeight[24] = {15, 5,  2,  1,  5,  10, 30, 40, 50, 40, 20, 10,
                                        10, 10, 10, 10, 15, 25, 35, 40, 40, 30, 25, 20};

inline bool isResidential(int typ) {
    return typ >= CELL_HOME && typ <= CELL_HOME_TOP;
}

inline bool isOffice(int typ) {
    return typ >= CELL_OFFICE && typ <= CELL_OFFICE_TOP;
}

// The cell index of (y, x), or -1 off the map.
inline int cellAt(int y, int x) {
    return static_cast<unsigned>(y) < 64u && static_cast<unsigned>(x) < 64u ? y * 64 + x : -1;
}

// The hour's weight and whether it is the building kind's quiet time (homes after noon and in
// the small hours, offices in the morning).
struct HourOfBoarding {
    int h;
    int weight;
    bool quiet[2];
    // A clock before 1970 never arises in play; its hour is still kept inside the day.
    explicit HourOfBoarding(int hour) : HourOfBoarding(hour % 24 + (hour % 24 < 0 ? 24 : 0), 0) {}

private:
    HourOfBoarding(int h, int)
        : h(h), weight(kHourWeight[h]), quiet{h <= 2 || h >= 12, h >= 3 && h <= 11} {}
};

// What a building whose boarding counter is counter, of level weight lw (2^L x (L + 1)) in
// ring l, sends as passengers of kind pt, in sixteenths weighted by level, given its draw r
// (0..49); raises its boarding counter.
inline int boardingShare(int8_t& counter, int r, int lw, int l, const HourOfBoarding& h, int pt) {
    int b = h.weight;
    b = b * (r + 200) / 200;
    b = b * (100 - counter) / 100;
    b = b * (16 - l) / 16;
    if (h.quiet[pt]) b /= 16;
    counter = static_cast<int8_t>(counter + b);
    return b * lw;
}

// Level weight of a building at departure: 2^L x (L + 1) for its level L, 0..6.
inline int levelWeight(int lv) {
    return (1 << lv) * (lv + 1);
}

}  // namespace boarding
