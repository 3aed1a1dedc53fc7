#pragma once

// ours
#include "FileError.h"
#include "RomFile.h"

// std
#include <cstdint>
#include <optional>

namespace quendle {

class RomLayout;

// Where a ROM has room: after the last byte its layout uses, only padding
// counts, and only one kind of it at a time, a run of 0xFF or a run of 0x00
// from that byte on. A byte that is neither, or that breaks the run, ends
// the room there, whatever follows it.
class FreeSpace {
public:
    static constexpr std::int64_t kChunk = 0x10000;
    // Where files start, as the games' tables lay them.
    static constexpr std::int64_t kAlignment = 0x200;

    struct Scan {
        std::optional<FileError> error; // a failed read: nothing is known
        std::int64_t from = 0;
        // Bytes from `from` that all hold `padding`.
        std::int64_t padded = 0;
        // 0x00 or 0xFF; none when the first byte is no padding or nothing was read.
        std::optional<std::uint8_t> padding;
        std::int64_t end() const { return from + padded; }
    };

    static bool isPadding(std::uint8_t byte) { return byte == 0x00 || byte == 0xFF; }
    static std::int64_t aligned(std::int64_t offset)
    {
        return (offset + kAlignment - 1) / kAlignment * kAlignment;
    }

    // How far one padding byte runs from `from` within [from, to), read in
    // chunks of kChunk so that memory stays flat; `to` must lie in the file.
    static Scan scan(RomFile& file, std::int64_t from, std::int64_t to);

    // The padding after a read layout's last used byte, up to `limit` (at
    // most the file's end; by default the file's end).
    static Scan after(RomFile& file, const RomLayout& layout, std::int64_t limit = -1);
};

} // namespace quendle
