#pragma once

// ours
#include "LittleEndian.h"

// std
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quendle {

// The one way the readers of the ROM's own tables take a number out of bytes
// they were handed: every read is checked against the end first, so a table
// that lies about its sizes yields nothing instead of a read past the buffer.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size)
        : data_(data)
        , size_(size)
    {
    }

    std::size_t size() const { return size_; }
    const std::uint8_t* data() const { return data_; }

    // Whether `count` bytes from `at` lie inside, without overflow.
    bool has(std::uint64_t at, std::uint64_t count) const
    {
        return at <= size_ && count <= size_ - at;
    }

    std::optional<std::uint8_t> u8(std::uint64_t at) const
    {
        if (!has(at, 1))
            return std::nullopt;
        return data_[at];
    }
    std::optional<std::uint16_t> u16(std::uint64_t at) const
    {
        if (!has(at, 2))
            return std::nullopt;
        return LittleEndian::u16(data_ + at);
    }
    std::optional<std::uint32_t> u32(std::uint64_t at) const
    {
        if (!has(at, 4))
            return std::nullopt;
        return LittleEndian::u32(data_ + at);
    }
    std::optional<std::uint64_t> u64(std::uint64_t at) const
    {
        if (!has(at, 8))
            return std::nullopt;
        return LittleEndian::u64(data_ + at);
    }
    // A pointer to `count` bytes at `at`, or null when they don't all lie inside.
    const std::uint8_t* bytes(std::uint64_t at, std::uint64_t count) const
    {
        return has(at, count) ? data_ + at : nullptr;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

} // namespace quendle
