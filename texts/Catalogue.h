#pragma once
// The tables of words behind texts/Texts.h: one per language, each a row per Text in Text's
// order, written in UTF-8.

#include <cstddef>
#include <span>

#include "texts/TextId.h"

namespace texts {

struct Entry {
    Text id;
    const char* utf8;
};

using Table = std::span<const Entry>;

// Whether a table has one row for every Text, in order: a row left out or moved would give
// every later text the wrong words.
template <std::size_t N>
constexpr bool inOrder(const Entry (&table)[N]) {
    if (N != static_cast<std::size_t>(Text::Count)) return false;
    for (std::size_t i = 0; i < N; i++) {
        if (static_cast<std::size_t>(table[i].id) != i) return false;
    }
    return true;
}

Table japanese();
Table english();

}  // namespace texts
