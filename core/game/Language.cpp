// ours
#include "Language.h"

// std
#include <algorithm>

namespace quendle {

namespace {

    // ASCII only: every name is plain ASCII, and the C locale keeps the
    // comparison the same on every system.
    char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

    bool sameIgnoringCase(std::string_view a, std::string_view b)
    {
        return a.size() == b.size()
            && std::equal(
                a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
    }

} // namespace

std::string_view Language::name(std::uint32_t number)
{
    for (const Entry& entry : kAll) {
        if (entry.number == number)
            return entry.name;
    }
    return {};
}

std::optional<std::uint32_t> Language::fromName(std::string_view name)
{
    for (const Entry& entry : kAll) {
        if (sameIgnoringCase(entry.name, name))
            return entry.number;
    }
    return std::nullopt;
}

} // namespace quendle
