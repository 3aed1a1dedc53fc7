#pragma once

// ours
#include "FileError.h"
#include "FileSpan.h"

// std
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace quendle {

// Where a ROM keeps its four trade records, as TradeLocator found it.
struct TradeLocation {
    enum class Kind {
        FixedOffsets, // no file table: the records at TradeTable's own offsets
        FileTable, // found through the ROM's file table
        NotFound, // a file table without the trade file
        Damaged, // a table, the trade file or its archive does not hold together
        ReadFailed, // the file layer failed; see `error`
    };

    Kind kind = Kind::NotFound;
    // Absolute offset of trade 1 to 4's record, for FixedOffsets and FileTable.
    std::array<std::int64_t, 4> recordOffsets {};
    // The trade file's span (FileTable), or the four records' (FixedOffsets).
    FileSpan archive;
    std::string reason; // for NotFound and Damaged
    std::optional<FileError> error; // for ReadFailed

    bool found() const { return kind == Kind::FixedOffsets || kind == Kind::FileTable; }
    // Absolute offset of one field, for trade 1 to 4 of a found location.
    std::int64_t recordOffset(int trade) const
    {
        return recordOffsets[static_cast<std::size_t>(trade - 1)];
    }
};

} // namespace quendle
