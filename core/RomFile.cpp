// ours
#include "RomFile.h"

namespace quendle {

// Builds little-endian numbers from bytes fetched with read(), so the host's byte order does not
// matter: 34 12 gives 0x1234. A failed read leaves `out` as it was.
RomFile::Result RomFile::readU16(std::int64_t offset, std::uint16_t& out)
{
    std::uint8_t bytes[2];
    if (auto failure = read(offset, bytes, sizeof bytes))
        return failure;
    out = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    return std::nullopt;
}

RomFile::Result RomFile::readU32(std::int64_t offset, std::uint32_t& out)
{
    std::uint8_t bytes[4];
    if (auto failure = read(offset, bytes, sizeof bytes))
        return failure;
    // Widening first keeps the shift by 24 out of a signed int's sign bit.
    out = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8
        | static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return std::nullopt;
}

} // namespace quendle
