#pragma once

// std
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quendle {

// How the core's messages write a file offset or a size: "0x" and upper-case
// digits, no padding, so that a reader can paste it into a hex editor.
class HexNumber {
public:
    static std::string text(std::uint64_t value);

    // The bytes of hex text as a user types it for `raw`: two digits a byte,
    // either case, odd text read with a leading "0"; nothing when a group is
    // not a hexadecimal number.
    static std::optional<std::vector<std::uint8_t>> bytes(std::string_view text);
};

} // namespace quendle
