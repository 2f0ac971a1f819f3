// The game's one random sequence: every random decision draws from it, in a fixed order.
#include "world/World.h"

// Seeds the sequence once per run from the real clock; the divisor count stays as it is.
void World::seedRandom(uint32_t clock) {
    RND_type = static_cast<int32_t>(clock & 0x7FFF) + 1;
}
