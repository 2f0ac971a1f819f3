// valmore-shot: draws one screen of the game headless and saves it as a PNG.
//
//   valmore-shot [-w WIDTH] [-h HEIGHT] [-s STATE] [-l | -L SAVE] [-H HOURS] [-S SCRIPT]
//                [-P track|buy|sell R1 C1 R2 C2] [-C R C] [-p PANEL]... [-3] [--lang ja|en]
//                [-o FILE]
//
// The game object boots at the given drawing size (480 x 480 by default). For the
// game states (10 to 14) it then starts a new game, or with -l continues the player's
// game (savedata.bin in the player's data folder, where the game keeps it; with -L, the game
// saved in the file SAVE), and lets the game clock run HOURS game hours. The frame of STATE (2
// title by default) is written to FILE (valmore.png by default). With -S the game is first built by
// a scenario script (the format of valmore-sim); -P then opens a plan from the anchor cell (R1, C1)
// to the cursor cell (R2, C2), with the view scrolled so that the cursor is in sight. With -3 the
// game screens are drawn in the 3D view, as the view key switches it on, rendered on an
// OpenGL context without a display. --lang draws the texts in that language (Japanese by
// default). -C puts the cursor on cell (R, C), the view scrolled to show it; each -p opens a
// panel of the game screen: legend, money (this and last month), history (the month table),
// chart (the month chart), trains (the first page of the trains' figures), info (the map
// information for the cursor's cell), reach (placing a station at the cursor) or guide (the first
// steps, which a new game here otherwise leaves closed, as for a player who has read them).
//
// The game runs in a private working directory: a continued game is read from a copy of the
// save (and of the money history beside it), so the player's file is never rewritten, and a
// script's "save" writes only the file it names (relative to the directory the tool was started
// in).
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "about/About.h"
#include "device/Platform.h"
#include "device/Settings.h"
#include "game/MainCanvas.h"
#include "screens/screens.h"
#include "shell/options.h"
#include "texts/Texts.h"
#include "tools/gl/HeadlessGL.h"
#include "tools/sim/Scenario.h"

namespace {

// The tool's real-time clock stands still, so no movement budget ever runs out
// while the game clock is advanced.
uint32_t g_now = 1000;
uint32_t shotClock() {
    return g_now;
}

struct Options {
    int width = 480;
    int height = 480;
    int state = SCREEN_TITLE;
    std::string load;  // the save to continue; empty for a new game
    int hours = 0;
    std::string out = "valmore.png";
    std::string script;
    int planKind = -1;  // 0 track, 1 buy land, 2 sell land
    int plan[4] = {0, 0, 0, 0};
    bool view3D = false;
    int cursor[2] = {-1, -1};
    std::vector<std::string> panels;
};

constexpr const char* kPanels[] = {"legend", "money", "history", "chart",
                                   "trains", "info",  "reach",   "guide"};

bool knownPanel(const std::string& name) {
    for (const char* p : kPanels)
        if (name == p) return true;
    return false;
}

void usage() {
    std::fprintf(
        stderr,
        "usage: valmore-shot [-w WIDTH] [-h HEIGHT] [-s STATE 2..14] [-l | -L SAVE] [-H HOURS] "
        "[-S SCRIPT] [-P track|buy|sell R1 C1 R2 C2] [-C R C] "
        "[-p legend|money|history|chart|trains|info|reach|guide]... [-3] [--lang ja|en] "
        "[-o FILE]\n");
}

const char* const kHelp =
    "usage: valmore-shot [OPTION]... -o FILE.png\n"
    "Draws one screen of the game without a window and writes it as a PNG picture.\n"
    "  -w WIDTH, -h HEIGHT   the drawing size (480 x 480)\n"
    "  -s STATE              the screen: 2 title ... 14 ranking result (10: a new game)\n"
    "  -l, -L SAVE           continue the player's saved game, or the one in SAVE\n"
    "  -H HOURS              run the game's clock HOURS game hours first\n"
    "  -S SCRIPT             build the game from a scenario script first\n"
    "  -P track|buy|sell R1 C1 R2 C2   open a plan, so that its preview is drawn\n"
    "  -C R C                put the cursor on a cell, the view around it\n"
    "  -p PANEL              open legend, money, history, chart, trains, info, reach or guide\n"
    "  -3                    draw the game screens in the 3D view\n"
    "  --lang ja|en          the texts' language (Japanese by default)\n"
    "  -o FILE               the picture to write (valmore.png)\n"
    "  --version, --help     print the version, or this text, and end\n"
    "The saved game itself is never changed. See valmore-shot(6).\n";

// Reads a whole decimal number within [lo, hi]; false for anything else.
bool readNumber(const char* text, int lo, int hi, int& value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (*end != '\0' || v < lo || v > hi) return false;
    value = static_cast<int>(v);
    return true;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = true;
        if (a == "-w") {
            ok = readNumber(next, 1, 8192, o.width), i++;
        } else if (a == "-h") {
            ok = readNumber(next, 1, 8192, o.height), i++;
        } else if (a == "-s") {
            ok = readNumber(next, 2, 14, o.state), i++;
        } else if (a == "-H") {
            ok = readNumber(next, 0, 100000, o.hours), i++;
        } else if (a == "-o" && next) {
            o.out = next, i++;
        } else if (a == "-S" && next) {
            o.script = next, i++;
        } else if (a == "-P" && next && i + 5 < argc) {
            const std::string kind = next;
            o.planKind = kind == "track" ? 0 : kind == "buy" ? 1 : kind == "sell" ? 2 : -1;
            ok = o.planKind >= 0;
            for (int k = 0; k < 4 && ok; k++)
                ok = readNumber(argv[i + 2 + k], 0, 63, o.plan[k]);
            i += 5;
        } else if (a == "-l") {
            const std::string dir = gameDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
            o.load = (dir.empty() ? std::string(".") : dir) + "/savedata.bin";
        } else if (a == "-L" && next) {
            o.load = next, i++;
        } else if (a == "--lang" && next) {
            const auto lang = texts::parseLanguage(next);
            ok = lang.has_value(), i++;
            if (ok) texts::setLanguage(*lang);
        } else if (a == "-3") {
            o.view3D = true;
        } else if (a == "-C" && next && i + 2 < argc) {
            ok = readNumber(argv[i + 1], 0, 63, o.cursor[0]) &&
                 readNumber(argv[i + 2], 0, 63, o.cursor[1]);
            i += 2;
        } else if (a == "-p" && next) {
            ok = knownPanel(next), i++;
            if (ok) o.panels.push_back(next);
        } else {
            ok = false;
        }
        if (!ok) return false;
    }
    return true;
}

