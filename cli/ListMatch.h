#pragma once

// ours
#include "GameList.h"

// std
#include <optional>
#include <string>
#include <string_view>

namespace quendle {

// Finds a row of one of the game's lists from what a user typed: a row
// number, or the row's text in any case, without the trailing blanks some
// rows carry. A text that names no row or several is refused with the
// candidates, so a script never gets a guess.
class ListMatch {
public:
    struct Result {
        std::optional<int> row;
        std::string error; // when there is no row
    };

    // `what` names the list in messages ("species", "held item").
    static Result find(const GameList& list, std::string_view what, std::string_view text);

    // The row as a person reads it: without trailing blanks.
    static std::string shown(const GameList& list, int row);

    // Folded for comparison: ASCII lower case, typographic apostrophes as
    // plain ones, surrounding blanks dropped.
    static std::string folded(std::string_view text);
};

} // namespace quendle
