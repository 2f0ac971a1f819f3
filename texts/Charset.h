#pragma once
// Text between the player's UTF-8 (what the keyboard and the window caption speak) and the
// Shift_JIS bytes the game draws, saves and sends. Every outcome of the conversion is handled:
// a character with no form on the other side, or bytes that are no character at all, are left
// out one at a time, and the rest of the text goes on.

#include <string>
#include <string_view>

namespace texts {

// The bytes of one UTF-8 character starting with `lead`: 1 to 4, or 1 for a byte that starts
// none (a stray continuation byte or a byte no UTF-8 text holds).
int utf8Length(unsigned char lead);

// UTF-8 text as Shift_JIS (code page 932). Each character without a Shift_JIS form, and each
// run of bytes that is no UTF-8 character, is left out and counted in *leftOut when given.
std::string utf8ToShiftJis(std::string_view utf8, int* leftOut = nullptr);

// Shift_JIS text as UTF-8; bytes that are no Shift_JIS character are left out.
std::string shiftJisToUtf8(std::string_view sjis);

}  // namespace texts
