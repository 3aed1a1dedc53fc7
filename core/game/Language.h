#pragma once

// std
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quendle {

// The language a traded Pokémon comes from, as the number the record holds.
// Number 6 is not one of them: the game has no language there.
class Language {
public:
    struct Entry {
        std::uint32_t number;
        std::string_view name;
    };

    static constexpr std::array<Entry, 7> kAll { { { 1, "Japanese" }, { 2, "English" },
        { 3, "French" }, { 4, "Italian" }, { 5, "German" }, { 7, "Spanish" }, { 8, "Korean" } } };

    static bool isValid(std::uint32_t number) { return !name(number).empty(); }
    // Empty for a number that is no language.
    static std::string_view name(std::uint32_t number);
    // The number of a name, whatever its case ("german", "GERMAN").
    static std::optional<std::uint32_t> fromName(std::string_view name);
};

} // namespace quendle
