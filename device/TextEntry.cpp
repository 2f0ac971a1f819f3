#include "device/TextEntry.h"

#include "texts/Charset.h"

namespace device {

namespace {

// The service keeps a comment of up to 254 bytes; an ID and a password fill 15-byte fields.
constexpr int kTextLimit = 254;
constexpr int kLoginLimit = 15;

bool isAsciiLetterOrDigit(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

int entryLimit(int input) {
    return input == ENTRY_LOGIN_ID || input == ENTRY_PASSWORD ? kLoginLimit : kTextLimit;
}

bool entryTakes(int input, std::string_view sjisChar) {
    if (sjisChar.empty()) return false;
    const unsigned char c = static_cast<unsigned char>(sjisChar[0]);
    if (input == ENTRY_LOGIN_ID) {
        return sjisChar.size() == 1 &&
               (isAsciiLetterOrDigit(c) || c == '_' || c == '-' || c == '.');
    }
    if (input == ENTRY_PASSWORD) {
        // The service reads the password out of a form body, where these three would split it.
        return sjisChar.size() == 1 && c > ' ' && c < 0x7F && c != '&' && c != '=';
    }
    // Control characters draw nothing and would end up in the service's pages.
    return sjisChar.size() > 1 || (c >= ' ' && c != 0x7F);
}

TextEntry::TextEntry(int input) : m_iInput(input) {}

void TextEntry::type(std::string_view utf8) {
    size_t i = 0;
    while (i < utf8.size()) {
        // One UTF-8 character at a time: a broken byte costs that byte alone.
        size_t n = static_cast<size_t>(texts::utf8Length(static_cast<unsigned char>(utf8[i])));
        if (n > utf8.size() - i) n = utf8.size() - i;
        int notShown = 0;
        const std::string sjis = texts::utf8ToShiftJis(utf8.substr(i, n), &notShown);
        i += n;
        if (notShown != 0 || !entryTakes(m_iInput, sjis) ||
            m_iBytes + static_cast<int>(sjis.size()) > limit()) {
            m_iLeftOut++;
            continue;
        }
        m_chars.push_back(sjis);
        m_iBytes += static_cast<int>(sjis.size());
    }
}

void TextEntry::erase() {
    if (m_chars.empty()) return;
    m_iBytes -= static_cast<int>(m_chars.back().size());
    m_chars.pop_back();
}

std::string TextEntry::text() const {
    std::string s;
    for (const std::string& c : m_chars)
        s += c;
    return s;
}

std::string TextEntry::shown() const {
    if (m_iInput == ENTRY_PASSWORD) return std::string(m_chars.size(), '*');
    return text();
}

}  // namespace device
