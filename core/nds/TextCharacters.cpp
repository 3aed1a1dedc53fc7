// ours
#include "TextCharacters.h"

// std
#include <algorithm>
#include <iterator>
#include <utility>

namespace quendle {

namespace {

    // The UTF-8 is kept in the entry, not behind a pointer, so that the
    // table needs no relocation when the program is loaded.
    struct Character {
        std::uint16_t code;
        char32_t codePoint;
        char utf8[4];
    };

    // kByCode and kByCodePoint, written at build time from
    // core/data/text-characters-all.txt.
#include "TextCharacterRows.inc"

} // namespace

const char* TextCharacters::character(std::uint16_t code)
{
    const auto at = std::lower_bound(std::begin(kByCode), std::end(kByCode), code,
        [](const Character& c, std::uint16_t wanted) { return c.code < wanted; });
    return at != std::end(kByCode) && at->code == code ? at->utf8 : nullptr;
}

std::optional<std::uint16_t> TextCharacters::code(char32_t codePoint)
{
    const auto at = std::lower_bound(std::begin(kByCodePoint), std::end(kByCodePoint), codePoint,
        [](const auto& c, char32_t wanted) { return c.first < wanted; });
    if (at == std::end(kByCodePoint) || at->first != codePoint)
        return std::nullopt;
    return at->second;
}

std::size_t TextCharacters::count() { return std::size(kByCode); }

} // namespace quendle
