#pragma once

// ours
#include "CartridgeBuilder.h"
#include "CartridgeImage.h"
#include "RomFixture.h"

// std
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quendle {

// ROMs with a file table, laid out the ways the trade locator must tell
// apart. Every layout has files of their own around the trade file, so a
// test sees a stray write to any of them.
//
//   Shipped: fld_trade.narc at 0x3860E00, its records at the fixed offsets
//     0x3860E54 + 80 (n - 1).
//   Moved: the trade file kMovedBy further on (records from 0x3861254);
//     zone_event.narc's bytes now lie at the fixed offsets.
//   NoTradeFile: the table without fld_trade.narc; zone_event.narc at the
//     fixed offsets.
//   the rest as Shipped, with one fault each: the trade file's FAT entry
//   ending past the ROM, pokemon_trade's directory entry naming its own
//   parent directory (or the root) again, an archive of three trades, trade
//   3's record 60 bytes long, the trade file's FAT span cut inside its
//   archive, and a trade file that is no archive at all.
class TradeRomLayouts {
public:
    enum class Layout {
        Shipped,
        Moved,
        NoTradeFile,
        FatPastEnd,
        DirectoryNamesItsParent,
        DirectoryNamesRoot,
        TooFewTrades,
        ShortRecord,
        ArchiveCut,
        NotAnArchive,
    };

    static constexpr std::int64_t kShippedArchiveOffset = 0x3860E00;
    static constexpr std::int64_t kMovedBy = 0x400;
    static constexpr std::int64_t kShortRecordSize = 60;

    struct Rom {
        CartridgeImage image;
        // Where trade 1 to 4's record bytes were laid down; -1 for none.
        std::array<std::int64_t, 4> records {};
        // The spans of those records, for CartridgeImage::firstDifference.
        std::vector<FileSpan> recordSpans() const;
    };

    static std::vector<Layout> all();
    static std::string name(Layout layout);
    // True for the layouts that hold four usable records.
    static bool usable(Layout layout)
    {
        return layout == Layout::Shipped || layout == Layout::Moved;
    }

    // The layout's files, for a caller that adds more before building.
    static CartridgeBuilder builder(Layout layout, std::string_view gameCode = "ADAE",
        const std::array<TradeValues, 4>& trades = RomFixture::shippedTrades());
    static Rom make(Layout layout, std::string_view gameCode = "ADAE",
        const std::array<TradeValues, 4>& trades = RomFixture::shippedTrades());
};

} // namespace quendle
