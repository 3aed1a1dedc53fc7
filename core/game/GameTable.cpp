// ours
#include "GameTable.h"
#include "GameList.h"

// std
#include <iterator>

namespace quendle {

namespace {

    // Generated at build time from core/data/games.tsv.
#include "GameRows.inc"

} // namespace

std::optional<std::string_view> GameInfo::region(std::uint8_t versionByte) const
{
    for (std::size_t i = 0; i < versionCount; ++i) {
        // An entry whose region is empty does not end the search, so nothing is returned both for
        // an unknown version byte and for a known one without a region.
        if (versions[i].value == versionByte && !versions[i].region.empty())
            return versions[i].region;
    }
    return std::nullopt;
}

DialogueBanks GameInfo::dialogueOf(int record) const
{
    // Records count from 0 here, so the last valid one is tradeCount - 1; anything outside gets
    // empty banks.
    if (record < 0 || record >= tradeCount)
        return { {}, 0 };
    return dialogue[static_cast<std::size_t>(record)];
}

TradeRecord::Format GameInfo::recordFormat() const
{
    // A row number is the item's own value, so the highest item is one less than the row count:
    // 465 rows for Diamond and Pearl give 464.
    const int rows = GameList::items(family).rowCount();
    return { recordSize, static_cast<std::uint32_t>(rows - 1) };
}

const GameInfo* GameTable::begin() { return std::begin(kGames); }

const GameInfo* GameTable::end() { return std::end(kGames); }

std::size_t GameTable::count() { return std::size(kGames); }

const GameInfo* GameTable::find(std::string_view gameCode)
{
    for (const GameInfo& game : kGames) {
        if (game.gameCode == gameCode)
            return &game;
    }
    // Callers must test for null, the answer for a game code that is not in the table.
    return nullptr;
}

std::string_view GameTable::familyName(GameFamily family)
{
    switch (family) {
    case GameFamily::DiamondPearl:
        return "Diamond/Pearl";
    case GameFamily::Platinum:
        return "Platinum";
    case GameFamily::HeartGoldSoulSilver:
        return "HeartGold/SoulSilver";
    }
    return {};
}

} // namespace quendle
