#pragma once

// ours
#include "TradeTable.h"

// std
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

// What a file held at one moment, cheap enough to take after every command
// even for a 64 MiB sparse ROM: the header and the neighbourhood of the trade
// table byte for byte, everything else as a position-sensitive checksum that
// only reads the file's data extents (holes count as the zeros they read as).
class FileSnapshot {
public:
    // Bytes kept exactly: the first kHeadBytes, and kMargin on each side of the
    // trade table.
    static constexpr std::int64_t kHeadBytes = 64 * 1024;
    static constexpr std::int64_t kMargin = 4096;
    static constexpr std::int64_t kTableBytes = TradeTable::kRecordSize * TradeTable::kTradeCount;

    // A missing path or anything that is not a regular file is recorded as
    // such; it has no bytes.
    static FileSnapshot take(const std::string& path);

    bool isRegularFile() const { return regular_; }
    std::int64_t size() const { return size_; }
    std::uint64_t restChecksum() const { return checksum_; }

    // The byte at a 0-based offset when it lies in an exactly kept range and
    // inside the file.
    std::optional<std::uint8_t> byteAt(std::int64_t offset) const;
    // A field's stored value (least significant byte first), when both bytes exist.
    std::optional<std::uint16_t> field(int trade, TradeField field) const;
    // The four bytes at offset 12, when the file holds at least 16 bytes.
    std::optional<std::string> gameCode() const;
    // Whether Open ROM must accept this file: a regular file of at least 16
    // bytes whose code is exactly one of the game table's.
    bool accepted() const;

    // 0-based offsets, inside the exactly kept ranges, where `after` differs.
    // Only meaningful when both are regular files of the same size.
    static std::vector<std::int64_t> changedOffsets(
        const FileSnapshot& before, const FileSnapshot& after);

private:
    struct Range {
        std::int64_t start = 0;
        std::vector<std::uint8_t> bytes;
    };
    static std::vector<std::pair<std::int64_t, std::int64_t>> keptRanges(std::int64_t size);
    static std::uint64_t checksumOutside(
        int fd, std::int64_t size, const std::vector<std::pair<std::int64_t, std::int64_t>>& kept);

    bool regular_ = false;
    std::int64_t size_ = -1;
    std::vector<Range> ranges_;
    std::uint64_t checksum_ = 0;
};

} // namespace quendle
