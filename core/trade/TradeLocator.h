#pragma once

// ours
#include "CartridgeFileSystem.h"
#include "GameTable.h"
#include "RomFile.h"
#include "TradeLocation.h"

// std
#include <cstdint>

namespace quendle {

// Finds a game's trade records. A ROM whose header names a file table keeps
// them as the members of the game's trade archive, wherever a rebuild moved
// that file; a file without a table is taken to keep them at the game's fixed
// place when it has one (the caller still checks those against the file's
// end). A few small reads, never the file's data. Nothing is ever looked up
// at another game's path.
class TradeLocator {
public:
    static TradeLocation locate(RomFile& file, std::int64_t fileSize, const GameInfo& game);
    // The same through a table the caller has read already, so that one
    // command reads the file name table once for all its look-ups.
    static TradeLocation locate(RomFile& file, CartridgeFileSystem& table, const GameInfo& game);
};

} // namespace quendle
