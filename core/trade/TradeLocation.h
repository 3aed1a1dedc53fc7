#pragma once

// ours
#include "FileError.h"
#include "FileSpan.h"
#include "GameTable.h"

// std
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace quendle {

// Where a ROM keeps its trade records, as TradeLocator found it.
struct TradeLocation {
    enum class Kind {
        FixedOffsets, // no file table: the records at the game's fixed place
        FileTable, // found through the ROM's file table
        NotFound, // a file table without the trade file
        Damaged, // a table, the trade file or its archive does not hold together
        ReadFailed, // the file layer failed; see `error`
    };

    Kind kind = Kind::NotFound;
    // Absolute offset of trade 1 to `count`'s record, for FixedOffsets and
    // FileTable; each record is `recordSize` bytes.
    std::array<std::int64_t, GameInfo::kMaxTrades> recordOffsets {};
    int count = 0;
    std::size_t recordSize = 80;
    // The trade file's span (FileTable), or the four records' (FixedOffsets).
    FileSpan archive;
    std::string reason; // for NotFound and Damaged
    std::optional<FileError> error; // for ReadFailed

    bool found() const { return kind == Kind::FixedOffsets || kind == Kind::FileTable; }
    bool hasTrade(int trade) const { return found() && trade >= 1 && trade <= count; }
    // Absolute offset of trade 1 to `count`'s record, of a found location.
    std::int64_t recordOffset(int trade) const
    {
        return recordOffsets[static_cast<std::size_t>(trade - 1)];
    }
};

} // namespace quendle
