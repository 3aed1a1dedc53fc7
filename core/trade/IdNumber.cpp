// ours
#include "IdNumber.h"

// std
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

// POSIX
#include <locale.h>

namespace quendle {

namespace {

    bool isBlank(char c) { return c == ' ' || c == '\t'; }

    // strtod reads the decimal mark of the process's locale, which the window
    // sets to the user's; this one is the C locale's.
    locale_t cLocale()
    {
        static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        return locale;
    }

} // namespace

std::optional<double> IdNumber::parse(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    // One plus, but not a plus before another sign.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    // Only digits, signs, "." and an exponent mark: keeps out "inf", "nan"
    // and the hex forms that strtod would otherwise take.
    for (char c : text) {
        const bool allowed
            = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!allowed)
            return std::nullopt;
    }
    if (text.front() == '+' || !cLocale())
        return std::nullopt;
    // Not std::from_chars: its floating-point form would make quendle-trades
    // load libm for nothing (docs/performance.md).
    const std::string whole(text);
    char* end = nullptr;
    errno = 0;
    const double value = ::strtod_l(whole.c_str(), &end, cLocale());
    // Beyond the range of a double, or so small it reads as 0, is no number;
    // a subnormal value is one.
    const bool outOfRange = errno == ERANGE && (value == 0.0 || !std::isfinite(value));
    if (outOfRange || end != whole.c_str() + whole.size() || !std::isfinite(value))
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
