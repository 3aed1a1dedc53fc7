// ours
#include "IdNumber.h"

// std
#include <charconv>
#include <cmath>

namespace quendle {

namespace {

    bool isBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

std::optional<double> IdNumber::parse(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    // from_chars takes a minus but not a plus.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    // Only digits, signs, "." and an exponent mark: keeps out "inf", "nan"
    // and the hex forms that from_chars would otherwise take.
    for (char c : text) {
        const bool allowed
            = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!allowed)
            return std::nullopt;
    }
    double value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error != std::errc() || end != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::uint16_t> IdNumber::toFieldValue(std::string_view text)
{
    const auto value = parse(text);
    if (!value || *value > 65535.0 || *value < 0.0)
        return std::nullopt;
    return static_cast<std::uint16_t>(std::floor(*value + 0.5));
}

} // namespace quendle
