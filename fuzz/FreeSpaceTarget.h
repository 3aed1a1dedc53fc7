#pragma once

// std
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quendle {

// The free-space fuzz target: RomLayout and FileMovePlan on a small ROM in
// memory whose header, tables and tail are whatever the fuzzer makes of
// them, asked to move one file to a new size. Checks against a plain model
// of the layout, worked out from the bytes alone: no read leaves the file;
// the layout ends where the model's last used byte does; a plan's new file
// and every write but the table entry and the header fields lie after
// every used byte, over nothing but one run of padding as far as the file
// reaches, and past the old end only as the grown ROM's fill; the table
// entry, the used size, the capacity and the checksum are what the plan
// says; and a ROM whose tables the layout accepted, with the padding there,
// is refused only when the 4 GiB limit forbids the move. Gives a report of
// what went wrong, empty when nothing did.
//
//   input = file id(1) % 16, shift(1), size(4), flags(1), the ROM (rest, at
//           most kMaxSize). The new size is size >> (shift % 32), or with
//           flag 1 size + 4 GiB - 64 KiB, so the limit is tried too.
class FreeSpaceTarget {
public:
    static constexpr std::size_t kMaxSize = 128 * 1024;
    static constexpr std::size_t kPrefix = 7;

    static std::string run(const std::uint8_t* data, std::size_t size);

    // The input that moves file `fileId` of `rom` to `newSize` (below 4 GiB).
    static std::vector<std::uint8_t> input(
        std::uint8_t fileId, std::uint32_t newSize, const std::vector<std::uint8_t>& rom);
};

} // namespace quendle
