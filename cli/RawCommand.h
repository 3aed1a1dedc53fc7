#pragma once

// ours
#include "CommandContext.h"

// std
#include <cstdint>
#include <string>

namespace quendle {

// `read` and `write`: bytes at an offset as hex, for what no field covers.
class RawCommand {
public:
    // The cartridge header and the reserved bytes after it, up to where the
    // program code begins: nothing a trade edit has any business touching.
    static constexpr std::int64_t kProtectedEnd = 0x4000;

    // Streams the hex in chunks: memory stays flat at any count.
    static void read(CommandContext& context, std::int64_t offset, std::int64_t count);
    static void write(CommandContext& context, std::int64_t offset, const std::string& hex);
};

} // namespace quendle
