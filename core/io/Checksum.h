#pragma once

// std
#include <cstddef>
#include <cstdint>

namespace quendle {

// The two checksums the program writes: CRC-32 (the rollback journal's, as
// zlib computes it) and the cartridge header's CRC-16 (reflected 0xA001,
// starting at 0xFFFF).
class Checksum {
public:
    static std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
    static std::uint16_t crc16(const std::uint8_t* data, std::size_t size);
};

} // namespace quendle
