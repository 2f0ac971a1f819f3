/*
 * Pins down the game's text and number helpers with tables of cases: MainCanvas's padded decimal,
 * hex and thousands-grouped strings, its zero-padded byte fields and digit counts, and World's
 * sign, bit, colour and power helpers. Each row goes through the helper under test. textOf turns
 * the resulting bytes into a std::string so whole strings compare at once. The values streamed
 * after each EXPECT_EQ name the failing row, and the tests share no state.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/MainCanvas.h"

namespace {

// Copies the J_String's bytes one for one into a std::string, so a byte above 0x7F keeps its value
// and gtest can print a mismatch as text.
std::string textOf(const J_String& s) {
    const std::vector<int8_t>& b = s.getBytes();
    return std::string(b.begin(), b.end());
}

}  // namespace

// The width p is a minimum. A shorter result gets p minus its length in pad characters in front,
// and a longer one, such as 1234 in width 3, stays whole. A zero or negative width adds nothing.
// The 32-bit minimum comes out whole: 11 characters plus two pads in width 13.
TEST(FormatTest, IntToStringPadsOnTheLeftAndNeverCuts) {
    struct Case {
        int n, p;
        char c;
        const char* want;
    };
    const Case cases[] = {
        {7, 2, '0', "07"},
        {5, 2, ' ', " 5"},
        {1234, 3, ' ', "1234"},
        {-5, 3, ' ', " -5"},
        {-5, 3, '0', "0-5"},  // the pads come before the sign
        {0, 2, '0', "00"},
        {0, 0, ' ', "0"},
        {-12, 1, ' ', "-12"},
        {59, 2, '0', "59"},
        {-2147483647 - 1, 13, ' ', "  -2147483648"},
        {2147483647, 12, ' ', "  2147483647"},
        {3, -4, ' ', "3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textOf(MainCanvas::IntToString(c.n, c.p, c.c)), c.want) << c.n << " " << c.p;
    }
}

// Digits A to F come out upper case, and a result longer than the width keeps every digit, as
// 0xABC in width 2 does; -1 gives eight F whatever the width asked.
TEST(FormatTest, IntToHexIsUpperCaseAndPadded) {
    struct Case {
        int n, p;
        char c;
        const char* want;
    };
    const Case cases[] = {
        {10, 2, '0', "0A"},       {255, 2, '0', "FF"},
        {0, 2, '0', "00"},        {0x80, 2, '0', "80"},
        {0x1F, 4, ' ', "  1F"},   {0xABC, 2, '0', "ABC"},
        {15, 1, '0', "F"},        {0x7FFFFFFF, 0, '0', "7FFFFFFF"},
        {-1, 2, '0', "FFFFFFFF"},  // a negative number shows its 32-bit pattern
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textOf(MainCanvas::IntToHex(c.n, c.p, c.c)), c.want) << c.n;
    }
}

// Commas go every three digits from the right, and the sign stands in front outside the grouping.
// For example, -1234 becomes "-1,234", six characters, so width 9 adds three spaces. The width
// counts the commas and the sign too: 99,999,999,999 fills 14 exactly. Both int64_t extremes come
// out whole.
TEST(FormatTest, LongToFundStringGroupsThousands) {
    struct Case {
        int64_t n;
        int p;
        const char* want;
    };
    const Case cases[] = {
        {1234567, 0, "1,234,567"},
        {0, 9, "        0"},
        {-1234, 9, "   -1,234"},
        {100000, 14, "       100,000"},
        {999, 0, "999"},
        {1000, 0, "1,000"},
        {-1, 0, "-1"},
        {-100, 4, "-100"},
        {-999999, 0, "-999,999"},
        {99999999999LL, 14, "99,999,999,999"},  // fills the field exactly
        {100000000000LL, 14, "100,000,000,000"},
        // From 10^12 on the padding counts 12 digits while every digit is written.
        {1000000000000LL, 16, " 1,000,000,000,000"},
        {1000000000000LL, 0, "1,000,000,000,000"},
        {INT64_MAX, 0, "9,223,372,036,854,775,807"},
        {INT64_MIN, 0, "-9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textOf(MainCanvas::LongToFundString(c.n, c.p)), c.want) << c.n << " " << c.p;
    }
}

// A fixed-size field holds text up to its first zero byte or its end. m_strlen counts the bytes
// before that point, toString copies them, and toAsterString writes one '*' per counted byte,
// whatever the byte is.
TEST(FormatTest, FieldsOfZeroPaddedBytes) {
    std::array<int8_t, 15> pass{};
    pass[0] = 'p';
    pass[1] = 'w';
    pass[2] = '\x82';  // a lead byte is one more masked byte
    EXPECT_EQ(MainCanvas::m_strlen(pass.data(), 15), 3);
    EXPECT_EQ(textOf(MainCanvas::toAsterString(pass.data(), 15)), "***");
    EXPECT_EQ(textOf(MainCanvas::toString(pass.data(), 15)), "pw\x82");

    std::array<int8_t, 3> full = {'a', 'b', 'c'};  // no zero byte: the whole field
    EXPECT_EQ(MainCanvas::m_strlen(full.data(), 3), 3);
    EXPECT_EQ(textOf(MainCanvas::toString(full.data(), 3)), "abc");
    // A length of 0 reads no byte, even though the field holds three.
    EXPECT_EQ(MainCanvas::m_strlen(full.data(), 0), 0);
    // A null pointer reads as an empty field, and toAsterString then gives an empty string.
    EXPECT_EQ(MainCanvas::m_strlen(nullptr, 5), 0);
    EXPECT_EQ(textOf(MainCanvas::toAsterString(nullptr, 5)), "");
}

// setSByteA writes the string and zero-fills the rest of the field, overwriting the 7s left by
// fill. A 20-byte string is cut to the field's 15 bytes with no zero after them. toString still
// reads those 15 back, because it stops at the field's length.
TEST(FormatTest, SetSByteACutsAndZeroFills) {
    std::array<int8_t, 15> id;
    id.fill(7);
    MainCanvas::setSByteA(id.data(), 15, J_String("abc"));
    EXPECT_EQ(id[0], 'a');
    EXPECT_EQ(id[2], 'c');
    for (int i = 3; i < 15; i++)
        EXPECT_EQ(id[i], 0) << i;

    MainCanvas::setSByteA(id.data(), 15, J_String("0123456789abcdefghij"));
    EXPECT_EQ(id[14], 'e');
    EXPECT_EQ(textOf(MainCanvas::toString(id.data(), 15)), "0123456789abcde");

    // An empty J_String zeroes every byte of the field.
    MainCanvas::setSByteA(id.data(), 15, J_String());
    for (int8_t b : id)
        EXPECT_EQ(b, 0);
}

// getKeta counts decimal digits and getKetaHex hex digits. Both ignore the sign (-99 has two of
// each) and count zero as one digit. Both are capped: from 10^11 on getKeta gives 12, and from
// 2^28 on getKetaHex gives 8, even for INT64_MIN.
TEST(FormatTest, DigitCounts) {
    struct Case {
        int64_t n;
        int keta, hex;
    };
    const Case cases[] = {
        {0, 1, 1},
        {9, 1, 1},
        {10, 2, 1},
        {15, 2, 1},
        {16, 2, 2},
        {-99, 2, 2},
        {255, 3, 2},
        {256, 3, 3},
        {99999999999LL, 11, 8},
        {100000000000LL, 12, 8},
        {1000000000000000LL, 12, 8},
        {(1LL << 28) - 1, 9, 7},
        {1LL << 28, 9, 8},
        {INT64_MIN, 12, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MainCanvas::getKeta(c.n), c.keta) << c.n;
        EXPECT_EQ(MainCanvas::getKetaHex(c.n), c.hex) << c.n;
    }
    // The 32-bit minimum has ten digits, under the cap of 12, so it counts in full.
    EXPECT_EQ(MainCanvas::getKeta(-2147483647 - 1), 10);
}

// getSign gives -1, 0 or 1. countBitByte counts set bits in the low 8 bits only, so -120 and 136,
// the same byte pattern 0x88, both give 2.
TEST(FormatTest, SignAbsAndBitCounts) {
    EXPECT_EQ(World::abs(5), 5);
    EXPECT_EQ(World::abs(-5), 5);
    EXPECT_EQ(World::abs(0), 0);
    EXPECT_EQ(World::abs(-2147483647 - 1), -2147483647 - 1);  // no positive form
    EXPECT_EQ(World::getSign(42), 1);
    EXPECT_EQ(World::getSign(-42), -1);
    EXPECT_EQ(World::getSign(0), 0);

    EXPECT_EQ(World::countBitByte(-120), 2);  // track mask 136 read back as a signed byte
    EXPECT_EQ(World::countBitByte(136), 2);
    EXPECT_EQ(World::countBitByte(0x1FF), 8);  // bits above 7 do not count
    EXPECT_EQ(World::countBitByte(-1), 8);
    EXPECT_EQ(World::countBitByte(0), 0);
}

// Any negative exponent gives 1, as exponent 0 does.
TEST(FormatTest, PowersOfTwo) {
    EXPECT_EQ(World::pow_2(0), 1);
    EXPECT_EQ(World::pow_2(1), 2);
    EXPECT_EQ(World::pow_2(24), 16777216);
    EXPECT_EQ(World::pow_2(30), 1 << 30);
    EXPECT_EQ(World::pow_2(-1), 1);
    EXPECT_EQ(World::pow_2(-100), 1);
    // Past 30 the value wraps as 32-bit arithmetic does, without an out-of-range shift.
    EXPECT_EQ(World::pow_2(31), -2147483647 - 1);
    EXPECT_EQ(World::pow_2(32), 0);
    EXPECT_EQ(World::pow_2(1000), 0);
}

// pow_2_8(n) is close to 256 times 2 to the power n/8, as a whole number. Each step of 8 doubles
// it (256 at 0, 512 at 8), and the steps between grow by about 9 percent each (279, 304, 332).
// Negative n gives the base 256.
TEST(FormatTest, LandPriceCurve) {
    const int want[] = {256, 279, 304, 332, 362, 394, 430, 469, 512};
    for (int n = 0; n <= 8; n++)
        EXPECT_EQ(World::pow_2_8(n), want[n]) << n;
    for (int n : {-1, -7, -8, -9, -128})
        EXPECT_EQ(World::pow_2_8(n), 256) << n;
    // Prices are a quarter of the curve.
    const int price[] = {64,  69,  76,  83,  90,  98,  107, 117, 128,
                         139, 152, 166, 181, 197, 215, 234, 256};
    // Integer division drops the fraction: level 1's 279 divided by 4 gives 69.
    for (int v = 0; v <= 16; v++)
        EXPECT_EQ(World::pow_2_8(v) / 4, price[v]) << v;
    EXPECT_EQ(World::pow_2_8(32) / 4, 1024);
    EXPECT_EQ(World::pow_2_8(64) / 4, 16384);
    EXPECT_EQ(World::pow_2_8(96) / 4, 262144);
    EXPECT_EQ(World::pow_2_8(127) / 4, 3847293);  // the highest level still fits 32 bits
}

// getClrR, getClrG and getClrB take the top, middle and low byte of a 0xRRGGBB int. getByteFromInt
// masks to 255 for k 0 and 1, but for k 2 returns the shift by 16 whole: 0x7F123456 gives 0x7F12.
TEST(FormatTest, BytesOfAColour) {
    int c = 0x12AB3C;
    EXPECT_EQ(World::getClrR(c), 0x12);
    EXPECT_EQ(World::getClrG(c), 0xAB);
    EXPECT_EQ(World::getClrB(c), 0x3C);
    EXPECT_EQ(World::getByteFromInt(0x7F123456, 2), 0x7F12);  // not masked
    EXPECT_EQ(World::getByteFromInt(-1, 0), 255);
    EXPECT_EQ(World::getByteFromInt(-1, 1), 255);
    EXPECT_EQ(World::getByteFromInt(-1, 5), -1);
}

// toUnsigned maps a signed byte onto 0 to 255, so -128 becomes 128. toBitFromByte reads bits 0 to
// 31 of an int and gives 0 for any other index. toBitFromSBYTE reads only bits 0 to 7.
TEST(FormatTest, SingleBits) {
    EXPECT_EQ(World::toUnsigned(-1), 255);
    EXPECT_EQ(World::toUnsigned(-128), 128);
    EXPECT_EQ(World::toUnsigned(127), 127);
    EXPECT_EQ(World::toBitFromByte(0x05, 0), 1);
    EXPECT_EQ(World::toBitFromByte(0x05, 1), 0);
    EXPECT_EQ(World::toBitFromByte(0x05, 2), 1);
    EXPECT_EQ(World::toBitFromByte(-1, 31), 1);
    EXPECT_EQ(World::toBitFromByte(-1, 32), 0);
    EXPECT_EQ(World::toBitFromByte(-1, -1), 0);
    EXPECT_EQ(World::toBitFromSBYTE(-128, 7), 1);
    EXPECT_EQ(World::toBitFromSBYTE(-128, 8), 0);  // only the byte's own 8 bits
}

// Bit n lives in byte n/8 at position n%8. So bits 0 and 7 make byte 0 equal 0x81, and bit 47 is
// the top bit of byte 5. A value of 0 clears a bit, and toBitFromASB reads bits back in the same
// layout.
TEST(FormatTest, BitStringsReadAndWriteLeastSignificantFirst) {
    std::array<int8_t, 6> dd{};
    World::setABit(dd.data(), 0, 1);
    World::setABit(dd.data(), 7, 1);
    World::setABit(dd.data(), 47, 1);
    EXPECT_EQ(dd[0], static_cast<int8_t>(0x81));
    EXPECT_EQ(dd[5], static_cast<int8_t>(0x80));
    for (int n = 0; n < 48; n++) {
        int want = (n == 0 || n == 7 || n == 47) ? 1 : 0;
        EXPECT_EQ(World::toBitFromASB(dd.data(), n), want) << n;
    }
    World::setABit(dd.data(), 7, 0);
    EXPECT_EQ(dd[0], 1);
    World::setABit(dd.data(), 0, 1);  // setting a set bit keeps it
    EXPECT_EQ(dd[0], 1);
    World::setABit(dd.data(), 1, 2);  // any non-zero sets just that bit
    EXPECT_EQ(dd[0], 3);
    World::setABit(dd.data(), -1, 1);  // outside the string: nothing changes
    EXPECT_EQ(World::toBitFromASB(dd.data(), -1), 0);
    EXPECT_EQ(dd[0], 3);
}

// toASBFromABit unpacks count bytes, starting at the given byte offset, into count times 8 bytes
// of 0 or 1, least significant bit first. Here 0x05 gives 1,0,1 and then zeros, and 0x80 puts its
// 1 last of its eight.
TEST(FormatTest, UnpackedBitsOnePerByte) {
    std::array<int8_t, 2> packed = {0x05, static_cast<int8_t>(0x80)};
    std::vector<int8_t> bits = World::toASBFromABit(packed.data(), 0, 2);
    EXPECT_EQ(bits, (std::vector<int8_t>{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));

    // A junction's 48 switch bits start at its slot times 6.
    std::array<int8_t, 12> dd{};
    // 0xFF in the slot's first byte sets result bits 0 to 7. 0x40 in byte 11, the slot's sixth
    // byte, sets bit 5*8+6 = 46.
    dd[6] = static_cast<int8_t>(0xFF);
    dd[11] = 0x40;
    std::vector<int8_t> second = World::toASBFromABit(dd.data(), 6, 6);
    ASSERT_EQ(second.size(), 48u);
    for (int k = 0; k < 8; k++)
        EXPECT_EQ(second[k], 1);
    EXPECT_EQ(second[46], 1);
    EXPECT_EQ(second[47], 0);

    std::array<int8_t, 10> out;
    out.fill(9);
    // The eight bit bytes go to out[1] through out[8], so out[0] and out[9] keep their 9. 0x103's
    // low byte 0x03 gives 1,1 and then six zeros.
    World::toASBFromBit(out.data(), 1, 0x103);  // only the low 8 bits
    EXPECT_EQ(out, (std::array<int8_t, 10>{9, 1, 1, 0, 0, 0, 0, 0, 0, 9}));

    EXPECT_TRUE(World::toASBFromABit(packed.data(), 0, 0).empty());
    EXPECT_TRUE(World::toASBFromABit(packed.data(), 0, -3).empty());
    // Bytes before the array read as zeros; the result keeps its size.
    std::vector<int8_t> shifted = World::toASBFromABit(packed.data(), -1, 2);
    EXPECT_EQ(shifted, (std::vector<int8_t>{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0}));
}
