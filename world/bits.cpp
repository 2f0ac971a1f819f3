// Integer helpers of the rules and the packed bit strings of the timetables: powers of two,
// the land price curve, bit counts, bits of bytes and of byte arrays.
#include <bit>
#include <vector>

#include "world/World.h"

// |n|; the most negative int has no positive form and comes back unchanged, as 32-bit
// negation leaves it.
int World::abs(int n) {
    return n > 0 ? n : static_cast<int>(0u - static_cast<unsigned>(n));
}

int World::getSign(int n) {
    return n > 0 ? 1 : (n < 0 ? -1 : 0);
}

// Set bits among bits 0..7, so a track mask read back negative from its byte counts right.
int World::countBitByte(int a) {
    return std::popcount(static_cast<unsigned>(a) & 255u);
}

// 2^n, and 1 for negative n. Exponents past 30 wrap as 32-bit arithmetic does (2^31 is the
// most negative int, 2^32 and up are 0) instead of shifting out of range.
int World::pow_2(int n) {
    if (n < 0) return 1;
    if (n >= 32) return 0;
    return static_cast<int>(1u << n);
}

// About 256 * 2^(n / 8): the land price curve, doubling every 8 levels.
int World::pow_2_8(int n) {
    static constexpr int A[8] = {1, 253, 44, 83, 239, 128, 37, 255};
    static constexpr int B[8] = {1, 232, 37, 64, 169, 83, 22, 139};
    int q = n / 8;
    int r = n % 8;
    int base = static_cast<int>(static_cast<unsigned>(pow_2(q)) * 256u);
    if (r <= 0) return base;
    // Multiply first, then divide. Every level the world stores (up to 127) fits in 32 bits;
    // the 64-bit product keeps larger n defined, wrapping the quotient to 32 bits.
    return static_cast<int>(static_cast<int64_t>(base) * A[r] / B[r]);
}

// Byte n of v (0: bits 0..7, 1: bits 8..15); any other n gives v >> 16 unmasked, which is
// the red byte of a colour.
int World::getByteFromInt(int v, int n) {
    if (n == 0) return v & 255;
    if (n == 1) return (v >> 8) & 255;
    return v >> 16;
}

int World::toUnsigned(int8_t b) {
    return b < 0 ? b + 256 : b;
}

// Bit i of bt, 0 or 1; bits outside 0..31 read as 0.
int World::toBitFromByte(int bt, int i) {
    if (i < 0 || i > 31) return 0;
    return static_cast<int>((static_cast<unsigned>(bt) >> i) & 1u);
}

int World::toBitFromSBYTE(int8_t b, int n) {
    return toBitFromByte(toUnsigned(b), n);
}

// Bit n of a bit string, least significant bit of each byte first; negative n reads as 0.
int World::toBitFromASB(const int8_t* asb, int n) {
    if (!asb || n < 0) return 0;
    return toBitFromSBYTE(asb[n / 8], n % 8);
}

// Sets bit ib of a bit string to d (0 or 1); negative ib changes nothing. Any d other than 0
// sets the bit, so a stray value cannot spill into the neighbouring bits.
void World::setABit(int8_t* asb, int ib, int d) {
    if (!asb || ib < 0) return;
    int m = 1 << (ib % 8);
    int byte = toUnsigned(asb[ib / 8]);
    asb[ib / 8] = static_cast<int8_t>((byte & (255 - m)) | (d != 0 ? m : 0));
}

// Unpacks the 8 bits of bt, least significant first, into asb[i]..asb[i + 7] as 0/1 bytes.
void World::toASBFromBit(int8_t* asb, int i, int bt) {
    if (!asb || i < 0) return;
    for (int k = 0; k < 8; k++)
        asb[i + k] = static_cast<int8_t>(toBitFromByte(bt, k));
}

// Unpacks n bytes from asb[i] into a new array of n * 8 bytes of 0/1, for editing switch
// bits one per entry. Bytes at negative positions read as 0.
std::vector<int8_t> World::toASBFromABit(const int8_t* asb, int i, int n) {
    if (n <= 0) return {};
    std::vector<int8_t> out(static_cast<size_t>(n) * 8, 0);
    for (int k = 0; k < n; k++) {
        int at = i + k;
        if (asb && at >= 0) toASBFromBit(out.data(), k * 8, asb[at]);
    }
    return out;
}
