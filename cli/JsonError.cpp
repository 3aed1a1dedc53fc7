// ours
#include "JsonError.h"

// std
#include <algorithm>

namespace quendle {

// Rewrites a JSON library exception for a person. It strips the library's prefixes in turn, each
// cut bringing the next one to the front, then puts line and column before what is left. The text
// must be the same one that was parsed, since the position is counted in it. Wording that matches
// no pattern stays as it is.
std::string JsonError::describe(
    const nlohmann::ordered_json::exception& error, const std::string& text)
{
    std::string what = error.what();
    // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax
    // error while parsing object key - invalid literal; last read: 'x';
    // expected string literal"
    if (const auto id = what.find("] ");
        what.rfind("[json.exception.", 0) == 0 && id != std::string::npos)
        what.erase(0, id + 2);
    if (const auto colon = what.find(": ");
        what.rfind("parse error", 0) == 0 && colon != std::string::npos)
        what.erase(0, colon + 2);
    if (const auto dash = what.find(" - ");
        what.rfind("syntax error while parsing", 0) == 0 && dash != std::string::npos)
        what.erase(0, dash + 3);
    // Drops the quoted input but keeps the expectation: the example above ends as "invalid
    // literal; expected string literal".
    if (const auto last = what.find("; last read: "); last != std::string::npos) {
        const auto expected = what.find("; expected ", last);
        what.erase(last, expected == std::string::npos ? std::string::npos : expected - last);
    }
    std::string where;
    if (const auto* parse = dynamic_cast<const nlohmann::ordered_json::parse_error*>(&error)) {
        // The byte the parser stopped at, 1-based; lines and columns from it.
        const std::size_t stop
            = std::min<std::size_t>(parse->byte ? parse->byte - 1 : 0, text.size());
        const std::size_t line = 1
            + static_cast<std::size_t>(
                std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(stop), '\n'));
        const std::size_t start = text.rfind('\n', stop == 0 ? 0 : stop - 1);
        std::size_t column = 1;
        // UTF-8 continuation bytes add nothing, so a two-byte letter moves the column by one.
        for (std::size_t i = start == std::string::npos || stop == 0 ? 0 : start + 1; i < stop; ++i)
            column += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        where = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
    }
    // Keeps only the quoted number, or empty brackets if there is no quote.
    if (what.rfind("number overflow", 0) == 0)
        what = "a number too large to be read ("
            + what.substr(what.find('\'') == std::string::npos ? what.size() : what.find('\''))
            + ")";
    return where + what;
}

} // namespace quendle
