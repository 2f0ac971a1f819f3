// Feeds arbitrary runs of requests to the ranking server's handlers (see RequestInput.h for an
// input's form), with no sockets and a new in-memory database for every input: whatever a
// client sends, the server reads no byte it does not own, answers only in the game's replies,
// lets no one in without an account's password, keeps only games that load, and shows typed
// text on its pages only as text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/RequestInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = RequestInput().run(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "request_fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
