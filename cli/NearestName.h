#pragma once

// std
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quendle {

// The name a mistyped word most likely meant, for a "did you mean" after a
// usage error: one typing slip away (a letter wrong, missing, extra or two
// swapped; two slips in a longer word), or the start of only one name.
class NearestName {
public:
    static std::optional<std::string> among(
        std::string_view word, const std::vector<std::string>& names);

    // Slips between the two: insertions, deletions, substitutions and
    // swaps of neighbours.
    static std::size_t distance(std::string_view a, std::string_view b);
};

} // namespace quendle
