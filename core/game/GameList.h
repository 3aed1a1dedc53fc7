#pragma once

// ours
#include "GameTable.h"

// std
#include <cstddef>
#include <cstdint>
#include <string_view>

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
    // `text`: the rows, each ended by a NUL; `starts`: `count` + 1 offsets,
    // where each row starts and one past the last.
    constexpr GameList(const char* text, const std::uint16_t* starts, std::size_t count)
        : text_(text)
        , starts_(starts)
        , count_(static_cast<int>(count))
    {
    }

    const char* text_;
    const std::uint16_t* starts_;
    int count_;
};

} // namespace quendle
