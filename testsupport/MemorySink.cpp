// ours
#include "MemorySink.h"

namespace quendle {

// Appends each run of bytes to one growing vector, reporting success.
MemorySink::Result MemorySink::write(const std::uint8_t* data, std::size_t count)
{
    bytes.insert(bytes.end(), data, data + count);
    return std::nullopt;
}

} // namespace quendle
