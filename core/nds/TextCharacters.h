#pragma once

// std
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quendle {

// The games' character table: one 16-bit code for each character that a
// name can hold. Compiled in (written at build time from
// core/data/text-characters-all.txt), so it cannot go missing at run time.
class TextCharacters {
public:
    // The character of a code as UTF-8, or null when the table has none.
    static const char* character(std::uint16_t code);
    // The code of a Unicode character, or none when the games cannot show it.
    static std::optional<std::uint16_t> code(char32_t codePoint);
    static std::size_t count();
};

} // namespace quendle
