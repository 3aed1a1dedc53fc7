// ours
#include "Personality.h"

// std
#include <algorithm>

namespace quendle {

namespace {

    constexpr std::uint64_t kLast = 0xFFFFFFFFu;

    // Smallest x >= start, x <= 2^32 - 1, with x % 25 == nature and the given
    // shininess.
    std::optional<std::uint32_t> smallestFrom(
        std::uint64_t start, int nature, std::uint16_t trainer, bool shiny)
    {
        if (nature < 0 || nature >= Personality::kNatureCount)
            return std::nullopt;
        const auto step = static_cast<std::uint64_t>(Personality::kNatureCount);
        const auto firstWithNature
            = [&](std::uint64_t from) { return from + (nature + step - from % step) % step; };

        if (!shiny) {
            // The shiny values of one high half are eight consecutive low
            // halves, fewer than the step, so two candidates in one high half
            // are never both shiny. Two shiny candidates in a row straddle a
            // high-half boundary, and the third shares the second's half: at
            // most three tries.
            for (std::uint64_t x = firstWithNature(start); x <= kLast; x += step) {
                if (!Personality::isShiny(static_cast<std::uint32_t>(x), trainer, 0))
                    return static_cast<std::uint32_t>(x);
            }
            return std::nullopt;
        }

        // For a high half h the shiny low halves are exactly the aligned block
        // of eight starting at (h ^ trainer) & ~7, and eight consecutive values
        // hold at most one of each nature. So one look per high half, at most
        // 65536 of them, and the first hit is the smallest.
        for (std::uint64_t high = start >> 16; high <= 0xFFFF; ++high) {
            const std::uint64_t blockBegin = (high << 16) | ((high ^ trainer) & 0xFFF8);
            const std::uint64_t blockEnd = blockBegin + 8;
            const std::uint64_t from = std::max(blockBegin, start);
            if (from >= blockEnd)
                continue;
            const std::uint64_t x = firstWithNature(from);
            if (x < blockEnd)
                return static_cast<std::uint32_t>(x);
        }
        return std::nullopt;
    }

} // namespace

std::optional<std::uint32_t> Personality::withNature(
    std::uint32_t personality, std::uint16_t publicId, std::uint16_t secretId, int nature)
{
    const auto trainer = static_cast<std::uint16_t>(publicId ^ secretId);
    return smallestFrom(personality, nature, trainer, isShiny(personality, publicId, secretId));
}

std::optional<std::uint32_t> Personality::withShininess(
    std::uint32_t personality, std::uint16_t publicId, std::uint16_t secretId, bool shiny)
{
    const auto trainer = static_cast<std::uint16_t>(publicId ^ secretId);
    return smallestFrom(personality, Personality::nature(personality), trainer, shiny);
}

} // namespace quendle
