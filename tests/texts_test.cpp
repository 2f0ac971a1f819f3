// The texts catalogue: every table converts to the Shift_JIS bytes the game has always shown,
// places take their arguments, and no other source file holds a text of its own.
#include "texts/Texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "texts/JText.h"

namespace {

std::string bytesOf(const J_String& s) {
    const auto& b = s.getBytes();
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

TEST(TextsTest, EveryTextConvertsToShiftJis) {
    EXPECT_EQ(texts::unconvertible(), 0);
    for (int i = 0; i < static_cast<int>(Text::Count); i++) {
        const Text id = static_cast<Text>(i);
        EXPECT_NE(std::string(texts::get(id, Language::Japanese)), "") << "text " << i;
    }
}

// Full-width and half-width characters, the full-width tilde and space keep the bytes the
// font and the service have always had.
TEST(TextsTest, JapaneseKeepsItsShiftJisBytes) {
    const struct {
        Text id;
        const char* bytes;
    } cases[] = {
        {Text::TitleNew, "\x8e\x6e\x82\xdf\x82\xa9\x82\xe7"},  // 始めから
        {Text::RangeTo, "\x81\x60"},                           // ～
        {Text::PointStraight, "\x92\xbc\x90\x69\x81\x40"},     // 直進＋全角空白
        {Text::EntryCancel, "\xb7\xac\xdd\xbe\xd9"},           // 半角ｷｬﾝｾﾙ
        {Text::CmdStation, " \x89\x77 "},                      // 駅
        {Text::MsgLoginRefused, "ID\x96\x94\x82\xcdPASS\x82\xaa\x88\xe1\x82\xa2\x82\xdc\x82\xb7"},
        {Text::LoggingIn, "\x83\x8d\x83\x4f\x83\x43\x83\x93\x92\x86\x81\x63\x81\x63"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(texts::get(c.id, Language::Japanese)), c.bytes)
            << texts::utf8(c.id, Language::Japanese);
    }
    EXPECT_EQ(texts::language(), Language::Japanese);
}

TEST(TextsTest, PlacesTakeTheirArguments) {
    // "1234 人中 56 位"
    EXPECT_EQ(bytesOf(jformat(Text::RankPlace, {J_String("1234"), J_String("56")})),
              "1234 \x90\x6c\x92\x86 56 \x88\xca");
    // An argument's own bytes are copied as they are, a '%' or a Shift_JIS name included; the
    // trail byte of 表 (0x95 0x5c) is no place marker either.
    EXPECT_EQ(bytesOf(jformat(Text::DiaTitleStation, {J_String("%1"), J_String("\x95\x5c")})),
              "\x89\x77(%1,\x95\x5c)\x82\xcc\x8e\x9e\x8d\x8f\x95\x5c");
    // A place with no argument is left out.
    EXPECT_EQ(bytesOf(jformat(Text::MsgCollision, {J_String("3")})),
              "\x8f\xd5\x93\xcb\x8e\x96\x8c\xcc(3,)");
}

// A text's places (%1, %2, ...) and the cells the rest takes: a byte is a half-width cell, so a
// two-byte character takes two.
struct Measure {
    std::string places;
    int cells = 0;
};

Measure measure(const std::string& sjis) {
    Measure m;
    for (std::size_t i = 0; i < sjis.size(); i++) {
        const unsigned char b = static_cast<unsigned char>(sjis[i]);
        if (((b >= 0x81 && b <= 0x9f) || b >= 0xe0) && i + 1 < sjis.size()) {
            m.cells += 2;
            i++;
        } else if (b == '%' && i + 1 < sjis.size() && sjis[i + 1] >= '1' && sjis[i + 1] <= '9') {
            m.places += sjis[++i];
        } else {
            m.cells++;
        }
    }
    std::sort(m.places.begin(), m.places.end());
    return m;
}

// Every English text fits in the cells of its Japanese form and takes the same places, so an
// argument never needs more room in English either.
TEST(TextsTest, EveryEnglishTextFitsItsJapaneseWidth) {
    // Shown alone in the message window, which grows with its text: these may take the words
    // in full, and the screen-fit table holds them to the screen instead.
    const Text kGrowing[] = {Text::MsgPaused, Text::MsgResumed, Text::MsgSpeed,
                             // Menus that grow with their widest text in the language on screen.
                             Text::CmdTrack, Text::CmdStation, Text::CmdTrains, Text::TrackRemove,
                             Text::StationBuild, Text::StationRemove, Text::PointStraight,
                             Text::PointCurve, Text::TrainDirection, Text::TrainRemove,
                             // Labels whose place holds more than the Japanese words take: the
                             // purchase window's five cells before its arrows, the money panel's
                             // eight before its amounts, the panels' titles across their windows.
                             Text::BuySpeed, Text::BuyColour, Text::MoneyTitle, Text::MoneyFares,
                             Text::MoneyRunning, Text::MoneySales, Text::MoneyInterest,
                             Text::MoneyTrainsPage, Text::MoneyTrainRow, Text::MoneyNoTrains,
                             // The prompt line, across the screen.
                             Text::PromptStationRemove, Text::DiaTitleStation};
    for (int i = 0; i < static_cast<int>(Text::Count); i++) {
        const Text id = static_cast<Text>(i);
        const Measure ja = measure(texts::get(id, Language::Japanese));
        const Measure en = measure(texts::get(id, Language::English));
        // The map information's window and the first steps grow with their lines too.
        const bool info =
            i >= static_cast<int>(Text::InfoCell) && i <= static_cast<int>(Text::GuideLine10);
        if (!info &&
            std::find(std::begin(kGrowing), std::end(kGrowing), id) == std::end(kGrowing)) {
            EXPECT_LE(en.cells, ja.cells)
                << "\"" << texts::utf8(id, Language::English) << "\" for \""
                << texts::utf8(id, Language::Japanese) << "\"";
        }
        EXPECT_EQ(en.places, ja.places) << texts::utf8(id, Language::English);
    }
}

// Locale, variable, option and the saved choice, strongest first.
TEST(TextsTest, ChoosesTheLanguage) {
    const struct {
        texts::LanguageSources from;
        Language want;
    } cases[] = {
        {{}, Language::English},  // no locale at all
        {{.lang = "ja_JP.UTF-8"}, Language::Japanese},
        {{.lang = "C.UTF-8"}, Language::English},
        {{.lang = "en_GB.UTF-8"}, Language::English},
        // LC_ALL, then LC_MESSAGES, then LANG; an empty one is unset.
        {{.lcAll = "en_US.UTF-8", .lcMessages = "ja_JP", .lang = "ja_JP"}, Language::English},
        {{.lcAll = "", .lcMessages = "ja_JP", .lang = "en_US"}, Language::Japanese},
        {{.lcMessages = "fr_FR", .lang = "ja_JP"}, Language::English},
        // The menu's choice beats the locale, the variable beats that, the option beats all.
        {{.saved = "en", .lang = "ja_JP"}, Language::English},
        {{.variable = "ja", .saved = "en"}, Language::Japanese},
        {{.option = "en", .variable = "ja", .saved = "ja", .lang = "ja_JP"}, Language::English},
        // A name that is no language counts as unset.
        {{.variable = "fr", .lang = "ja_JP"}, Language::Japanese},
        {{.saved = "english", .lang = "C"}, Language::English},
    };
    for (size_t n = 0; n < std::size(cases); n++)
        EXPECT_EQ(texts::chooseLanguage(cases[n].from), cases[n].want) << "case " << n;
}

// Whether a line of code has a string literal with a byte outside ASCII, before any comment.
bool hasTextLiteral(const std::string& line) {
    bool inString = false;
    for (std::size_t i = 0; i < line.size(); i++) {
        const char c = line[i];
        if (!inString && c == '/' && i + 1 < line.size() && line[i + 1] == '/') return false;
        if (!inString && c == '\'' && i + 2 < line.size()) {
            i += line[i + 1] == '\\' ? 3 : 2;  // a character literal, a quote included
        } else if (c == '"') {
            inString = !inString;
        } else if (inString && c == '\\') {
            i++;
        } else if (inString && static_cast<unsigned char>(c) >= 0x80) {
            return true;
        }
    }
    return false;
}

// Without a Shift_JIS execution character set a Japanese literal in game code would reach the
// screen as UTF-8: every text the player reads comes from the catalogue.
TEST(TextsTest, NoGameSourceHoldsItsOwnText) {
    namespace fs = std::filesystem;
    int files = 0;
    for (const char* dir : {"device", "toolkit", "game", "screens", "online", "shell", "tools"}) {
        for (const auto& e : fs::recursive_directory_iterator(fs::path(VALMORE_SOURCE_DIR) / dir)) {
            const std::string ext = e.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            files++;
            std::ifstream in(e.path());
            std::string line;
            int n = 0;
            while (std::getline(in, line)) {
                n++;
                EXPECT_FALSE(hasTextLiteral(line)) << e.path() << ":" << n << ": " << line;
            }
        }
    }
    EXPECT_GT(files, 50);
}

}  // namespace
