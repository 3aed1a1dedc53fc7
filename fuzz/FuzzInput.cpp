// ours
#include "FuzzInput.h"

namespace quendle {

// Builds wider numbers low byte first, each half read in its own statement because operand order
// is unspecified.
std::uint16_t FuzzInput::u16()
{
    const unsigned low = u8();
    return static_cast<std::uint16_t>(low | (static_cast<unsigned>(u8()) << 8));
}

std::uint32_t FuzzInput::u32()
{
    const std::uint32_t low = u16();
    return low | (static_cast<std::uint32_t>(u16()) << 16);
}

} // namespace quendle
