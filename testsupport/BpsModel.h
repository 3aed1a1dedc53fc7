#pragma once

// std
#include <cstdint>
#include <optional>
#include <vector>

namespace quendle {

// A BPS decoder written from the format's description alone, on bytes in
// memory, that the program's patches are held against: it shares no code
// with the program's encoder or decoder.
class BpsModel {
public:
    using Bytes = std::vector<std::uint8_t>;
    // The target, or none when the patch breaks a rule of the format or a
    // CRC-32 does not match.
    static std::optional<Bytes> applied(const Bytes& patch, const Bytes& source);
};

} // namespace quendle
