#pragma once

// std
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

// Text as the user types it (UTF-8) and as the games store it (codes of
// TextCharacters, without the end mark).
class TextCodec {
public:
    using Codes = std::vector<std::uint16_t>;

    // None when the text is not UTF-8 or holds a character without a code;
    // `problem` then names it, e.g. the character "[" (U+005B).
    static std::optional<Codes> encode(const std::string& text, std::string& problem);

    // A code without a character is shown as [HHHH]: '[' has no code, so
    // such text can never be written back as something else.
    static std::string decode(const Codes& codes);

    // How a character is named in a message: quoted when it is printable,
    // always with its code point.
    static std::string describe(char32_t codePoint);
};

} // namespace quendle
