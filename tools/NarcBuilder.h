#pragma once

// ours
#include "NarcArchive.h"

// std
#include <cstdint>
#include <vector>

namespace quendle {

// The bytes of a NARC archive holding the given members, without names:
// header (16), BTAF (12 + 8 per member), BTNF (16), GMIF (8 + data). Members
// start on 4-byte boundaries, as the games keep them, so four 80-byte
// records follow each other and the first one is 0x54 bytes in.
class NarcBuilder {
public:
    // The header's byte-order mark and version as the games write them, or
    // swapped as some repacking tools do.
    static std::vector<std::uint8_t> build(const std::vector<std::vector<std::uint8_t>>& members,
        NarcArchive::HeaderForm form = NarcArchive::HeaderForm::Games);
    // Where member data starts in an archive of `members` members.
    static std::size_t dataOffset(std::size_t members)
    {
        return NarcArchive::kHeaderSize + NarcArchive::kMemberTableHeaderSize
            + NarcArchive::kMemberEntrySize * members + kNameSectionSize
            + NarcArchive::kSectionHeaderSize;
    }

private:
    static constexpr std::size_t kNameSectionSize = 16; // its header and an empty root
};

} // namespace quendle
