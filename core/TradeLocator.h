#pragma once

// ours
#include "FileError.h"
#include "RomFile.h"

// std
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace quendle {

struct TradeLocation {
    enum class Kind { FixedOffsets, FileTable, NotFound, Damaged, ReadFailed };
    Kind kind = Kind::FixedOffsets;
    std::array<std::int64_t, 4> recordOffsets {};
    std::string reason;
    std::optional<FileError> error;

    bool usable() const { return kind == Kind::FixedOffsets || kind == Kind::FileTable; }
};

// Placeholder until the file-table reader lands: every ROM uses the fixed table.
class TradeLocator {
public:
    static TradeLocation locate(RomFile& file, std::int64_t fileSize);
};

} // namespace quendle
