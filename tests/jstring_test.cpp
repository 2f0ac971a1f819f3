/*
 * Tests J_String, a byte string whose characters are either one byte or a lead byte joined with
 * the byte after it, and the UxL byte helpers. Character counts stop at the first NUL, while the
 * stored bytes, byte offsets and appends keep every byte. Indices below zero or past the end are
 * clamped instead of failing. bytesOf and textOf convert to and from std::string, so expectations
 * compare whole byte arrays.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/J_String.h"

namespace {

// Each char becomes a signed byte, so values above 0x7F are stored as negative int8_t, as J_String
// holds them.
std::vector<int8_t> bytesOf(const std::string& s) {
    return std::vector<int8_t>(s.begin(), s.end());
}

// Reads back every stored byte, including those after a NUL, so a comparison sees the whole array
// and not only the counted characters.
std::string textOf(const J_String& s) {
    const std::vector<int8_t>& b = s.getBytes();
    return std::string(b.begin(), b.end());
}

// "\x82\xa0" is hiragana a, "\xb1\xb2" two half-width katakana.
const std::string kAThenA =
    "\x82\xa0"
    "a";

}  // namespace

TEST(JStringTest, ZeroPaddedFieldCountsCharactersToTheNulButKeepsEveryByte) {
    std::vector<int8_t> field(15, 0);
    field[0] = 'a';
    field[1] = 'b';
    field[2] = 'c';
    // Three letters in a 15-byte zero-filled field: length stops at the first zero (3), but
    // byteLength and getBytes keep all 15.
    J_String id(field);
    EXPECT_EQ(id.length(), 3);
    EXPECT_EQ(id.byteLength(), 15);
    EXPECT_EQ(id.getBytes().size(), 15u);
    EXPECT_EQ(id.charAt(3), 0);

    J_String s("x");
    // Appending copies the padding too: 1 + 15 = 16 bytes, while the count reads 'x' and "abc" up
    // to the NUL, giving 4.
    s += id;
    EXPECT_EQ(s.byteLength(), 16);
    EXPECT_EQ(s.length(), 4);
}

TEST(JStringTest, LeadAndTrailByteMakeOneCharacter) {
    // The lead byte and its trail form one code with the lead in the high byte, 0x82A0, so three
    // bytes hold two characters and character 1 starts at byte 2.
    J_String s(kAThenA.c_str());
    EXPECT_EQ(s.length(), 2);
    EXPECT_EQ(s.charAt(0), 0x82A0);
    EXPECT_EQ(s.charAt(1), 0x61);
    EXPECT_EQ(s.charAt(2), 0);
    EXPECT_EQ(s._toIndex(1), 2);
    EXPECT_EQ(textOf(s.substring(1, 2)), "a");
    EXPECT_EQ(textOf(s.substring(0, 1)), "\x82\xa0");
    // _isZenC takes a character index and _isZenB a byte index; byte 1 is a trail byte.
    EXPECT_EQ(s._isZenC(0), 1);
    EXPECT_EQ(s._isZenC(1), 0);
    EXPECT_EQ(s._isZenB(1), 0);  // the trail byte 0xA0 is no lead byte
}

TEST(JStringTest, HalfWidthKatakanaAreOneByteCharacters) {
    // Bytes from 0xA1 to 0xDF fall between the lead ranges, so each one is a whole character.
    J_String s("\xb1\xb2");
    EXPECT_EQ(s.length(), 2);
    EXPECT_EQ(s.charAt(0), 0xB1);
    EXPECT_EQ(s.charAt(1), 0xB2);
}

TEST(JStringTest, LeadByteTestCoversBothRangesInclusive) {
    struct Case {
        int byte;
        int lead;
    };
    // Each edge on both sides of the lead ranges 0x81 to 0x9F and 0xE0 to 0xFC.
    const Case cases[] = {{0x00, 0}, {0x41, 0}, {0x7F, 0}, {0x80, 0}, {0x81, 1},
                          {0x9F, 1}, {0xA0, 0}, {0xA1, 0}, {0xDF, 0}, {0xE0, 1},
                          {0xFC, 1}, {0xFD, 0}, {0xFF, 0}};
    for (const Case& c : cases) {
        // From 0x80 up the cast gives a negative value, which both tests must still judge as the
        // unsigned byte.
        int8_t b = static_cast<int8_t>(c.byte);
        EXPECT_EQ(UxL::isZen(b), c.lead) << std::hex << c.byte;
        EXPECT_EQ(J_String::_isZen(b), c.lead) << std::hex << c.byte;
    }
}

TEST(JStringTest, LeadByteInLastPositionIsOneCharacterOfItsOwnValue) {
    // A lead byte with no byte after it counts as one character whose value is the byte itself.
    J_String s("a\x82");
    EXPECT_EQ(s.length(), 2);
    EXPECT_EQ(s.charAt(1), 0x82);
    EXPECT_EQ(s._toIndex(2), 2);  // clamped to the array
    EXPECT_EQ(textOf(s.substring(1)), "\x82");
    // Start offset 2 equals the byte length, so nothing is left.
    EXPECT_EQ(s.substring(2).byteLength(), 0);
}

TEST(JStringTest, NulStopsCharactersButNotTheByteWalk) {
    std::vector<int8_t> b = {'a', 0, '\x82', '\xa0', 'z'};
    J_String s(b);
    // Characters end at the NUL at byte 1, so charAt gives 0 even where a two-byte character sits
    // at bytes 2 and 3.
    EXPECT_EQ(s.length(), 1);
    EXPECT_EQ(s.charAt(1), 0);
    EXPECT_EQ(s.charAt(2), 0);
    // Offsets walk over the NUL as a one-byte character.
    EXPECT_EQ(s._toIndex(2), 2);
    EXPECT_EQ(s._toIndex(3), 4);
    // Offsets past the end clamp to the byte length, 5.
    EXPECT_EQ(s._toIndex(99), 5);
    // substring works on byte offsets from _toIndex, so characters 2 to 3 are bytes 2 to 4.
    EXPECT_EQ(textOf(s.substring(2, 3)), "\x82\xa0");
    EXPECT_EQ(s.indexOf("z"), -1);  // beyond the NUL there are no characters
}

TEST(JStringTest, NegativeIndicesStayInsideTheArray) {
    J_String s(kAThenA.c_str());
    // charAt and _isZenB give 0 for an index outside the array, while _toIndex, _isZenC,
    // substring, startsWith and indexOf clamp a negative index to 0.
    EXPECT_EQ(s.charAt(-1), 0);
    EXPECT_EQ(s.charAt(-1000), 0);
    EXPECT_EQ(s._toIndex(-3), 0);
    EXPECT_EQ(s._isZenB(-1), 0);
    EXPECT_EQ(s._isZenB(3), 0);
    EXPECT_EQ(s._isZenC(-2), 1);  // clamps to character 0
    EXPECT_EQ(textOf(s.substring(-5)), kAThenA);
    EXPECT_EQ(textOf(s.substring(-5, 1)), "\x82\xa0");
    // Both ends clamp to 0, and an empty range gives an empty string.
    EXPECT_EQ(s.substring(-5, -1).byteLength(), 0);
    EXPECT_TRUE(s.startsWith(J_String("\x82\xa0"), -4));
    EXPECT_EQ(s.indexOf("a", -7), 1);
}

TEST(JStringTest, ConstructorsCopyTheRightBytes) {
    // Seven bytes, so offset 7 is the end and offset 9 lies past it.
    std::vector<int8_t> reply = bytesOf("0\nhello");
    EXPECT_EQ(textOf(J_String(reply, 0, 3)), "0\nh");
    EXPECT_EQ(textOf(J_String(reply, 2, 100)), "hello");  // count past the end is cut
    EXPECT_EQ(J_String(reply, 7, 5).byteLength(), 0);
    EXPECT_EQ(J_String(reply, 9, 5).byteLength(), 0);   // offset past the end
    EXPECT_EQ(J_String(reply, 0, -1).byteLength(), 0);  // negative count
    EXPECT_EQ(J_String(reply, -2, 4).byteLength(), 0);  // would start before the array

    int8_t raw[4] = {'a', 0, 'b', 0};
    // The pointer-and-count constructor keeps embedded NULs and gives an empty string for a
    // negative count or a null pointer.
    EXPECT_EQ(J_String(raw, 4).byteLength(), 4);
    EXPECT_EQ(J_String(raw, -1).byteLength(), 0);
    EXPECT_EQ(J_String(static_cast<const char*>(nullptr)).byteLength(), 0);
    EXPECT_EQ(J_String().byteLength(), 0);
    EXPECT_EQ(J_String().length(), 0);

    J_String t;
    // Assigning a C string replaces the contents of a string that was empty.
    t = "abc";
    EXPECT_EQ(textOf(t), "abc");
}

TEST(JStringTest, AppendingNumbersUsesPlainDecimal) {
    struct Case {
        int64_t value;
        bool wide;
        const char* text;
    };
    // The smallest int32 and int64 values must still print every digit and their sign.
    const Case cases[] = {
        {0, false, "0"},
        {-7, false, "-7"},
        {2147483647, false, "2147483647"},
        {-2147483647 - 1, false, "-2147483648"},
        {0, true, "0"},
        {-1234567890123LL, true, "-1234567890123"},
        {INT64_MAX, true, "9223372036854775807"},
        {INT64_MIN, true, "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        J_String s("x");
        // wide picks the int64_t overload; the other cases go through the int32_t one.
        if (c.wide) {
            s += c.value;
        } else {
            s += static_cast<int32_t>(c.value);
        }
        EXPECT_EQ(textOf(s), std::string("x") + c.text);
    }
}

TEST(JStringTest, AppendingCodesAndBytes) {
    J_String s;
    // A uint16_t code above 0xFF appends two bytes, high byte first; a smaller code appends one
    // byte, so 0xB1 stays one byte.
    s += static_cast<uint16_t>(0x82A0);
    s += static_cast<uint16_t>(0x41);
    s += static_cast<uint16_t>(0xB1);
    // A char appends exactly one byte, '\0' included.
    s += '\xff';
    s += '\0';
    s += "tail";
    // Splitting the literal keeps the escape \xa0 from taking the hex digit A; the count of 5
    // covers every byte.
    std::string expected(
        "\x82\xa0"
        "A\xb1\xff",
        5);
    expected += '\0';
    expected += "tail";
    EXPECT_EQ(textOf(s), expected);
    // 0x82A0, 'A', 0xB1 and 0xFF are counted before the NUL.
    EXPECT_EQ(s.length(), 4);  // the NUL ends the characters
}

TEST(JStringTest, AppendLeavesCopiesAsTheyWere) {
    J_String a("abc");
    // b is copied before the append, so growing a must leave it at "abc".
    J_String b = a;
    a += "def";
    EXPECT_EQ(textOf(a), "abcdef");
    EXPECT_EQ(textOf(b), "abc");

    J_String self("ab");
    // Appending a string to itself doubles it, because the source is read as it was before the
    // append.
    self += self;
    EXPECT_EQ(textOf(self), "abab");
    self += self;
    EXPECT_EQ(textOf(self), "abababab");

    // A string alone with its array grows it in place; a copy taken between appends keeps
    // what it was given, whichever of the two grows next.
    J_String built;
    // empty is taken before any digit, kept after all five; each copy then grows on its own.
    J_String empty = built;
    for (int i = 0; i < 5; i++)
        built += static_cast<int32_t>(i);
    J_String kept = built;
    built += "x";
    kept += "y";
    J_String again = kept;
    kept += 'z';
    EXPECT_EQ(textOf(built), "01234x");
    EXPECT_EQ(textOf(kept), "01234yz");
    EXPECT_EQ(textOf(again), "01234y");
    EXPECT_EQ(textOf(empty), "");
}

TEST(JStringTest, IndexOfFindsTheFirstMatchFromAPosition) {
    // Characters: '0', '\n', '1', '2', '\t', '5', so the tab is character 4 and the last digit
    // character 5.
    J_String reply(std::string("0\n12\t5").c_str());
    EXPECT_EQ(reply.indexOf("\t", 2), 4);
    EXPECT_EQ(reply.charAt(0), '0');
    EXPECT_EQ(textOf(reply.substring(2, 4)), "12");
    EXPECT_EQ(textOf(reply.substring(5)), "5");
    EXPECT_EQ(reply.indexOf("x"), -1);
    EXPECT_EQ(reply.indexOf("\t", 5), -1);
    EXPECT_EQ(reply.indexOf("5"), 5);  // a needle ending at the last character is found
    // A needle that would run past the last character is not found.
    EXPECT_EQ(reply.indexOf("5\t"), -1);

    J_String url("http://host.example/personal/rank.php?");
    // "//" starts at character 5; the host begins two characters later, and substring up to the
    // next '/' leaves it out.
    int slashes = url.indexOf("//");
    EXPECT_EQ(slashes, 5);
    J_String rest = url.substring(slashes + 2);
    int slash = rest.indexOf("/");
    EXPECT_EQ(textOf(rest.substring(0, slash)), "host.example");
    EXPECT_EQ(textOf(rest.substring(slash)), "/personal/rank.php?");
}

TEST(JStringTest, IndexOfCountsCharactersNotBytes) {
    // A trail byte equal to an ASCII letter must not be matched on its own.
    J_String s(
        "\x82\x61"
        "b"
        "a");
    // The trail byte 0x61 belongs to character 0, so indexOf steps by characters and finds the
    // first 'a' at character 2, not at byte 1.
    EXPECT_EQ(s.length(), 3);
    EXPECT_EQ(s.indexOf("a"), 2);
    EXPECT_EQ(s.indexOf(J_String("\x82\x61")), 0);
    EXPECT_TRUE(s.startsWith(J_String("b"), 1));
    EXPECT_TRUE(s.startsWith(J_String("ba"), 1));
    EXPECT_FALSE(s.startsWith(J_String("bab"), 1));  // the prefix runs past the end
}

TEST(JStringTest, SubstringOfReversedRangeIsEmpty) {
    // A reversed or zero-width range is empty, an end past the length clamps to it, and a start
    // past the length gives nothing.
    J_String s("abcdef");
    EXPECT_EQ(s.substring(3, 1).byteLength(), 0);
    EXPECT_EQ(s.substring(2, 2).byteLength(), 0);
    EXPECT_EQ(textOf(s.substring(4, 100)), "ef");
    EXPECT_EQ(s.substring(100).byteLength(), 0);
}

TEST(JStringTest, LastIndexOfIsAByteSearch) {
    // lastIndexOf returns a byte offset: bytes are a0 /1 b2 /3 c4, 0x82 at 5 and '/' at 6.
    J_String s("a/b/c\x82/");
    EXPECT_EQ(s.lastIndexOf('/'), 6);  // also inside a two-byte character
    EXPECT_EQ(s.lastIndexOf('b'), 2);
    EXPECT_EQ(s.lastIndexOf('x'), -1);
    EXPECT_EQ(s.lastIndexOf(0x82), 5);
    // The int 0x82 and the negative char '\x82' both match the stored byte at 5.
    EXPECT_EQ(s.lastIndexOf('\x82'), 5);
    EXPECT_EQ(J_String().lastIndexOf('a'), -1);
}

TEST(JStringTest, TrimKeepsSurroundingSpaces) {
    // trim leaves the spaces in place, and the result compares equal to the original.
    J_String s("  id ");
    EXPECT_EQ(textOf(s.trim()), "  id ");
    EXPECT_TRUE(s.trim() == s);
}

TEST(JStringTest, FundDigitsCopiedOneCharacterAtATime) {
    J_String digits;
    // The int64_t overload writes "-4096"; every character code is below 0x100, so each goes back
    // as one byte.
    digits += static_cast<int64_t>(-4096);
    J_String out;
    for (int i = 0; i < digits.length(); i++)
        out += static_cast<uint16_t>(digits.charAt(i));
    EXPECT_EQ(textOf(out), "-4096");
}

TEST(UxLTest, SwapHighLowReversesBytes) {
    // Byte order is reversed at 16, 32 and 64 bits.
    EXPECT_EQ(UxL::swapHighLow(static_cast<uint16_t>(0x1234)), 0x3412);
    EXPECT_EQ(UxL::swapHighLow(static_cast<uint32_t>(0x12345678u)), 0x78563412u);
    EXPECT_EQ(UxL::swapHighLow(static_cast<uint64_t>(0x0102030405060708ull)),
              0x0807060504030201ull);
    // A value with the top bit set is reversed without its high bits spreading.
    EXPECT_EQ(UxL::swapHighLow(static_cast<uint32_t>(0xFFFFFFFEu)), 0xFEFFFFFFu);
}

TEST(UxLTest, ShiftJisCutNeverSplitsATwoByteCharacter) {
    // "\x82\xa0" is hiragana a (a lead byte from the first range), "\xe0\x40" a kanji (lead from
    // the second range), "\xb1" a half-width katakana, one byte like ASCII.
    const std::string a253 = std::string(253, 'x');
    struct Case {
        const char* what;
        std::string text;
        size_t max;
        size_t kept;
    };
    // kept is how many bytes a cut to max keeps: 253 plus a two-byte character would reach 255, so
    // it stops at 253, while 252 plus two reaches 254 exactly; 0x82 followed by 0x82 is one pair,
    // so with max 3 the next pair is dropped and 2 stay; 0x88 pairs with limit 7 keep 6.
    const Case cases[] = {
        {"short text stays whole", "ab\x82\xa0", 254, 4},
        {"ASCII cut at the limit", std::string(300, 'x'), 254, 254},
        {"two-byte character across the limit", a253 + "\x82\xa0" + "z", 254, 253},
        {"two-byte character ending at the limit", a253.substr(1) + "\xe0\x40" + "z", 254, 254},
        {"second-range lead across the limit", a253 + "\xfc\x40", 254, 253},
        {"half-width katakana is one byte", a253 + "\xb1\xb2", 254, 254},
        {"a trail byte that looks like a lead", std::string("\x82\x82\x82\xa0", 4), 3, 2},
        {"lone lead byte at the end", std::string("ab\x82", 3), 254, 2},
        {"all two-byte, odd limit", std::string(20, '\x88'), 7, 6},
        {"nothing fits", "\x82\xa0", 1, 0},
        {"empty text", "", 254, 0},
    };
    for (const Case& c : cases) {
        // The size is passed apart from the text, so every byte counts.
        EXPECT_EQ(UxL::cutShiftJis(c.text.data(), c.text.size(), c.max), c.kept) << c.what;
    }
}
