// Number and text formatting for the windows, and the login's byte fields. A formatted number is
// padded on the left to its field and never cut.

#include <bit>
#include <charconv>
#include <string>

#include "game/MainCanvas.h"

namespace {

// |n| without overflow, also for the most negative value.
uint64_t magnitude(int64_t n) {
    return n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
}

}  // namespace

// A number in a field of p characters, padded on the left with c before any sign.
J_String MainCanvas::IntToString(int n, int p, char c) {
    J_String s;
    int w = n < 0 ? p - 1 : p;
    for (int k = getKeta(n); k < w; k++)
        s += c;
    s += static_cast<int32_t>(n);
    return s;
}

// Upper-case hexadecimal in a field of p characters, padded on the left with c (colour
// components). A negative number shows its 32-bit two's complement, as the colour word holds it.
J_String MainCanvas::IntToHex(int n, int p, char c) {
    J_String s;
    uint32_t u = static_cast<uint32_t>(n);
    int digits = n < 0 ? 8 : getKetaHex(n);
    for (int k = digits; k < p; k++)
        s += c;
    for (int i = digits - 1; i >= 0; i--) {
        int d = static_cast<int>((u >> (4 * i)) & 15);
        s += static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
    }
    return s;
}

// Money with thousands separators, right-aligned in p characters (p = 0: no padding). The
// padding counts at most 12 digits, so larger sums push the field wider.
J_String MainCanvas::LongToFundString(int64_t n, int p) {
    // Laid out in one buffer and made a string once: the fund window is refreshed at every
    // advance of the clock, and a string grown a character at a time is copied every time.
    std::string s;
    int k = getKeta(n);
    int w = k + (k - 1) / 3;
    if (n < 0) p = p - 1;
    for (int i = w; i < p; i++)
        s += ' ';
    if (n < 0) s += '-';
    // The digits of |n|, also for the most negative value, whose magnitude has no positive
    // 64-bit form.
    char buf[24];
    const std::to_chars_result res = std::to_chars(buf, buf + sizeof buf, n);
    const char* digits = buf + (n < 0 ? 1 : 0);
    int m = static_cast<int>(res.ptr - digits);
    for (int i = m; i >= 1; i--) {
        s += digits[m - i];
        if (i > 1 && (i - 1) % 3 == 0) s += ',';
    }
    return J_String(reinterpret_cast<const int8_t*>(s.data()), static_cast<int>(s.size()));
}

// The password mask: one "*" per byte before the first zero byte.
J_String MainCanvas::toAsterString(const int8_t* a, int size) {
    J_String s;
    for (int i = m_strlen(a, size); i > 0; i--)
        s += '*';
    return s;
}

// The bytes of a zero-padded field up to its first zero byte.
J_String MainCanvas::toString(const int8_t* a, int size) {
    return J_String(a, m_strlen(a, size));
}

// Decimal digits of |n|: 1..11, and 12 for everything from 10^11 up.
int MainCanvas::getKeta(int64_t n) {
    uint64_t u = magnitude(n);
    uint64_t limit = 10;
    for (int k = 1; k < 12; k++, limit *= 10) {
        if (u < limit) return k;
    }
    return 12;
}

// Hexadecimal digits of |n|: 1..7, and 8 for everything from 2^28 up.
int MainCanvas::getKetaHex(int64_t n) {
    uint64_t u = magnitude(n);
    for (int k = 1; k < 8; k++) {
        if (u < (uint64_t{1} << (4 * k))) return k;
    }
    return 8;
}

// The length of a zero-padded field: the index of its first zero byte, or its size.
int MainCanvas::m_strlen(const int8_t* a, int size) {
    if (!a) return 0;
    int n = 0;
    while (n < size && a[n] != 0)
        n++;
    return n;
}

// Copies s into a zero-padded field, cut at the field's size (login ID and password).
void MainCanvas::setSByteA(int8_t* a, int size, const J_String& s) {
    if (!a || size <= 0) return;
    const std::vector<int8_t>& bytes = s.getBytes();
    for (int i = 0; i < size; i++) {
        a[i] = i < static_cast<int>(bytes.size()) ? bytes[static_cast<size_t>(i)] : 0;
    }
}
