// Feeds arbitrary bytes to the game as its save record, straight from memory through the
// loader's checks, with one game object for every input: a refused record changes nothing, a
// continued game saves back to its very bytes, plays on for a few game hours under the
// sanitizers, and saves as a record that continues again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "record_check.h"
#include "world/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Made once: building a game object costs far more than checking a record.
    static World* const game = new World();
    if (const char* broken = record_check::takeAndPlay(*game, data, size)) {
        std::fprintf(stderr, "load_fuzz: %s\n", broken);
        std::abort();
    }
    return 0;
}
