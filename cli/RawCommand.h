#pragma once

// ours
#include "Command.h"

// std
#include <cstdint>
#include <string>

namespace quendle {

// `read` and `write`: bytes at an offset as hex, for what no field covers.
class RawCommand : public Command {
public:
    enum class Direction { Read, Write };
    explicit RawCommand(Direction direction)
        : direction_(direction)
    {
    }

    // The cartridge header and the reserved bytes after it, up to where the
    // program code begins: nothing a trade edit has any business touching.
    static constexpr std::int64_t kProtectedEnd = 0x4000;

    const char* name() const override;
    std::string summary() const override;
    void declare(Declarations& command) override;
    Rom rom() override;
    void run(CommandContext& context) override;

private:
    // Streams the hex in chunks: memory stays flat at any count.
    void read(CommandContext& context, std::int64_t offset, std::int64_t count);
    void write(CommandContext& context, std::int64_t offset, const std::string& hex);

    Direction direction_;
    std::string rom_;
    std::string offsetText_;
    std::string countText_;
    std::string hex_;
    bool force_ = false;
    std::int64_t offset_ = 0;
    std::int64_t count_ = 0;
};

} // namespace quendle
