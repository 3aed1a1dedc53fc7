#pragma once

// std
#include <cstddef>
#include <cstdint>
#include <string>

namespace quendle {

// What a NARC archive's member table must hold before a member is written,
// in place or with the archive laid out anew: every member inside the data,
// and no byte shared by two members. Reading a member needs only its own
// entry; a write into one member that overlaps another would change both.
class NarcMemberTable {
public:
    static constexpr std::size_t kEntrySize = 8; // start, end: u32 each, from the data's start

    // Why the `count` entries at `table` cannot be written through, or empty
    // when they can. `dataSize` is the size of the archive's member data.
    static std::string unwritable(
        const std::uint8_t* table, std::size_t count, std::uint64_t dataSize);
};

} // namespace quendle
