#pragma once

// ours
#include "GameTable.h"

// std
#include <cstddef>
#include <string_view>
#include <vector>

namespace quendle {

// One of the game's fixed lists, whose row number is the game's own value:
// species (row 0 a placeholder), hold items (rows 0 and 112 to 134
// placeholders in Diamond and Pearl) and natures (personality value mod 25).
// Rows are kept exactly as they are shown, trailing blanks included. Every
// game of the generation has the same 493 species, so one species list serves
// them all; the items differ by family.
class GameList {
public:
    static const GameList& species();
    // Diamond and Pearl's items.
    static const GameList& items();
    static const GameList& items(GameFamily family);
    static const GameList& natures();

    int rowCount() const { return count_; }
    // Text of a row, empty for a row that does not exist.
    std::string_view row(int index) const;
    bool hasRow(long long value) const { return value >= 0 && value < count_; }

private:
    // `text` holds `size` bytes: the rows, each ended by a NUL.
    GameList(const char* text, std::size_t size);

    std::vector<std::string_view> rows_;
    int count_ = 0;
};

} // namespace quendle
