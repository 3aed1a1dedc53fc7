// ours
#include "HexNumber.h"

namespace quendle {

std::string HexNumber::text(std::uint64_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // The digits come out lowest first, so each goes in front: 26 gives "A", then "1A". Testing at
    // the end lets 0 give "0x0".
    do {
        text.insert(text.begin(), digits[value & 15]);
        value >>= 4;
    } while (value != 0);
    return "0x" + text;
}

} // namespace quendle
