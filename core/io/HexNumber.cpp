// ours
#include "HexNumber.h"

namespace quendle {

namespace {

    int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    }

} // namespace

std::string HexNumber::text(std::uint64_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // Digits come out lowest first, so each goes in at the front: 0x1F yields "F", then "1F".
    // Testing after the body makes zero come out as "0x0".
    do {
        text.insert(text.begin(), digits[value & 15]);
        value >>= 4;
    } while (value != 0);
    return "0x" + text;
}

std::optional<std::vector<std::uint8_t>> HexNumber::bytes(std::string_view text)
{
    std::string padded;
    // "ABC" becomes "0ABC" and gives 0x0A, 0xBC. The even length also keeps padded[i + 1] below in
    // range. Empty text gives an empty vector, not nullopt.
    if (text.size() % 2 != 0)
        padded = "0";
    padded += text;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(padded.size() / 2);
    for (std::size_t i = 0; i < padded.size(); i += 2) {
        const int high = hexDigit(padded[i]);
        const int low = hexDigit(padded[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

} // namespace quendle
