#pragma once

// ours
#include "GameTable.h"
#include "SpanLookup.h"
#include "TradeLocation.h"

// std
#include <string>
#include <string_view>

namespace quendle {

// What both programs say of a ROM they cannot edit, worded from the games
// table: a refusal names the file's own game and its own paths, and a file of
// no game in the table is told which games the programs edit. Each program
// frames these in its own terms (what was read or written).
class RomWords {
public:
    // "Pokémon Diamond, Pearl, Platinum, HeartGold or SoulSilver"
    static std::string editedGames();
    // A file that is no ROM of those games, from the game code it holds
    // (empty when it holds none): "not a ROM of Pokémon Diamond, ...: its
    // game code is "ADAX", which none of them has".
    static std::string notARom(std::string_view gameCode);
    // "the Pokémon HeartGold trade file a/1/1/2 is damaged (why)", or "was
    // not found"; empty for a location that was found.
    static std::string tradeFile(const GameInfo& game, const TradeLocation& location);
    // Why the trade names of a ROM of `game` cannot be edited: its message
    // archive, at the game's own path, was not found or is damaged.
    static std::string names(const GameInfo& game, const SpanLookup& archive);
    // "The file no longer holds the game code of Pokémon HeartGold."
    static std::string noLongerHolds(const GameInfo& game);
    // The clause as a sentence of its own: a capital and a full stop.
    static std::string sentence(std::string clause);
};

} // namespace quendle
