#pragma once
// Text at the server's edges: the game speaks Shift_JIS, the pages UTF-8 HTML, and what
// players register must fit both.

#include <optional>
#include <string>
#include <string_view>

namespace server {

// The UTF-8 text in Shift_JIS; nothing when it is not valid UTF-8 or has no Shift_JIS form.
std::optional<std::string> toShiftJis(std::string_view utf8);
// Shift_JIS bytes as UTF-8 for a page. A byte that starts no valid character, and every
// control character, shows as U+FFFD, so any bytes at all give printable text.
std::string fromShiftJis(std::string_view sjis);
// Text made safe to stand in HTML, in an element or in a quoted attribute; a byte that starts
// no valid UTF-8 character, and every control character, shows as U+FFFD.
std::string escapeHtml(std::string_view text);

// One field of a form body as a browser posts it: "+" is a space and "%XX" a byte; the first
// field of the name wins, and a missing one is empty.
std::string formField(std::string_view body, std::string_view name);

// An ID: 1 to 15 ASCII letters, digits, "_", "-" and ".".
bool isValidLogin(std::string_view id);
// A password: 4 to 15 printable ASCII characters other than space, "&" and "=", which the
// game's request bodies cannot carry.
bool isValidPassword(std::string_view pass);
// A nickname: 1 to 20 characters of UTF-8 without control characters that Shift_JIS can write.
bool isValidNickname(std::string_view utf8);

}  // namespace server
