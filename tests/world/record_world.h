#pragma once
// A world that uses every kind of field of the saved record, and the record's layout: where each
// field starts and how its values are written, most significant byte first.

#include <cstdint>
#include <vector>

#include "world/World.h"

namespace savedrecord {

using Bytes = std::vector<uint8_t>;

// Offsets of the fields in the record.
constexpr int kSba = 0, kLoginID = 7, kLoginPass = 22, kSwa = 37, kLa = 57, kTyp = 121, kPrm = 4217,
              kPr2 = 8313, kVal = 12409, kPointDD = 16505, kPointY = 16889, kPointX = 16953,
              kRnd = 17017, kStDD = 25209, kStY = 29049, kStX = 29129, kPDH = 29209, kPDO = 29529,
              kPLM = 29849, kPTM = 30169, kTrY = 30489, kTrX = 30529, kTrV = 30569, kTrC = 30609,
              kSS = 30769, kPaH = 32049, kPaO = 33329, kSP = 34609, kTrTyp = 34769, kClr = 34809,
              kBuyClr = 34969;
constexpr int kWhole = World::SAVE_RECORD_BYTES, kHeader = World::SAVE_HEADER_BYTES;

inline int cell(int y, int x) {
    return y * 64 + x;
}

inline Bytes be(int64_t v, int width) {
    Bytes b(static_cast<size_t>(width));
    for (int i = width - 1; i >= 0; i--) {
        b[static_cast<size_t>(i)] = static_cast<uint8_t>(v & 0xFF);
        v >>= 8;
    }
    return b;
}
inline Bytes be16(int64_t v) {
    return be(v, 2);
}
inline Bytes be32(int64_t v) {
    return be(v, 4);
}
inline Bytes be64(int64_t v) {
    return be(v, 8);
}

// A world that uses every kind of record: track with a junction and a bit-7 mask, stations,
// an orphan junction record, trains on and off the map with passengers, negative and wide
// values in every multi-byte array.
inline void buildWorld(World& g) {
    for (int yx = 0; yx < World::CELLS; yx++) {
        int kind = yx % 7 == 0 ? 3 : 2;
        int prm = 0;
        if (yx % 11 == 0) {
            kind = 6 + yx % 14;
            prm = yx % 106 - 6;  // the boarding counter of a house or an office
        }
        g.m_sbaMapTyp[yx] = static_cast<int8_t>(kind);
        g.m_sbaMapPrm[yx] = static_cast<int8_t>(prm);
        g.m_sbaMapPr2[yx] = static_cast<int8_t>(yx % 100);
        g.m_sbaMapVal[yx] = static_cast<int8_t>(yx % 129 - 1);
        g.RndMap[yx] = static_cast<int16_t>((yx * 1237 + 11) % World::CELLS);
    }
    g.PointY.fill(-1);
    g.StationY.fill(-1);
    g.TrainY.fill(-2);
    // A horizontal line (10, 10)..(10, 15) with a junction at (10, 12) branching up-right.
    const int masks[] = {4, 68, 70, 68, 68, 64};
    for (int i = 0; i < 6; i++)
        g.setMapTyp(10, 10 + i, CELL_TRACK, masks[i]);
    g.setMapTyp(11, 13, CELL_TRACK, 32);
    g.setMapTyp(20, 20, CELL_TRACK, 0x88);  // reads back negative
    g.PointY[0] = 10;
    g.PointX[0] = 12;
    for (int i = 0; i < 6; i++)
        g.PointDD[static_cast<size_t>(i)] = static_cast<int8_t>(0x81 + i);
    g.PointX[1] = 33;  // a free slot keeps what it held
    g.PointY[2] = 30;  // a record left behind on a cell that lost its branch
    g.PointX[2] = 30;
    // Stations in slots 0 and 2; slot 1 was freed.
    g.setMapTyp(11, 12, CELL_STATION, 0);
    g.StationY[0] = 11;
    g.StationX[0] = 12;
    g.StationX[1] = 40;
    g.setMapTyp(9, 14, CELL_STATION, 2);
    g.StationY[2] = 9;
    g.StationX[2] = 14;
    for (int i = 0; i < World::STATIONS * 48; i++)
        g.StationDD[static_cast<size_t>(i)] = static_cast<int8_t>((i / 48 + i) % 6);
    for (int i = 0; i < World::STATIONS; i++) {
        g.StationPDH[i] = 123456 + i;
        g.StationPDO[i] = 0x12345678 - i;
        g.StationPLM[i] = i * 1000;
        g.StationPTM[i] = INT32_MAX - i;
    }
    // Train 0 runs east on the line, train 2 stands west of the junction, train 1 is owned off
    // the map, slot 3 is empty but still carries a group.
    g.TrainY[0] = 10, g.TrainX[0] = 11, g.TrainV[0] = 2, g.TrainC[0] = 1000;
    g.TrainSP[0] = 0, g.TrainTyp[0] = 27, g.TrainClr[0] = 0xFF9999;
    g.TrainY[1] = -1, g.TrainX[1] = 7, g.TrainTyp[1] = 5, g.TrainClr[1] = -1;
    g.TrainY[2] = 10, g.TrainX[2] = 14, g.TrainV[2] = 6, g.TrainC[2] = 271529;
    g.TrainSP[2] = -600000, g.TrainTyp[2] = 0, g.TrainClr[2] = 0x123456;
    g.TrainaSS[0] = 0, g.TrainaPaH[0] = 300, g.TrainaPaO[0] = 12;
    g.TrainaSS[1] = 2, g.TrainaPaH[1] = 5, g.TrainaPaO[1] = 0;
    g.TrainaSS[3 * 16] = 2, g.TrainaPaH[3 * 16] = 7, g.TrainaPaO[3 * 16] = 32767;
    for (int i = 640; i < 1280; i++)
        g.TrainaSS[static_cast<size_t>(i)] = static_cast<int8_t>(i);  // stored as it is
    for (int t = 0; t < World::MODELS; t++)
        g.BuyTrainClr[t] = t * 0x010203 - 5;
    g.m_sba = {0, 0, 1, 5, 25, 1, 0};
    g.LoginID = {'p', 'l', 'a', 'y', 'e', 'r', '0', '1'};
    g.LoginPass = {static_cast<int8_t>(0x82), static_cast<int8_t>(0xA0), 'p', 'w'};
    g.m_swa = {4095, 48, 1023, 0, 9, 9, 8, 8, -1, -1};
    g.m_la = {World::GAME_START + 123456789,
              -12345678901LL,
              99999,
              4000000000LL,
              777,
              0x0102030405060708LL,
              -1,
              INT64_MIN};
}

}  // namespace savedrecord
