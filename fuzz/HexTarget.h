#pragma once

// std
#include <cstddef>
#include <cstdint>
#include <string>

namespace quendle {

// The hex fuzz target: the raw command's hex text, any bytes at all, read
// against a plain model of what it must give. Gives a report of what went
// wrong, empty when nothing did.
class HexTarget {
public:
    static std::string run(const std::uint8_t* data, std::size_t size);
};

} // namespace quendle
