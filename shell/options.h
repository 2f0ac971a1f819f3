#pragma once
// The program's command-line options: drawing size, window place, frame style and translucency.

#include <string>

struct ShellOptions {
    int width = 480;
    int height = 480;
    int x = -1;  // -1: centred across
    int y = -1;  // -1: a quarter of the free height from the top
    int alpha = 128;
    int layered = 0;  // 1 colour key (black is transparent), 2 alpha blending; they add up
    bool popup = false;
    bool tool = false;
    std::string lang;  // --lang NAME (or --lang=NAME): empty when not given
};

// Reads every "-" option of the arguments after the program name, joined by blanks; "--lang"
// takes the word after it.
ShellOptions parseOptions(const std::string& args);

// Fills in the default place for a screen of the given size.
void placeWindow(ShellOptions& o, int screenW, int screenH);

// The folder the game keeps its save in: $XDG_DATA_HOME/valmore, else ~/.local/share/valmore
// (a relative or empty XDG_DATA_HOME counts as unset); empty when neither variable helps.
std::string gameDataDir(const char* xdgDataHome, const char* home);

// The smallest drawing area the screen layout stays readable in, across and down.
constexpr int kMinDrawingSize = 240;
