#pragma once

// ours
#include "ByteSink.h"

// std
#include <cstdint>
#include <vector>

namespace quendle {

// A stream of bytes kept in memory: a patch as it is made, for tests and
// fuzz targets that read it back.
class MemorySink : public ByteSink {
public:
    Result write(const std::uint8_t* data, std::size_t count) override;

    std::vector<std::uint8_t> bytes;
};

} // namespace quendle