// Writes the frame as an 8-bit RGB PNG; each pixel holds red in its low byte.
bool writePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                     8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
                row[x * 3] = static_cast<png_byte>(p & 0xFF);
                row[x * 3 + 1] = static_cast<png_byte>((p >> 8) & 0xFF);
                row[x * 3 + 2] = static_cast<png_byte>((p >> 16) & 0xFF);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    return std::fclose(file) == 0 && ok;
}

// Puts the cursor on cell (y, x) with the view scrolled to show it near the middle of the
// screen.
void cursorTo(MainCanvas& g, int y, int x) {
    World& w = g.m_world;
    const int block = g.m_iBlockSize > 0 ? g.m_iBlockSize : 1;
    w.m_swa[SW_SCROLL_Y] = static_cast<int16_t>(y - g.getHeight() / block / 2);
    w.m_swa[SW_SCROLL_X] = static_cast<int16_t>(x - g.getWidth() / block / 2);
    w.m_swa[SW_SCREEN_Y] = static_cast<int16_t>(y - w.m_swa[SW_SCROLL_Y]);
    w.m_swa[SW_SCREEN_X] = static_cast<int16_t>(x - w.m_swa[SW_SCROLL_X]);
    w.m_swa[SW_CURSOR_Y] = static_cast<int16_t>(y);
    w.m_swa[SW_CURSOR_X] = static_cast<int16_t>(x);
    g.m_iCursor = 1;
}

// Opens the panels asked for as their keys and commands open them. A timed message of the
// game, which they would make way for, is taken as read.
void openPanels(MainCanvas& g, const Options& o) {
    if (!o.panels.empty() && g.m_iMsgWait > 0) g.m_iMsgWait = 0;
    for (const std::string& p : o.panels) {
        if (p == "legend") g.m_bLegend = 1;
        if (p == "money") g.m_bMoney = MainCanvas::MONEY_MONTHS;
        if (p == "history") g.m_bMoney = MainCanvas::MONEY_HISTORY;
        if (p == "chart") g.m_bMoney = MainCanvas::MONEY_CHART;
        if (p == "trains") g.m_bMoney = MainCanvas::MONEY_TRAINS;
        if (p == "info") g.m_bInfo = 1;
        if (p == "reach") g.m_iCmdNow = CMD_BUILD_STATION;
        if (p == "guide") g.openGuide(false);
    }
}

// Opens a plan as the commands do: the anchor cell, then the cursor on the far corner,
// with the view scrolled to put the cursor near the middle of the screen.
void openPlan(MainCanvas& g, const Options& o) {
    World& w = g.m_world;
    cursorTo(g, o.plan[2], o.plan[3]);
    w.m_iFY = o.plan[0];
    w.m_iFX = o.plan[1];
    w.m_iFT = o.planKind;
    w.m_iPYB = w.m_swa[SW_SCROLL_Y];
    w.m_iPXB = w.m_swa[SW_SCROLL_X];
}

namespace fs = std::filesystem;

// A directory of the tool's own, made new and empty (never one that was there before) and
// removed with everything in it at the end, so the game's save file there is never the player's.
class PrivateDir {
public:
    PrivateDir() {
        std::error_code ec;
        std::string name = (fs::temp_directory_path(ec) / "valmore-shot-XXXXXX").string();
        if (ec || mkdtemp(name.data()) == nullptr) return;
        path_ = name;
        ok_ = true;
    }
    ~PrivateDir() {
        std::error_code ec;
        if (ok_) fs::remove_all(path_, ec);
    }
    PrivateDir(const PrivateDir&) = delete;
    PrivateDir& operator=(const PrivateDir&) = delete;
    bool ok() const { return ok_; }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
    bool ok_ = false;
};

