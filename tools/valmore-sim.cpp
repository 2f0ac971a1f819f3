// valmore-sim [--lang ja|en] SCRIPT: builds a world from a scenario script, runs it headless and
// prints the figures of the game at the end, one line each.
//
// The saved game of a "save" command is written in a private working directory and
// copied to the file the script names, so a player's own save is never touched.
//
// Exits 0 when every command ran, 1 when any was refused or a save could not be written
// (their count on standard error), 2 when the script cannot be read.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "about/About.h"
#include "texts/Texts.h"
#include "tools/sim/Scenario.h"
#include "world/World.h"

namespace {

const char* const kHelp =
    "usage: valmore-sim [--lang ja|en] SCRIPT\n"
    "Plays a world alone from a scenario script and prints the game's figures at the end.\n"
    "  --lang ja|en       the language of the game's texts (Japanese by default)\n"
    "  --version, --help  print the version, or this text, and end\n"
    "See valmore-sim(6).\n";

}  // namespace

int main(int argc, char** argv) {
    if (about::answered(argc, argv, "valmore-sim", kHelp)) return 0;
    // --lang ja|en names the language of the game's texts; the figures are the same in both.
    std::optional<Language> lang = Language::Japanese;
    if (argc == 4 && std::strcmp(argv[1], "--lang") == 0) {
        lang = texts::parseLanguage(argv[2]);
        argv += 2, argc -= 2;
    }
    if (argc != 2 || !lang) {
        std::fprintf(stderr, "usage: valmore-sim [--lang ja|en] SCRIPT\n");
        return 2;
    }
    texts::setLanguage(*lang);
    std::ifstream script(argv[1]);
    if (!script) {
        std::fprintf(stderr, "valmore-sim: cannot read %s\n", argv[1]);
        return 2;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path home = fs::current_path();
    // A new folder of its own, never one that was there before: it is deleted at the end.
    std::string work = (fs::temp_directory_path(ec) / "valmore-sim-XXXXXX").string();
    if (ec || mkdtemp(work.data()) == nullptr) {
        std::fprintf(stderr, "valmore-sim: cannot make a working directory: %s\n",
                     ec ? ec.message().c_str() : std::strerror(errno));
        return 2;
    }
    fs::current_path(work);

    auto game = std::make_unique<World>();
    const int refused = Scenario::run(*game, script, std::cerr, home.string());
    Scenario::report(*game, std::cout);

    fs::current_path(home);
    fs::remove_all(work, ec);
    // A script that did not run as written must not pass for one that did.
    if (refused > 0) {
        std::fprintf(stderr, "valmore-sim: %d command%s refused or not saved\n", refused,
                     refused == 1 ? "" : "s");
        return 1;
    }
    return 0;
}
