/*
 * Keeps the language the program shows and hands out each catalogue text as Shift_JIS bytes. The
 * first call to get, format or unconvertible converts every text of both languages from UTF-8
 * through iconv, once. Later calls only index that table by language and text id, so the pointers
 * they return stay valid for the rest of the run. format copies a text byte by byte, keeping
 * two-byte characters whole, and puts the arguments into its %1..%9 places. chooseLanguage ranks
 * the option, the environment variable, the saved choice and the locale, and callers pass its
 * result to setLanguage.
 */
#include "texts/Texts.h"

#include <iconv.h>

#include <array>
#include <atomic>
#include <cstring>

#include "texts/Catalogue.h"

namespace texts {

namespace {

constexpr std::size_t kTexts = static_cast<std::size_t>(Text::Count);

// Relaxed order is enough: the value carries no other data, so a reader on another thread sees
// either the old language or the new one.
std::atomic<Language> g_language{Language::Japanese};

Table tableOf(Language lang) {
    // Any language other than English gets the Japanese table.
    return lang == Language::English ? english() : japanese();
}

// One UTF-8 text as Shift_JIS (Microsoft's code page 932, the one the font and the service
// use); false when iconv has no such conversion or the text holds a character it lacks.
bool toShiftJis(iconv_t cd, const char* utf8, std::string& out) {
    out.clear();
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // Resets the converter's shift state, because the same descriptor is reused for every text.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::size_t inLeft = std::strlen(utf8);
    // No UTF-8 character becomes more bytes in Shift_JIS than it had.
    std::string buf(inLeft, '\0');
    char* in = const_cast<char*>(utf8);
    char* outPtr = buf.data();
    std::size_t outLeft = buf.size();
    // On failure out stays empty (it was cleared above) and the text later shows as nothing.
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return false;
    // Trims to the bytes written: "あ" is 3 bytes in UTF-8 and 2 in Shift_JIS, so outLeft ends at 1
    // and the result is 2 bytes.
    buf.resize(buf.size() - outLeft);
    out = std::move(buf);
    return true;
}

struct Converted {
    std::array<std::array<std::string, kTexts>, kLanguages> bytes;
    int failures = 0;
};

// Every table's texts in Shift_JIS, converted once for the whole run.
const Converted& converted() {
    static const Converted all = [] {
        Converted c;
        // If no CP932 conversion exists, cd is (iconv_t)-1, every text fails and stays empty, and
        // the descriptor is not closed.
        iconv_t cd = iconv_open("CP932", "UTF-8");
        for (int l = 0; l < kLanguages; l++) {
            const Table table = tableOf(static_cast<Language>(l));
            for (std::size_t i = 0; i < kTexts; i++) {
                if (!toShiftJis(cd, table[i].utf8, c.bytes[l][i])) c.failures++;
            }
        }
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
        return c;
    }();
    return all;
}

// Shift_JIS lead bytes; 0xA0..0xDF are one-byte half-width katakana and so are not leads.
bool isLead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

}  // namespace

Language language() {
    return g_language.load(std::memory_order_relaxed);
}

void setLanguage(Language lang) {
    g_language.store(lang, std::memory_order_relaxed);
}

const char* get(Text id) {
    return get(id, language());
}

const char* get(Text id, Language lang) {
    return converted().bytes[static_cast<std::size_t>(lang)][static_cast<std::size_t>(id)].c_str();
}

const char* utf8(Text id, Language lang) {
    return tableOf(lang)[static_cast<std::size_t>(id)].utf8;
}

std::string format(Text id, std::initializer_list<std::string_view> args) {
    return format(id, language(), std::span(args.begin(), args.size()));
}

std::string format(Text id, Language lang, std::span<const std::string_view> args) {
    const std::string& text =
        converted().bytes[static_cast<std::size_t>(lang)][static_cast<std::size_t>(id)];
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size(); i++) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        // A two-byte character is copied whole: its second byte is never a place.
        if (isLead(b) && i + 1 < text.size()) {
            out += text[i];
            out += text[++i];
        } else if (b == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            // "%2" gives n = 1, the second argument. "%0" is no place and is copied as it stands.
            // "%3" with two arguments adds nothing.
            const std::size_t n = static_cast<std::size_t>(text[++i] - '1');
            if (n < args.size()) out += args[n];
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<Language> parseLanguage(std::string_view name) {
    if (name == "ja") return Language::Japanese;
    if (name == "en") return Language::English;
    return std::nullopt;
}

const char* languageName(Language lang) {
    return lang == Language::English ? "en" : "ja";
}

Language languageOfLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* v : {lcAll, lcMessages, lang}) {
        if (v == nullptr || v[0] == '\0') continue;
        // Only the first set variable decides: LC_ALL=C with LANG=ja_JP gives English;
        // LANG=ja_JP.UTF-8 alone gives Japanese.
        return std::strncmp(v, "ja", 2) == 0 ? Language::Japanese : Language::English;
    }
    return Language::English;
}

Language chooseLanguage(const LanguageSources& from) {
    for (const char* v : {from.option, from.variable, from.saved}) {
        if (v == nullptr) continue;
        // A name other than "ja" or "en" falls through to the next, weaker source.
        if (const auto lang = parseLanguage(v)) return *lang;
    }
    return languageOfLocale(from.lcAll, from.lcMessages, from.lang);
}

int unconvertible() {
    return converted().failures;
}

}  // namespace texts
