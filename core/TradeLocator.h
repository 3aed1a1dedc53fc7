#pragma once

// ours
#include "CartridgeFileSystem.h"
#include "RomFile.h"
#include "TradeLocation.h"

// std
#include <cstdint>

namespace quendle {

// Finds the four trade records. A ROM whose header names a file table keeps
// them as members 0 to 3 of TradeTable::kTradeFilePath, wherever a rebuild
// moved that file; a file without a table is taken to keep them at
// TradeTable's fixed offsets (the caller still checks those against the
// file's end). A few small reads, never the file's data.
class TradeLocator {
public:
    static TradeLocation locate(RomFile& file, std::int64_t fileSize);
    // The same through a table the caller has read already, so that one
    // command reads the file name table once for all its look-ups.
    static TradeLocation locate(RomFile& file, CartridgeFileSystem& table);
};

} // namespace quendle
