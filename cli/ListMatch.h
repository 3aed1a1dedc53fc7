#pragma once

// ours
#include "GameList.h"

// std
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quendle {

// Finds a row of one of the game's lists from what a user typed: a row
// number, or the row's text without regard to case or accents ("POKE BALL"
// and "Poké Ball" are one name), without the trailing blanks some rows carry.
// A text that is no row's name is then tried without spaces and punctuation,
// ♀ and ♂ read as F and M, so that "mr mime", "Porygon 2", "nidoran-f" and
// "pokeball" find their rows. A text that names no row or several is refused
// with the candidates (the rows it names, the rows that contain it, or the
// nearest spellings), so a script never gets a guess.
class ListMatch {
public:
    struct Result {
        std::optional<int> row;
        std::string error; // when there is no row
    };

    // At most this many nearest rows are offered for a name that matches none.
    static constexpr std::size_t kMostNearest = 3;

    // `what` names the list in messages ("species", "held item").
    static Result find(const GameList& list, std::string_view what, std::string_view text);
    // The same over rows given as texts, row numbers counted from 0.
    static Result find(
        const std::vector<std::string_view>& list, std::string_view what, std::string_view text);

    // The row as a person reads it: without trailing blanks.
    static std::string shown(const GameList& list, int row);

    // Folded for comparison: case folded, accents and other nonspacing marks
    // dropped (ICU's full case folding, NFD without marks, NFC, worked out at
    // build time), typographic apostrophes as plain ones, surrounding blanks
    // dropped. Bytes that are no UTF-8 are kept as they are.
    static std::string folded(std::string_view text);

    // Folded, then without spaces and punctuation (Unicode's categories Z and
    // P), ♀ and ♂ as "f" and "m": "Mr. Mime", "mr mime" and "MrMime" are all
    // "mrmime".
    static std::string squeezed(std::string_view text);

    // Whether two texts name the same thing: alike folded, or squeezed alike
    // and not to nothing.
    static bool sameName(std::string_view a, std::string_view b);

    // Edits (insert, delete or replace one code point) that turn `a` into `b`.
    static std::size_t distance(std::string_view a, std::string_view b);
};

} // namespace quendle
