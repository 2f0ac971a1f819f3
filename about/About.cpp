#include "about/About.h"

#include <cstdio>
#include <cstring>

namespace about {

// The commit the build was made from, written by the build (cmake/GitCommit.cmake); empty
// outside a checkout.
extern const char* const kCommit;

std::string version() {
    std::string v = VALMORE_VERSION;
    if (kCommit[0] != '\0') v += std::string(" (git ") + kCommit + ")";
    return v;
}

bool answered(int argc, char** argv, const char* program, const char* help) {
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", program, version().c_str());
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(help, stdout);
            return true;
        }
    }
    return false;
}

}  // namespace about
