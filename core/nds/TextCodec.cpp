// ours
#include "TextCodec.h"
#include "TextCharacters.h"

// std
#include <cstdio>

namespace quendle {

namespace {

    // The size of the code point picks one to four bytes: the first byte's high bits tell the
    // length, and each byte after it carries six bits. U+00E9 becomes 0xC3 0xA9.
    void appendUtf8(std::string& out, char32_t c)
    {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    // The next character of UTF-8 text, or none when the bytes are not a
    // shortest-form encoding of a Unicode scalar value.
    std::optional<char32_t> next(const std::string& text, std::size_t& at)
    {
        // Where char is signed, a byte such as 0xC3 would be negative and pass the test for
        // one-byte characters below, hence the cast.
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
        const unsigned char lead = byte(at);
        std::size_t extra = 0;
        char32_t c = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            ++at;
            return lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            c = lead & 0x1F;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            c = lead & 0x0F;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            c = lead & 0x07;
            least = 0x10000;
        } else {
            return std::nullopt;
        }
        // The lead byte and its `extra` followers must all be there: with 2 bytes left and 2
        // followers needed, 2 <= 2 refuses the cut-off character.
        if (text.size() - at <= extra)
            return std::nullopt;
        for (std::size_t i = 1; i <= extra; ++i) {
            if ((byte(at + i) & 0xC0) != 0x80)
                return std::nullopt;
            c = (c << 6) | (byte(at + i) & 0x3F);
        }
        // `least` catches overlong forms: 0xC0 0xAF would come out as 0x2F, below 0x80. The other
        // tests refuse values past Unicode's end and surrogates.
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return std::nullopt;
        // `at` moves past a multi-byte character only once it has proved valid.
        at += extra + 1;
        return c;
    }

} // namespace

// All or nothing: the first bad character drops the codes gathered so far. Empty text gives an
// empty list, not none, and `problem` is left alone on success.
std::optional<TextCodec::Codes> TextCodec::encode(const std::string& text, std::string& problem)
{
    Codes codes;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto c = next(text, at);
        if (!c) {
            problem = "the text is not valid UTF-8";
            return std::nullopt;
        }
        const auto code = TextCharacters::code(*c);
        if (!code) {
            problem = "the character " + describe(*c) + " has no code in the games' text";
            return std::nullopt;
        }
        codes.push_back(*code);
    }
    return codes;
}

std::string TextCodec::decode(const Codes& codes)
{
    std::string text;
    for (std::uint16_t code : codes) {
        if (const char* c = TextCharacters::character(code)) {
            text += c;
        } else {
            // Four hex digits, two brackets and the closing null take 7 bytes, as a code has 16
            // bits: 0x01FF is shown as [01FF].
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "[%04X]", code);
            text += escaped;
        }
    }
    return text;
}

std::string TextCodec::describe(char32_t codePoint)
{
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(codePoint));
    // Control characters would garble a message, so they are named by number alone: a line feed is
    // U+000A.
    if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0))
        return number;
    std::string quoted = "\"";
    appendUtf8(quoted, codePoint);
    return quoted + "\" (" + number + ")";
}

} // namespace quendle
