#pragma once

// ours
#include "GameList.h"

// std
#include <optional>
#include <string>
#include <string_view>

namespace quendle {

// Finds a row of one of the game's lists from what a user typed: a row
// number, or the row's text without regard to case or accents ("POKE BALL"
// and "Poké Ball" are one name), without the trailing blanks some rows carry.
// A text that names no row or several is refused with the candidates (the
// rows it names, the rows that contain it, or the nearest spellings), so a
// script never gets a guess.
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

    // The row as a person reads it: without trailing blanks.
    static std::string shown(const GameList& list, int row);

    // Folded for comparison: case folded, accents and other nonspacing marks
    // dropped (ICU's full case folding, NFD without marks, NFC, worked out at
    // build time), typographic apostrophes as plain ones, surrounding blanks
    // dropped. Bytes that are no UTF-8 are kept as they are.
    static std::string folded(std::string_view text);

    // Edits (insert, delete or replace one code point) that turn `a` into `b`.
    static std::size_t distance(std::string_view a, std::string_view b);
};

} // namespace quendle
