// ours
#include "GameList.h"

// std
#include <array>
#include <cstdint>
#include <iterator>

namespace quendle {

namespace {

    constexpr int kSpeciesCount = 494;
    constexpr int kItemCount = 465;
    constexpr int kNatureCount = 25;

    // UTF-8 text, one string per list with each row ended by a NUL, written
    // at build time from the list files of core/data. One string, not an
    // array of pointers: the lists then need no relocation when a program is
    // loaded, and only a list in use is split.
#include "ListRows.inc"

    constexpr int rowsIn(const char* text, std::size_t size)
    {
        int rows = 0;
        for (std::size_t i = 0; i < size; ++i)
            rows += text[i] == '\0';
        return rows;
    }
    static_assert(rowsIn(kSpeciesText, sizeof kSpeciesText - 1) == kSpeciesCount);
    static_assert(rowsIn(kItemText, sizeof kItemText - 1) == kItemCount);
    static_assert(rowsIn(kNatureText, sizeof kNatureText - 1) == kNatureCount);

    // Where each row starts, worked out by the compiler, and one past the
    // last row's NUL: row i is [starts[i], starts[i + 1] - 1).
    template <std::size_t Rows>
    constexpr std::array<std::uint16_t, Rows + 1> startsOf(const char* text, std::size_t size)
    {
        std::array<std::uint16_t, Rows + 1> starts {};
        std::size_t row = 0;
        for (std::size_t i = 0; i < size; ++i) {
            if (text[i] == '\0')
                starts[++row] = static_cast<std::uint16_t>(i + 1);
        }
        return starts;
    }
#define QUENDLE_LIST_STARTS(text)                                                                  \
    startsOf<static_cast<std::size_t>(rowsIn(text, sizeof text - 1))>(text, sizeof text - 1)

    static_assert(sizeof kPlatinumItemText < 0x10000
        && sizeof kHeartGoldSoulSilverItemText < 0x10000 && sizeof kSpeciesText < 0x10000
        && sizeof kItemText < 0x10000);
    constexpr auto kSpeciesStarts = QUENDLE_LIST_STARTS(kSpeciesText);
    constexpr auto kItemStarts = QUENDLE_LIST_STARTS(kItemText);
    constexpr auto kNatureStarts = QUENDLE_LIST_STARTS(kNatureText);
    constexpr auto kPlatinumItemStarts = QUENDLE_LIST_STARTS(kPlatinumItemText);
    constexpr auto kHeartGoldSoulSilverItemStarts
        = QUENDLE_LIST_STARTS(kHeartGoldSoulSilverItemText);
#undef QUENDLE_LIST_STARTS

} // namespace

const GameList& GameList::species()
{
    static const GameList list(kSpeciesText, kSpeciesStarts.data(), kSpeciesStarts.size() - 1);
    return list;
}

const GameList& GameList::items()
{
    static const GameList list(kItemText, kItemStarts.data(), kItemStarts.size() - 1);
    return list;
}

const GameList& GameList::items(GameFamily family)
{
    static const GameList platinum(
        kPlatinumItemText, kPlatinumItemStarts.data(), kPlatinumItemStarts.size() - 1);
    static const GameList heartGoldSoulSilver(kHeartGoldSoulSilverItemText,
        kHeartGoldSoulSilverItemStarts.data(), kHeartGoldSoulSilverItemStarts.size() - 1);
    switch (family) {
    case GameFamily::DiamondPearl:
        return items();
    case GameFamily::Platinum:
        return platinum;
    case GameFamily::HeartGoldSoulSilver:
        return heartGoldSoulSilver;
    }
    return items();
}

const GameList& GameList::natures()
{
    static const GameList list(kNatureText, kNatureStarts.data(), kNatureStarts.size() - 1);
    return list;
}

std::string_view GameList::row(int index) const
{
    if (index < 0 || index >= count_)
        return {};
    const auto at = static_cast<std::size_t>(index);
    return { text_ + starts_[at], static_cast<std::size_t>(starts_[at + 1] - starts_[at] - 1) };
}

} // namespace quendle
