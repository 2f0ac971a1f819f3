/*
 * Table-driven checks of the shell's command-line parsing, its window placement and the lookup of
 * the game's data folder. Each option row is parsed, placed on a 1920 x 1080 screen, and every
 * resulting field is compared.
 */
#include "shell/options.h"

#include <gtest/gtest.h>

namespace {

// One row: the argument string, then the fields expected after parsing and placing.
struct OptionCase {
    const char* args;
    int width, height, x, y, alpha, layered;
    bool popup, tool;
};

class Options : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Options, ParseAndPlace) {
    const OptionCase& c = GetParam();
    ShellOptions o = parseOptions(c.args);
    // Placement runs after parsing, so the expected position depends on the parsed size. The rows
    // fit x = (1920 - width) / 2 and y = (1080 - height) / 4; for example, 640 x 400 gives 640,
    // 170.
    placeWindow(o, 1920, 1080);
    EXPECT_EQ(o.width, c.width);
    EXPECT_EQ(o.height, c.height);
    EXPECT_EQ(o.x, c.x);
    EXPECT_EQ(o.y, c.y);
    EXPECT_EQ(o.alpha, c.alpha);
    EXPECT_EQ(o.layered, c.layered);
    EXPECT_EQ(o.popup, c.popup);
    EXPECT_EQ(o.tool, c.tool);
}

// The rows show these rules. -w accepts a separate value, but -a only an attached one, so "-a 200"
// keeps 128. Alpha keeps its low eight bits. -a sets layered to 2, or to 3 with -c. A negative -x
// is ignored, and unknown flags are skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, Options,
    ::testing::Values(OptionCase{"", 480, 480, 720, 150, 128, 0, false, false},
                      OptionCase{"-w640 -h400", 640, 400, 640, 170, 128, 0, false, false},
                      OptionCase{"-w 640", 640, 480, 640, 150, 128, 0, false, false},
                      OptionCase{"-a200", 480, 480, 720, 150, 200, 2, false, false},
                      OptionCase{"-a", 480, 480, 720, 150, 128, 2, false, false},
                      OptionCase{"-a 200", 480, 480, 720, 150, 128, 2, false, false},
                      OptionCase{"-a600", 480, 480, 720, 150, 600 & 255, 2, false, false},
                      OptionCase{"-a -c", 480, 480, 720, 150, 128, 3, false, false},
                      OptionCase{"-t -a", 480, 480, 720, 150, 128, 2, false, true},
                      OptionCase{"-p", 480, 480, 720, 150, 128, 0, true, false},
                      OptionCase{"-x-1 -y10", 480, 480, 720, 10, 128, 0, false, false},
                      OptionCase{"-x5 -q -Z", 480, 480, 5, 150, 128, 0, false, false}));

struct DataDirCase {
    const char* xdg;
    const char* home;
    const char* dir;
};

TEST(GameDataDir, FollowsTheDesktopsDataFolder) {
    // An absolute XDG folder is used as given. An unset, empty or relative one falls back to
    // home's .local/share, and with no home the result is empty.
    const DataDirCase cases[] = {
        {"/data", "/home/p", "/data/valmore"},
        {nullptr, "/home/p", "/home/p/.local/share/valmore"},
        {"", "/home/p", "/home/p/.local/share/valmore"},
        {"relative/dir", "/home/p", "/home/p/.local/share/valmore"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
    };
    for (const DataDirCase& c : cases)
        EXPECT_EQ(gameDataDir(c.xdg, c.home), c.dir) << (c.xdg ? c.xdg : "(unset)");
}

}  // namespace

// --lang takes the next word (or the one after "="), and its letters are no options of their own.
TEST(LangOption, TakesTheWordAfterIt) {
    // With no word after it, --lang yields "?". A following word that looks like a flag is still
    // taken as the language.
    const struct {
        const char* args;
        const char* lang;
        int alpha;
        bool popup;
    } cases[] = {
        {"", "", 0, false},
        {"--lang en ", "en", 0, false},
        {"-p --lang=ja ", "ja", 0, true},
        {"--lang fr -a ", "fr", 2, false},
        {"--lang ", "?", 0, false},
        {"--lang -p ", "-p", 0, false},
    };
    for (const auto& c : cases) {
        const ShellOptions o = parseOptions(c.args);
        EXPECT_EQ(o.lang, c.lang) << c.args;
        EXPECT_EQ(o.layered, c.alpha) << c.args;
        EXPECT_EQ(o.popup, c.popup) << c.args;
    }
}
