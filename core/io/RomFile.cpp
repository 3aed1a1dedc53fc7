// ours
#include "RomFile.h"
#include "LittleEndian.h"

namespace quendle {

// Reads two- and four-byte little-endian numbers through the virtual read(), so its end check and
// failures apply here too; `out` is set only after a whole read and keeps its old value on
// failure.
RomFile::Result RomFile::readU16(std::int64_t offset, std::uint16_t& out)
{
    std::uint8_t bytes[2];
    if (auto failure = read(offset, bytes, sizeof bytes))
        return failure;
    out = LittleEndian::u16(bytes);
    return std::nullopt;
}

RomFile::Result RomFile::readU32(std::int64_t offset, std::uint32_t& out)
{
    std::uint8_t bytes[4];
    if (auto failure = read(offset, bytes, sizeof bytes))
        return failure;
    out = LittleEndian::u32(bytes);
    return std::nullopt;
}

} // namespace quendle
