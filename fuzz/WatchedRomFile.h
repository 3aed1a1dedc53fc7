#pragma once

// ours
#include "MemoryRomFile.h"

// std
#include <cstdint>

namespace quendle {

// Any read past the end is a fault of the reader, not of the file: it was
// told the file's size.
class WatchedRomFile : public MemoryRomFile {
public:
    using MemoryRomFile::MemoryRomFile;
    Result read(std::int64_t offset, std::uint8_t* data, std::size_t count) override
    {
        const auto size = static_cast<std::int64_t>(bytes().size());
        if (offset < 0 || offset > size || static_cast<std::int64_t>(count) > size - offset)
            outside = true;
        return MemoryRomFile::read(offset, data, count);
    }
    bool outside = false;
};

} // namespace quendle
