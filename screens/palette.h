#pragma once
// The colours the map views draw with, shared with the legend that names them.

// The 2D map: the space beyond the map (the sea), the track's centre line, and the fill of
// each cell kind: own land, vacant lot, field, forest, track, station, then homes and offices
// growing darker with their level.
constexpr int kMapSea = 0x000066;
constexpr int kTrack = 0xFFFFFF;
// The 2D marks drawn over the cells: the way a junction is set now, a station's platform, and
// the front of a train.
constexpr int kJunctionWay = 0x00FFFF;
constexpr int kStationMark = 0x333333;
constexpr int kTrainFront = 0x000000;

// The width of the track's light line at a cell size: three pixels, and a twelfth of the cell on
// large cells, always odd so that it lies centred on the cell.
constexpr int railWidth(int cell) {
    return (cell / 12 > 3 ? cell / 12 : 3) | 1;
}
// Trains and stations stay this many pixels wide however small the cells are.
constexpr int kMinMark = 9;
constexpr int kCellColor[20] = {
    0xDDCC66,
    0xAA9933,
    0x66EE33,
    0x449955,
    0xDDCC66,
    0x999999,
    0xCCCCFF - 0 * 0x222200,
    0xCCCCFF - 1 * 0x222200,
    0xCCCCFF - 2 * 0x222200,
    0xCCCCFF - 3 * 0x222200,
    0xCCCCFF - 4 * 0x222200,
    0xCCCCFF - 5 * 0x222200,
    0xCCCCFF - 6 * 0x222200,
    0xFFCCCC - 0 * 0x002222,
    0xFFCCCC - 1 * 0x002222,
    0xFFCCCC - 2 * 0x002222,
    0xFFCCCC - 3 * 0x002222,
    0xFFCCCC - 4 * 0x002222,
    0xFFCCCC - 5 * 0x002222,
    0xFFCCCC - 6 * 0x002222,
};

// The 3D view: the sea, the station platform, the trains' roofs, and the ground of each cell
// kind: own land, vacant lot, field, forest, track, station; every building stands on a
// vacant lot.
constexpr int kSea3D = 0x000066;
constexpr int kPlatformSide = 0xAAAAAA;
constexpr int kPlatformTop = 0xBBBBBB;
constexpr int kTrainRoof = 0x999999;
constexpr int kGroundColor[6] = {0xDDCC66, 0xAA9933, 0x66EE33, 0x449955, 0xAA9988, 0xDDDDDD};
constexpr int kBuildingGround = 0xAA9933;

// A building model's side and roof colours: homes bluish and offices reddish, darker as they
// grow; the roof a little darker than the sides.
constexpr int buildingSide(bool office, int level) {
    return office ? 0xFFCCCC - level * 0x002222 : 0xCCCCFF - level * 0x222200;
}
constexpr int buildingRoof(bool office, int level) {
    return office ? 0xEECCCC - level * 0x002222 : 0xCCCCEE - level * 0x222200;
}