// Runs the tool in the private directory and goes back where it started, whatever the exit.
struct InDir {
    fs::path home;
    explicit InDir(const fs::path& dir) : home(fs::current_path()) { fs::current_path(dir); }
    ~InDir() {
        std::error_code ec;
        fs::current_path(home, ec);
    }
};

int shoot(const Options& o, const fs::path& home);

}  // namespace

int main(int argc, char** argv) {
    if (about::answered(argc, argv, "valmore-shot", kHelp)) return 0;
    Options o;
    if (!parse(argc, argv, o)) {
        usage();
        return 2;
    }
    PrivateDir dir;
    if (!dir.ok()) {
        std::fprintf(stderr, "valmore-shot: cannot make a working directory\n");
        return 2;
    }
    const fs::path home = fs::current_path();
    if (!o.load.empty()) {
        // The game continues from a copy: loading rewrites the save it reads.
        std::error_code ec;
        fs::copy_file(home / o.load, dir.path() / "savedata.bin", ec);
        if (ec) {
            std::fprintf(stderr, "valmore-shot: cannot read %s: %s\n", o.load.c_str(),
                         ec.message().c_str());
            return 1;
        }
        // The money history beside the save goes with it, so that its panels show the past;
        // without one they show an empty book, as the game would.
        fs::copy_file((home / o.load).parent_path() / "money.txt", dir.path() / "money.txt", ec);
    }
    InDir inDir(dir.path());
    // The first steps are closed, as for a player who has read them, unless asked for.
    device::writeSetting(device::SETTINGS_FILE, "guide", "read");
    return shoot(o, home);
}

namespace {

// Boots the game, builds the screen asked for and writes its frame.
int shoot(const Options& o, const fs::path& home) {
    device::setClock(shotClock);
    auto game = std::make_unique<MainCanvas>();
    game->_wm_size(o.height, o.width);
    game->initFont();
    game->wm_timer();  // the first tick boots to the title

    if (screenRow(o.state).inGame) {
        const int menu = game->m_iWndTitleMenu;
        game->m_tuw.endCmd(menu);
        game->m_tuw.m_ia2Pos[menu] = o.load.empty() ? 0 : 1;
        game->m_tuw.startCmd(menu);
        game->m_iState = SCREEN_STARTING;
        game->startGame(0);
        if (!screenRow(game->m_iState).inGame) {
            std::fprintf(stderr, "valmore-shot: no saved game to continue in %s\n", o.load.c_str());
            return 1;
        }
        if (!o.script.empty()) {
            std::ifstream script(home / o.script);
            if (!script) {
                std::fprintf(stderr, "valmore-shot: cannot read %s\n", o.script.c_str());
                return 1;
            }
            Scenario::run(game->m_world, script, std::cerr, home.string());
            // The date bar shows where the script left the clock.
            game->putDT();
        }
        for (int h = 0; h < o.hours; h++)
            game->nextFrame(World::HOUR_MS);
        if (o.cursor[0] >= 0) cursorTo(*game, o.cursor[0], o.cursor[1]);
        if (o.planKind >= 0) openPlan(*game, o);
        openPanels(*game, o);
        if (o.state == SCREEN_GAME_OVER || o.state == SCREEN_SENDING_SCORE) game->drawRank();
    }
    game->m_iState = o.state;
    // The game screens in the 3D view: the scene centred on the cursor cell, as the view key
    // opens it, with the windows over it.
    HeadlessGL gl;
    const bool in3D = o.view3D && screenRow(o.state).showsMap;
    if (in3D) {
        if (!gl.open(o.width, o.height)) {
            std::fprintf(stderr, "valmore-shot: no OpenGL for the 3D view: %s\n",
                         gl.error().c_str());
            return 1;
        }
        game->m_gl.m_bContext = true;
        game->m_world.m_sba[SB_3D] = 1;
        game->m_world.m_swa[SW_FINE_Y] =
            static_cast<int16_t>(game->m_world.m_swa[SW_CURSOR_Y] * 16 + 8);
        game->m_world.m_swa[SW_FINE_X] =
            static_cast<int16_t>(game->m_world.m_swa[SW_CURSOR_X] * 16 + 8);
    }
    game->paint(in3D ? static_cast<Graphics&>(game->m_gl) : game->m_g);

    Graphics::Surface frame = game->m_g.m_hBMP;
    if (in3D) {
        frame.pixels = gl.read();
        frame.width = o.width;
        frame.height = o.height;
        game->m_gl.releaseLists();
    }
    if (frame.pixels.empty() ||
        !writePng((home / o.out).string(), frame.pixels, frame.width, frame.height)) {
        std::fprintf(stderr, "valmore-shot: cannot write %s\n", o.out.c_str());
        return 1;
    }
    return 0;
}

}  // namespace
