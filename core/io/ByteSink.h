#pragma once

// ours
#include "FileError.h"

// std
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quendle {

// Where a stream of bytes goes, in order, when its length is not known
// before the end: a patch as it is made.
class ByteSink {
public:
    using Result = std::optional<FileError>;
    virtual ~ByteSink() = default;
    virtual Result write(const std::uint8_t* data, std::size_t count) = 0;
};

} // namespace quendle
