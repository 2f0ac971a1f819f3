// Feeds arbitrary bytes to the game as the service's replies to login, score sending and
// download (see ReplyInput.h for an input's form): whatever the service says, the game reads
// no byte it does not own, takes only what the reply format gives, and draws the result.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "fuzz/ReplyInput.h"

namespace {

std::unique_ptr<ReplyInput> g_input;

}  // namespace

// The game boots once, in a directory of its own: booting reads the save file of the
// working directory, and the replies never write one.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    namespace fs = std::filesystem;
    const fs::path work = fs::current_path();
    const fs::path dir = fs::temp_directory_path() /
                         ("valmore-reply-fuzz-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    fs::current_path(dir);
    g_input = std::make_unique<ReplyInput>();
    fs::current_path(work);
    fs::remove_all(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = g_input->run(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "reply_fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
