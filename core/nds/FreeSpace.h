#pragma once

// ours
#include "FileError.h"
#include "RomFile.h"

// std
#include <cstdint>
#include <optional>
#include <vector>

namespace quendle {

class RomLayout;

// Where a ROM has room: after the last byte its layout uses, only padding
// counts: bytes of 0x00 and 0xFF in any order and mix (a tool pads with zeros
// up to its alignment, a user with 0xFF after). A byte that is neither ends
// the room there, whatever follows it.
class FreeSpace {
public:
    static constexpr std::int64_t kChunk = 0x10000;
    // Where files start, as the games' tables lay them.
    static constexpr std::int64_t kAlignment = 0x200;

    // So many changes between 0x00 and 0xFF, and the bytes after are taken
    // as no padding: what a commit keeps of them stays small.
    static constexpr std::size_t kMostStretches = 4096;

    // Bytes of one value, one after another.
    struct Stretch {
        std::uint8_t byte = 0;
        std::int64_t length = 0;
    };
    struct Scan {
        std::optional<FileError> error; // a failed read: nothing is known
        std::int64_t from = 0;
        // Bytes from `from` that are all padding.
        std::int64_t padded = 0;
        // The first of them, 0x00 or 0xFF; none when the first byte is no
        // padding or nothing was read.
        std::optional<std::uint8_t> padding;
        // The padding from `from`, stretch by stretch.
        std::vector<Stretch> stretches;
        std::int64_t end() const { return from + padded; }
        // The stretches of [at, at + length), which must lie in the padding.
        std::vector<Stretch> within(std::int64_t at, std::int64_t length) const;
    };

    static bool isPadding(std::uint8_t byte) { return byte == 0x00 || byte == 0xFF; }
    static std::int64_t aligned(std::int64_t offset)
    {
        return (offset + kAlignment - 1) / kAlignment * kAlignment;
    }

    // How far padding runs from `from` within [from, to), read in chunks of
    // kChunk so that memory stays flat; `to` must lie in the file.
    static Scan scan(RomFile& file, std::int64_t from, std::int64_t to);

    // The padding after a read layout's last used byte, up to `limit` (at
    // most the file's end; by default the file's end).
    static Scan after(RomFile& file, const RomLayout& layout, std::int64_t limit = -1);
};

} // namespace quendle
