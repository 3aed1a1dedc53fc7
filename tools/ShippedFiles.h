#pragma once

// ours
#include "GameTable.h"

// std
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quendle {

// The games' own files that the fixtures are built from, as tools/data holds
// them (each one's origin is in tools/data/SOURCE.txt): every family's trade
// archive, its English names bank and its English trade dialogue banks.
// Compiled in, so a fixture is the same wherever the build runs.
class ShippedFiles {
public:
    // A file by its name in tools/data; throws std::logic_error for any other.
    static std::vector<std::uint8_t> file(std::string_view name);
    static bool has(std::string_view name);

    // The family's trade archive, as the US game ships it.
    static std::vector<std::uint8_t> tradeArchive(GameFamily family);
    // Member `bank` of the family's English message archive, when tools/data
    // holds it; empty otherwise.
    static std::vector<std::uint8_t> messageBank(GameFamily family, int bank);

private:
    static std::string prefix(GameFamily family);
};

} // namespace quendle
