#pragma once

// std
#include <cstddef>
#include <cstdint>

namespace quendle {

// Reads a fuzzer's input front to back. Past its end every read gives zero,
// so any input, however short, decodes to something.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : data_(data)
        , size_(size)
    {
    }

    bool empty() const { return at_ >= size_; }
    std::uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t u16();
    std::uint32_t u32();
    // A number from 0 to n - 1; n must be positive.
    unsigned below(unsigned n) { return u8() % n; }
    unsigned below16(unsigned n) { return u16() % n; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

} // namespace quendle
