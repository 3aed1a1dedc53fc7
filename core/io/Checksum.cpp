// ours
#include "Checksum.h"

// zlib
#include <zlib.h>

namespace quendle {

std::uint32_t Checksum::crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc)
{
    // Passing the result for one block as `crc` with the next block continues the same checksum.
    return static_cast<std::uint32_t>(::crc32_z(crc, data, size));
}

std::uint16_t Checksum::crc16(const std::uint8_t* data, std::size_t size)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The mask is all ones when the low bit is set, else zero: 0x0001 becomes 0xA001, 0x0002
        // becomes 0x0001.
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc >> 1) ^ (0xA001u & (0u - (crc & 1u))));
    }
    return crc;
}

} // namespace quendle
