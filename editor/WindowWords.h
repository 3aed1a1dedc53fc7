#pragma once

// ours
#include "CommitResult.h"
#include "GameTable.h"
#include "TradeLocation.h"

// std
#include <string>

namespace quendle {

// The window's own words for what the core reports: a ROM whose trades
// cannot be edited, and a Save that was refused. Worded from the values
// alone, in terms of what was saved; never from the core's message, which is
// shown only as the detail of a refusal.
class WindowWords {
public:
    static constexpr const char* kTradeFileMoved
        = "Another program has rebuilt this ROM since the trade was read: its trade file has "
          "moved. Nothing was saved. Choose the trade again.";
    static constexpr const char* kNamesMoved
        = "Another program has rebuilt this ROM since it was read: its message archive has "
          "moved. Nothing was saved. Choose the trade again.";

    // Before any ROM is in use: which games the window edits.
    static std::string openRomFirst();
    // A trade file that was not found or is damaged, at the game's own path.
    static std::string tradeFile(const GameInfo& game, const TradeLocation& location);
    // The ROM in use no longer holds its game's code, at a Save or a read.
    static std::string noLongerAccepted(const GameInfo& game);
    static std::string noLongerARom(const GameInfo& game);
    // A refused Save of a ROM of `game`. A record past the file's end is told
    // as an error box instead, and has no words here.
    static std::string refusal(const CommitResult& result, const GameInfo& game);
    // The shown changes were saved as a patch against `rom`.
    static std::string patchSaved(const std::string& patch, const std::string& rom);
};

} // namespace quendle
