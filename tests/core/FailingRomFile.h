#pragma once

// ours
#include "MemoryRomFile.h"

namespace quendle {

// An in-memory ROM whose n-th read (1-based) fails with a device error, to
// see that a reader hands the file layer's failure on instead of a guess.
class FailingRomFile : public MemoryRomFile {
public:
    FailingRomFile(std::vector<std::uint8_t> bytes, int failingRead)
        : MemoryRomFile(std::move(bytes))
        , failingRead_(failingRead)
    {
    }

    Result read(std::int64_t offset, std::uint8_t* data, std::size_t count) override
    {
        if (++calls_ == failingRead_)
            return FileError::make(FileError::DeviceIoError, "rom.nds");
        return MemoryRomFile::read(offset, data, count);
    }

private:
    int failingRead_;
    int calls_ = 0;
};

} // namespace quendle
