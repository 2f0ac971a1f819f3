#pragma once
// The catalogue's texts as the game's strings.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/J_String.h"
#include "texts/Texts.h"

inline J_String jtext(Text id) {
    return J_String(texts::get(id));
}

// The name of month 1..12.
inline Text monthName(int month) {
    return static_cast<Text>(static_cast<int>(Text::MonthJan) + month - 1);
}

// A text with its places filled by the arguments' bytes, whatever they hold.
inline J_String jformat(Text id, std::initializer_list<J_String> args) {
    std::vector<std::string_view> views;
    views.reserve(args.size());
    for (const J_String& a : args) {
        const std::vector<int8_t>& b = a.getBytes();
        views.emplace_back(reinterpret_cast<const char*>(b.data()), b.size());
    }
    const std::string s = texts::format(id, texts::language(), views);
    return J_String(reinterpret_cast<const int8_t*>(s.data()), static_cast<int>(s.size()));
}
