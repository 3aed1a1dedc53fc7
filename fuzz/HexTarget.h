#pragma once

// std
#include <cstddef>
#include <cstdint>
#include <string>

namespace quendle {

// The hex fuzz target: SwapEndian and parseHex on any text, and WriteHex and
// ReadHex of it on a small temporary file of any length and content, each
// checked against a plain model of what it must do. Gives a report of what
// went wrong, empty when nothing did.
//
//   input = length(2) % 600, fill(1), offset mode(1), offset(4), count(1), text(rest)
class HexTarget {
public:
    static std::string run(const std::uint8_t* data, std::size_t size);
};

} // namespace quendle
