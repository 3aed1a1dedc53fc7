// ours
#include "TradeTable.h"

namespace quendle {

std::optional<std::string> TradeTable::gameName(std::string_view gameCode)
{
    // The whole code must match, length and case included, so a longer string that merely begins
    // with a known code gives no name.
    if (gameCode == std::string_view("ADAE", 4))
        return std::string("Pokémon Diamond");
    if (gameCode == std::string_view("APAE", 4))
        return std::string("Pokémon Pearl");
    return std::nullopt;
}

std::string TradeTable::placeName(int trade)
{
    static const std::array<const char*, kTradeCount> places { "Oreburgh City", "Eterna City",
        "Snowpoint City", "Route 226" };
    if (!isValidTrade(trade))
        return {};
    return places[static_cast<std::size_t>(trade - 1)];
}

std::string TradeTable::placeName(std::string_view tradeNumber)
{
    // Takes a single character: "3" becomes 3 and gives Snowpoint City, while "12" or an empty
    // string gives an empty name.
    if (tradeNumber.size() != 1)
        return {};
    return placeName(tradeNumber[0] - '0');
}

} // namespace quendle
