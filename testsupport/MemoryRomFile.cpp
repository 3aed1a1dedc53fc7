// ours
#include "MemoryRomFile.h"

// std
#include <cstring>

namespace quendle {

// Serves reads and writes from a byte vector whose length they never change. Both check the whole
// run with fits before copying, so a refused call moves no bytes.
bool MemoryRomFile::fits(std::int64_t offset, std::size_t count) const
{
    const auto size = static_cast<std::uint64_t>(bytes_.size());
    // The count is compared with what is left after the offset, so no sum can overflow: of 10
    // bytes, offset 8 leaves 2, and offset 10 allows only an empty run.
    return offset >= 0 && static_cast<std::uint64_t>(offset) <= size
        && count <= size - static_cast<std::uint64_t>(offset);
}

RomFile::Result MemoryRomFile::size(std::int64_t& out)
{
    out = static_cast<std::int64_t>(bytes_.size());
    return std::nullopt;
}

RomFile::Result MemoryRomFile::read(std::int64_t offset, std::uint8_t* data, std::size_t count)
{
    // Counted before the checks, so refused reads show in the totals too.
    ++reads_;
    bytesRead_ += count;
    if (offset < 0)
        return FileError::make(FileError::BadFilePosition, "memory");
    if (!fits(offset, count))
        return FileError::make(FileError::InputPastEnd, "memory");
    if (count > 0)
        std::memcpy(data, bytes_.data() + offset, count);
    return std::nullopt;
}

RomFile::Result MemoryRomFile::write(
    std::int64_t offset, const std::uint8_t* data, std::size_t count)
{
    if (offset < 0)
        return FileError::make(FileError::BadFilePosition, "memory");
    if (!fits(offset, count))
        return FileError::make(FileError::WritePastEnd, "memory");
    if (count > 0)
        std::memcpy(bytes_.data() + offset, data, count);
    return std::nullopt;
}

} // namespace quendle
