#pragma once

// std
#include <cstddef>
#include <string_view>

namespace quendle {

// The species rows of both species lists: row 0 is a placeholder.
// The row number is the game's own value; rows are shown exactly as they
// stand, trailing blanks included. Kept free of Qt so the tests can read it.
class SpeciesList {
public:
    static constexpr int kRowCount = 494;
    // Text of a row, empty for a row that does not exist.
    static std::string_view row(int index);
};

} // namespace quendle
