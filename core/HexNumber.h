#pragma once

// std
#include <cstdint>
#include <string>

namespace quendle {

// How the core's messages write a file offset or a size: "0x" and upper-case
// digits, no padding, so that a reader can paste it into a hex editor.
class HexNumber {
public:
    static std::string text(std::uint64_t value);
};

} // namespace quendle
