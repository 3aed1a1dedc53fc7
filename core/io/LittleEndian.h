/*
 * Builds and splits integers byte by byte with shifts, so neither the host's byte order nor the
 * pointer's alignment matters. No length is passed or checked: the caller must provide as many
 * bytes as the number is wide.
 */
#pragma once

// std
#include <cstdint>

namespace quendle {

// Numbers as the cartridge stores them, least significant byte first.
class LittleEndian {
public:
    static std::uint16_t u16(const std::uint8_t* p)
    {
        return static_cast<std::uint16_t>(p[0] | p[1] << 8);
    }
    static std::uint32_t u32(const std::uint8_t* p)
    {
        // Widened before the shift, as a byte of 0x80 or more moved 24 places does not fit an int.
        return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8
            | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
    static std::uint64_t u64(const std::uint8_t* p)
    {
        return static_cast<std::uint64_t>(u32(p + 4)) << 32 | u32(p);
    }
    static void put16(std::uint8_t* p, std::uint16_t value)
    {
        p[0] = static_cast<std::uint8_t>(value);
        p[1] = static_cast<std::uint8_t>(value >> 8);
    }
    static void put32(std::uint8_t* p, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
};

} // namespace quendle
