/*
 * Converts between the game's Shift_JIS (as CP932, through iconv) and UTF-8, escapes text for
 * HTML, checks the IDs, passwords and nicknames players register, and reads fields from form
 * bodies. Each conversion opens one iconv descriptor for the whole text, and fromShiftJis feeds it
 * one character at a time so a bad byte costs only itself. A nickname passes only when toShiftJis
 * accepts it, which also rules out malformed UTF-8. fromShiftJis and escapeHtml put U+FFFD in
 * place of what they cannot show rather than fail.
 */
#include "server/Text.h"

#include <iconv.h>

#include <cstdint>

namespace server {
namespace {

constexpr int kLoginMax = 15;
constexpr int kPassMin = 4;
constexpr int kPassMax = 15;
constexpr int kNickMax = 20;
const char* const kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// One conversion direction, opened once for a whole text.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts all of the input or nothing.
    std::optional<std::string> operator()(std::string_view in) {
        if (!ok()) return std::nullopt;
        // Clears the state an earlier call left, so fromShiftJis can reuse one Converter for each
        // character even after a failed one.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);  // a fresh start after a failure
        // Four output bytes per input byte plus slack; should a result need more, iconv stops
        // short and the whole call gives nothing instead of a cut text.
        std::string out(in.size() * 4 + 4, '\0');
        char* ip = const_cast<char*>(in.data());
        char* op = out.data();
        size_t il = in.size(), ol = out.size();
        const size_t r = iconv(m_cd, &ip, &il, &op, &ol);
        // Input left over means iconv stopped before the end, as on an incomplete character, so
        // the partial output is dropped.
        if (r == static_cast<size_t>(-1) || il != 0) return std::nullopt;
        out.resize(out.size() - ol);
        return out;
    }

private:
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t m_cd;
};

// Bytes of the Shift_JIS character that starts with b: 2 for a lead byte, else 1.
int sjisLength(unsigned char b) {
    // Example: 0x82 gives 2, while 0xB1 and any ASCII byte give 1.
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
}

// Bytes of the UTF-8 character that starts at i, or 0 when no valid one does: no overlong
// form, no surrogate, nothing above U+10FFFF.
size_t utf8Length(std::string_view s, size_t i) {
    const auto at = [&s](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = at(i);
    if (c < 0x80) return 1;
    size_t n = 0;
    // Narrowing the second byte's range rules out the bad forms: after E0 it must be at least A0
    // (no overlong form), after ED at most 9F (no surrogate, so ED A0 80 gives 0), after F0 at
    // least 90, after F4 at most 8F (nothing past U+10FFFF). C0, C1 and F5 up never start a
    // character.
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // The length check comes first, so a character cut off at the end is never read past the view.
    if (i + n > s.size() || at(i + 1) < lo || at(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; k++) {
        if ((at(i + k) & 0xC0) != 0x80) return 0;
    }
    return n;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> toShiftJis(std::string_view utf8) {
    return Converter("CP932", "UTF-8")(utf8);
}

std::string fromShiftJis(std::string_view sjis) {
    Converter toUtf8("UTF-8", "CP932");
    std::string out;
    size_t i = 0;
    while (i < sjis.size()) {
        const auto b = static_cast<unsigned char>(sjis[i]);
        // Control bytes never reach the converter and take one replacement each.
        if (b < 0x20 || b == 0x7F) {
            out += kReplacement;
            i++;
            continue;
        }
        const size_t n = static_cast<size_t>(sjisLength(b));
        std::optional<std::string> ch =
            i + n <= sjis.size() ? toUtf8(sjis.substr(i, n)) : std::nullopt;
        if (ch && !ch->empty()) {
            out += *ch;
            i += n;
        } else {
            out += kReplacement;
            i++;
        }
    }
    return out;
}

std::string escapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        // A page is UTF-8: typed bytes that are not stay out of it.
        const size_t n = utf8Length(text, i);
        // An invalid byte advances by one only, so the next valid character is still found.
        if (n == 0) {
            out += kReplacement;
            i++;
            continue;
        }
        if (n > 1) {
            out += text.substr(i, n);
            i += n;
            continue;
        }
        i++;
        // A NUL or another control byte shows as U+FFFD too, never as itself.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            out += kReplacement;
            continue;
        }
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            // Escaping both quote marks lets the result stand in single- or double-quoted
            // attributes.
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

bool isValidLogin(std::string_view id) {
    if (id.empty() || id.size() > kLoginMax) return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

bool isValidPassword(std::string_view pass) {
    if (pass.size() < kPassMin || pass.size() > kPassMax) return false;
    for (char c : pass) {
        // With a signed char, bytes from 0x80 up are negative and fail c <= ' '; with an unsigned
        // one they fail c > '~', so either way only ASCII passes.
        if (c <= ' ' || c > '~' || c == '&' || c == '=') return false;
    }
    return true;
}

bool isValidNickname(std::string_view utf8) {
    if (!toShiftJis(utf8)) return false;  // also refuses bytes that are not UTF-8
    int chars = 0;
    for (char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) return false;
        // The text is valid UTF-8 here, so counting every byte that is not a continuation byte
        // counts characters: "あa" (E3 81 82 61) counts 2.
        if ((b & 0xC0) != 0x80) chars++;
    }
    return chars >= 1 && chars <= kNickMax;
}

std::string formField(std::string_view body, std::string_view name) {
    size_t pos = 0;
    // Going on while pos equals the size still reads the empty pair after a trailing '&'; past the
    // last pair pos exceeds the size and the loop ends.
    while (pos <= body.size()) {
        size_t end = body.find('&', pos);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view pair = body.substr(pos, end - pos);
        const size_t eq = pair.find('=');
        // With no '=', the whole pair is the name and its value is empty; the name is compared
        // without decoding.
        if (pair.substr(0, eq) == name) {
            const std::string_view raw = eq == std::string_view::npos ? "" : pair.substr(eq + 1);
            std::string out;
            for (size_t i = 0; i < raw.size(); i++) {
                if (raw[i] == '+') {
                    out += ' ';
                } else if (raw[i] == '%' && i + 2 < raw.size() && hexDigit(raw[i + 1]) >= 0 &&
                           hexDigit(raw[i + 2]) >= 0) {
                    out += static_cast<char>(hexDigit(raw[i + 1]) * 16 + hexDigit(raw[i + 2]));
                    i += 2;
                } else {
                    out += raw[i];
                }
            }
            return out;
        }
        pos = end + 1;
    }
    return "";
}

}  // namespace server
