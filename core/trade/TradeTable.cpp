// ours
#include "TradeTable.h"
#include "GameTable.h"
#include "PlaceTable.h"

namespace quendle {

// Looks up game names by code and place names by trade number, giving nothing or an empty string
// for unknown ones.
std::optional<std::string> TradeTable::gameName(std::string_view gameCode)
{
    if (const GameInfo* game = GameTable::find(gameCode))
        return std::string(game->displayName);
    return std::nullopt;
}

std::string TradeTable::placeName(int trade)
{
    if (!isValidTrade(trade))
        return {};
    return std::string(PlaceTable::find(GameFamily::DiamondPearl, trade - 1)->name);
}

std::string TradeTable::placeName(std::string_view tradeNumber)
{
    if (tradeNumber.size() != 1)
        return {};
    // Other characters fall outside the valid trades: 'A' becomes 17 and gives an empty name.
    return placeName(tradeNumber[0] - '0');
}

} // namespace quendle
