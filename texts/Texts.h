#pragma once
// Every text the player reads, by name (texts/TextId.h), in the language the player chose. The
// program draws and compares Shift_JIS bytes; the tables are UTF-8 and are converted once, the
// first time a text is asked for.

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "texts/TextId.h"

enum class Language : uint8_t { Japanese, English };
constexpr int kLanguages = 2;

namespace texts {

// The language the program shows; Japanese until a caller chooses, so tests and tools get the
// game's own texts.
Language language();
void setLanguage(Language lang);

// "ja" or "en", the names the options, the environment and the settings file use; nothing for
// any other name.
std::optional<Language> parseLanguage(std::string_view name);
const char* languageName(Language lang);

// The language the player's locale asks for: the first of LC_ALL, LC_MESSAGES and LANG that is
// set and not empty decides, Japanese for ja..., English for anything else or for none.
Language languageOfLocale(const char* lcAll, const char* lcMessages, const char* lang);

// Where the program's language comes from, strongest first: the --lang option, VALMORE_LANG,
// the choice saved from the menu, then the locale. A name that is no language counts as unset.
struct LanguageSources {
    const char* option = nullptr;
    const char* variable = nullptr;
    const char* saved = nullptr;
    const char* lcAll = nullptr;
    const char* lcMessages = nullptr;
    const char* lang = nullptr;
};
Language chooseLanguage(const LanguageSources& from);

// The Shift_JIS bytes of a text, NUL-terminated and kept for the whole run.
const char* get(Text id);
const char* get(Text id, Language lang);
// The text as its table writes it, in UTF-8.
const char* utf8(Text id, Language lang);

// A text with its %1, %2, ... replaced by the arguments (Shift_JIS bytes), in the order the
// language writes them. A place with no argument is left out.
std::string format(Text id, std::initializer_list<std::string_view> args);
std::string format(Text id, Language lang, std::span<const std::string_view> args);

// The texts whose UTF-8 could not be converted to Shift_JIS (each is then empty): none in a
// sound build, as every table is checked by the tests.
int unconvertible();

}  // namespace texts
