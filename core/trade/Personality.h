#pragma once

// std
#include <cstdint>
#include <optional>
#include <string_view>

namespace quendle {

// What a personality value decides together with the trainer's IDs: the
// nature and whether the Pokémon is shiny. The pickers change one of the two
// and keep the other, moving the value as little as possible and only up, so
// that repeated picks are predictable.
class Personality {
public:
    static constexpr int kNatureCount = 25;

    // Row of GameList::natures().
    static int nature(std::uint32_t personality) { return static_cast<int>(personality % 25); }
    static bool isShiny(std::uint32_t personality, std::uint16_t publicId, std::uint16_t secretId)
    {
        return (publicId ^ secretId ^ (personality >> 16) ^ (personality & 0xFFFF)) < 8;
    }

    // The smallest value at or above the current one with the given nature
    // (0 to 24) and the current shininess; nothing for a nature outside 0 to 24
    // or when no such value is left below 2^32.
    static std::optional<std::uint32_t> withNature(
        std::uint32_t personality, std::uint16_t publicId, std::uint16_t secretId, int nature);
    // The same for the given shininess, keeping the current nature.
    static std::optional<std::uint32_t> withShininess(
        std::uint32_t personality, std::uint16_t publicId, std::uint16_t secretId, bool shiny);
};

} // namespace quendle
