#pragma once

// std
#include <cstdint>
#include <optional>
#include <string_view>

namespace quendle {

// The ID text of the main window as a field value.
class IdNumber {
public:
    // The text as a number, read whole in the C locale whatever the user's
    // locale: optional blanks, an optional sign, decimal digits with an
    // optional "." fraction and exponent. Anything else, including "inf" and
    // "nan", is no number.
    static std::optional<double> parse(std::string_view text);

    // The value to store, or nothing when the text is no number, is above
    // 65535 (65535.4 included) or below 0 (-0.4 included). Fractions within
    // the range round to the nearest whole number and an exact half rounds
    // up, away from zero: 12.5 is stored as 13.
    static std::optional<std::uint16_t> toFieldValue(std::string_view text);
};

} // namespace quendle
