#pragma once

// std
#include <cstddef>
#include <string_view>

namespace quendle {

// The hold-item rows: row 0 and rows 112 to 134 are placeholders.
// The row number is the game's own value; rows are shown exactly as they
// stand, trailing blanks included. Kept free of Qt so the tests can read it.
class ItemList {
public:
    static constexpr int kRowCount = 465;
    // Text of a row, empty for a row that does not exist.
    static std::string_view row(int index);
};

} // namespace quendle
