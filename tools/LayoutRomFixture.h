#pragma once

// ours
#include "CartridgeBuilder.h"
#include "FileSpan.h"
#include "GameTable.h"

// std
#include <cstdint>
#include <optional>

namespace quendle {

// A ROM of a game of the table (GameRomFixture's files: the trade archive,
// the message archive and their neighbours) with every piece a cartridge
// header names, laid out in a cartridge's order: the ARM9 binary at 0x4000,
// its overlay table, the ARM7 binary, the file name and allocation tables,
// the banner, the files, the signature area after the used size, and a tail
// of padding to the end. Readers of the whole layout are tested on it.
//
//   auto rom = LayoutRomFixture::builder(GameRomFixture::game("ADAE"), {}).build();
class LayoutRomFixture {
public:
    static constexpr FileSpan kArm9 { 0x4000, 0x2345 };
    static constexpr FileSpan kArm9Overlays { 0x6400, 0x60 };
    static constexpr FileSpan kArm7 { 0x6600, 0x1100 };
    static constexpr std::int64_t kNameTable = 0x8000;
    static constexpr std::int64_t kBanner = 0xC000;

    struct Options {
        std::int64_t romSize = 0x80000;
        // The tail's padding; none leaves it zero, as sparse files read.
        std::optional<std::uint8_t> padding = 0xFF;
        bool signature = true;
        // By default the end of the last file.
        std::optional<std::uint32_t> usedSize;
        std::uint16_t bannerVersion = 1;
        std::optional<std::uint8_t> capacity;
    };

    static CartridgeBuilder builder(const GameInfo& game, const Options& options);
};

} // namespace quendle
