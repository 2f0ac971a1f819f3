// Typed text on its way into the game: the conversion from the keyboard's UTF-8 to the game's
// Shift_JIS whatever the bytes, what each field takes, and how the entry box shows it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "device/TextEntry.h"
#include "frame_colours.h"
#include "game_fixture.h"
#include "texts/Charset.h"

namespace {

struct ConversionCase {
    const char* name;
    std::string utf8;
    std::string sjis;
    int leftOut;
};

// "プレイヤー" in Shift_JIS.
const std::string kPlayer = "\x83\x76\x83\x8c\x83\x43\x83\x84\x81\x5b";

TEST(TypedText, EveryCharacterWithoutAFormIsLeftOutAndTheRestKept) {
    const ConversionCase cases[] = {
        {"ascii", "abc", "abc", 0},
        {"no form between kana",
         "\xC3\x84\xC3\x96\xE3\x83\x97\xE3\x83\xAC\xE3\x82\xA4\xE3\x83\xA4"
         "\xE3\x83\xBC_abc",
         kPlayer + "_abc", 2},
        {"byte no text holds",
         "a\xFF"
         "b",
         "ab", 1},
        {"character cut short at the end", "a\xE3\x81", "a", 1},
        {"stray continuation bytes",
         "\x80\x80"
         "a",
         "a", 2},
        {"broken sequence spares what follows",
         "\xE3"
         "a",
         "a", 1},
        {"four-byte character", "\xF0\x9F\x98\x80x", "x", 1},
        {"half-width kana", "\xEF\xBD\xB1", "\xB1", 0},
        {"wave dash of the code page", "\xEF\xBD\x9E", "\x81\x60", 0},
        {"backslash and tilde stay one byte", "\\~", "\\~", 0},
        {"empty", "", "", 0},
        {"nothing convertible", "\xC3\x84\xC3\x84\xC3\x84", "", 3},
    };
    for (const auto& c : cases) {
        int leftOut = -1;
        EXPECT_EQ(texts::utf8ToShiftJis(c.utf8, &leftOut), c.sjis) << c.name;
        EXPECT_EQ(leftOut, c.leftOut) << c.name;
    }
}

TEST(TypedText, ShiftJisBackToUtf8SkipsWhatIsNoCharacter) {
    EXPECT_EQ(texts::shiftJisToUtf8(kPlayer),
              "\xE3\x83\x97\xE3\x83\xAC\xE3\x82\xA4\xE3\x83\xA4\xE3\x83\xBC");
    EXPECT_EQ(texts::shiftJisToUtf8("a\x83"), "a");  // a lead byte without its trail
    // Half-width kana grow from one byte to three: the output makes room as it goes.
    const std::string kana(5000, '\xB1');
    std::string utf8;
    for (int i = 0; i < 5000; i++)
        utf8 += "\xEF\xBD\xB1";
    EXPECT_EQ(texts::shiftJisToUtf8(kana), utf8);
    EXPECT_EQ(texts::utf8ToShiftJis(utf8), kana);
}

struct EntryCase {
    const char* name;
    int input;
    std::string typed;  // UTF-8, typed in one go
    std::string text;   // Shift_JIS the field holds
    std::string shown;
    int leftOut;
};

TEST(TypedText, EachFieldTakesWhatItCanHoldAndCountsTheRest) {
    const std::string mixed =
        "\xC3\x84\xC3\x96\xE3\x83\x97\xE3\x83\xAC\xE3\x82\xA4\xE3\x83\xA4\xE3\x83\xBC"
        "_abcdefghijklmnopqrstuvwxyz0123456789";
    const EntryCase cases[] = {
        // Seven characters are no ID characters, and 22 more would pass 15.
        {"ID", device::ENTRY_LOGIN_ID, mixed, "_abcdefghijklmn", "_abcdefghijklmn", 29},
        {"ID punctuation", device::ENTRY_LOGIN_ID, "a.b-c_d e@f", "a.b-c_def", "a.b-c_def", 2},
        {"password", device::ENTRY_PASSWORD, "pa ss&w=rd!~", "passwrd!~", "*********", 3},
        {"long password", device::ENTRY_PASSWORD, std::string(30, 'x'), std::string(15, 'x'),
         std::string(15, '*'), 15},
        {"comment", device::ENTRY_TEXT, mixed.substr(0, 20) + "abc", kPlayer + "_abc",
         kPlayer + "_abc", 2},
        {"comment controls", device::ENTRY_TEXT,
         "a\tb\x7F"
         "c\n",
         "abc", "abc", 3},
    };
    for (const auto& c : cases) {
        device::TextEntry e(c.input);
        e.type(c.typed);
        EXPECT_EQ(e.text(), c.text) << c.name;
        EXPECT_EQ(e.shown(), c.shown) << c.name;
        EXPECT_EQ(e.leftOut(), c.leftOut) << c.name;
        EXPECT_EQ(e.bytes(), static_cast<int>(c.text.size())) << c.name;
    }
}

TEST(TypedText, ACommentFillsItsBytesAndBackSpaceTakesWholeCharacters) {
    device::TextEntry e(device::ENTRY_TEXT);
    e.type(std::string(253, 'a'));
    e.type("\xE3\x82\xA2");  // a two-byte character would pass 254 bytes
    EXPECT_EQ(e.bytes(), 253);
    EXPECT_EQ(e.leftOut(), 1);
    e.type("b");
    EXPECT_EQ(e.bytes(), e.limit());
    e.erase();
    e.erase();
    e.type("\xE3\x82\xA2");
    EXPECT_EQ(e.bytes(), 254);
    EXPECT_EQ(e.text().substr(252), "\x83\x41");
    e.erase();  // the whole two-byte character goes
    EXPECT_EQ(e.bytes(), 252);
    device::TextEntry empty(device::ENTRY_LOGIN_ID);
    empty.erase();
    EXPECT_EQ(empty.text(), "");
}

// Every input the text fuzzer ever kept is typed into each field again: the field never holds
// more than its limit nor a character it refuses.
TEST(TypedText, FuzzCorpusTypesSafelyIntoEveryField) {
    namespace fs = std::filesystem;
    int files = 0;
    for (const auto& f :
         fs::directory_iterator(fs::path(VALMORE_SOURCE_DIR) / "tests" / "text-corpus")) {
        std::ifstream in(f.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        for (int input : {device::ENTRY_TEXT, device::ENTRY_LOGIN_ID, device::ENTRY_PASSWORD}) {
            device::TextEntry e(input);
            e.type(bytes);
            e.erase();
            e.type(bytes);
            EXPECT_LE(e.bytes(), e.limit()) << f.path();
            EXPECT_EQ(texts::utf8ToShiftJis(texts::shiftJisToUtf8(e.text())), e.text()) << f.path();
        }
        files++;
    }
    EXPECT_GE(files, 5);
}

class EntryBoxTest : public GameFixture {};

// The caret and a typed underscore both show inside the box, and the box holds all it draws.
TEST_F(EntryBoxTest, CaretAndUnderscoresAreVisibleInsideTheBox) {
    for (auto [w, h] : {std::pair{480, 480}, {640, 480}, {1920, 1080}, {240, 240}}) {
        g->_wm_size(h, w);
        boot();
        const int box = g->entryBoxHeight();
        const uint32_t white = packed(0xFFFFFF);
        // Counts the dark pixels of a column range inside the box's first row of text.
        auto darkIn = [&](int x0, int x1) {
            int n = 0;
            const int F = g->m_fontM->getHeight();
            for (int y = 1; y < F + F / 4 + 1; y++)
                for (int x = x0; x < x1; x++)
                    if (g->m_g.getPixel(x, y) != white) n++;
            return n;
        };
        device::TextEntry e(device::ENTRY_TEXT);
        g->putEntryBox(e);
        const int F = g->m_fontM->getHeight();
        const int pad = F / 4;
        EXPECT_GT(darkIn(pad, pad + F / 2 + 2), 0) << w << "x" << h << ": the caret";
        e.type("_");
        g->putEntryBox(e);
        EXPECT_GT(darkIn(pad, pad + F / 2), F / 4) << w << "x" << h << ": the underscore";
        // The row under the box is the frame's, untouched by the box.
        EXPECT_LT(box, h / 3);
        // A comment longer than the box keeps its end and the caret in sight.
        device::TextEntry longText(device::ENTRY_TEXT);
        longText.type(std::string(200, 'm') + "_");
        g->putEntryBox(longText);
        EXPECT_GT(darkIn(w / 2, w - pad), 0) << w << "x" << h;
        g->m_iState = SCREEN_UNSTARTED;
    }
}

}  // namespace
