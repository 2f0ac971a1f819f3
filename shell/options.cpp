/*
 * Turns the program's arguments, joined by blanks, into ShellOptions, and gives the caller the
 * default window place and the save folder. parseOptions scans the string one character at a time.
 * "--lang" at the start of a word takes the name after it. Any other "-" and letter may set a
 * field from the number just after it. placeWindow must run after parsing, because it replaces
 * only an x or y still at -1.
 */
#include "shell/options.h"

#include <algorithm>
#include <cctype>

namespace {

// The decimal number starting at i (leading blanks and a sign allowed), as atoi reads it.
int readNumber(const std::string& s, size_t i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        i++;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    long v = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        v = v * 10 + (s[i++] - '0');
        if (v > 1000000000L) break;  // absurd sizes stop growing instead of overflowing
    }
    return static_cast<int>(neg ? -v : v);
}

}  // namespace

ShellOptions parseOptions(const std::string& s) {
    ShellOptions o;
    for (size_t i = 0; i < s.size(); i++) {
        if (s.compare(i, 6, "--lang") == 0 && (i == 0 || s[i - 1] == ' ')) {
            // The language's name runs to the next blank; the letters of "lang" are no options.
            size_t n = i + 6;
            // One "=" or blank may sit between the option and its name, so "--lang=fr" and "--lang
            // fr" both give "fr".
            if (n < s.size() && (s[n] == '=' || s[n] == ' ')) n++;
            const size_t end = std::min(s.find(' ', n), s.size());
            o.lang = s.substr(n, end - n);
            if (o.lang.empty()) o.lang = "?";  // given without a name
            i = end;
            continue;
        }
        if (s[i] != '-' || i + 1 >= s.size()) continue;
        char c = s[i + 1];
        size_t n = i + 2;
        switch (c) {
            case 'a':
                // Each -a adds 2 and each -c adds 1, so "-a -c" gives 3.
                o.layered += 2;
                if (n < s.size() && std::isdigit(static_cast<unsigned char>(s[n]))) {
                    // Only digits written straight after the letter set alpha, and the value is
                    // kept in 0..255: "-a300" gives 44.
                    o.alpha = readNumber(s, n) & 255;
                }
                break;
            case 'c':
                o.layered += 1;
                break;
            case 'h':
                // Blanks may come before the number, so "-h 300" and "-h300" both give 300; with
                // no number the height is 0.
                o.height = readNumber(s, n);
                break;
            case 'w':
                o.width = readNumber(s, n);
                break;
            case 'x':
                o.x = readNumber(s, n);
                break;
            case 'y':
                o.y = readNumber(s, n);
                break;
            case 'p':
                o.popup = true;
                break;
            case 't':
                o.tool = true;
                break;
            default:
                break;
        }
    }
    return o;
}

void placeWindow(ShellOptions& o, int screenW, int screenH) {
    // Example: a 1080-high screen and height 480 give y = 150; a 1920-wide screen and width 480
    // give x = 720.
    if (o.y == -1) o.y = (screenH - o.height) / 4;
    if (o.x == -1) o.x = (screenW - o.width) / 2;
}

std::string gameDataDir(const char* xdgDataHome, const char* home) {
    if (xdgDataHome && xdgDataHome[0] == '/') return std::string(xdgDataHome) + "/valmore";
    if (home && home[0] != '\0') return std::string(home) + "/.local/share/valmore";
    return std::string();
}
