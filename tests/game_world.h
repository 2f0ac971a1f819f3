#pragma once
// The world fixtures on the game object: they set up and read the world it owns.

#include "game/MainCanvas.h"
#include "tests/world/blank_world.h"

inline World& worldOf(MainCanvas& g) {
    return g.m_world;
}
