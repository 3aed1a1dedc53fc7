// ours
#include "TradeRomLayouts.h"
#include "NarcBuilder.h"
#include "TradeTable.h"

namespace quendle {

namespace {

    using Layout = TradeRomLayouts::Layout;

    const std::string kTradeFile(TradeTable::kTradeFilePath);
    const std::string kZoneEvent = "fielddata/eventdata/zone_event.narc";
    constexpr std::int64_t kZoneEventOffset = 0x3860A00;
    constexpr std::int64_t kZoneEventSize = 0x400; // ends where the trade file starts

    // Only Moved shifts the archive, to 0x3860E00 + 0x400 = 0x3861200. NoTradeFile gets the
    // shipped offset too, though no archive is laid there, so callers test the layout before they
    // use the result.
    std::int64_t archiveOffset(Layout layout)
    {
        return TradeRomLayouts::kShippedArchiveOffset
            + (layout == Layout::Moved ? TradeRomLayouts::kMovedBy : 0);
    }

    bool hasTradeFile(Layout layout) { return layout != Layout::NoTradeFile; }

    // builder() packs these members into the archive, and make() asks for them again to work out
    // where each one landed, so both must pass the same layout and trades. Trades count from 1,
    // the array from 0.
    std::vector<std::vector<std::uint8_t>> records(
        Layout layout, const std::array<TradeValues, 4>& trades)
    {
        std::vector<std::vector<std::uint8_t>> members;
        const int count = layout == Layout::TooFewTrades ? 3 : 4;
        for (int trade = 1; trade <= count; ++trade) {
            auto record = RomFixture::record(trade, trades[static_cast<std::size_t>(trade - 1)]);
            // Drops the last 20 of the record's 80 bytes. Trade 4 then starts 20 bytes earlier
            // than in Shipped, at 0x3860F30 instead of 0x3860F44.
            if (layout == Layout::ShortRecord && trade == 3)
                record.resize(TradeRomLayouts::kShortRecordSize);
            members.push_back(std::move(record));
        }
        return members;
    }

} // namespace

// A slot of -1 holds no record and gets no span, so TooFewTrades gives three spans and NoTradeFile
// none.
std::vector<FileSpan> TradeRomLayouts::Rom::recordSpans() const
{
    std::vector<FileSpan> spans;
    for (std::int64_t offset : records) {
        if (offset >= 0)
            spans.push_back({ offset, TradeTable::kRecordSize });
    }
    return spans;
}

std::vector<Layout> TradeRomLayouts::all()
{
    return { Layout::Shipped, Layout::Moved, Layout::NoTradeFile, Layout::FatPastEnd,
        Layout::DirectoryNamesItsParent, Layout::DirectoryNamesRoot, Layout::TooFewTrades,
        Layout::ShortRecord, Layout::ArchiveCut, Layout::NotAnArchive };
}

std::string TradeRomLayouts::name(Layout layout)
{
    switch (layout) {
    case Layout::Shipped:
        return "Shipped";
    case Layout::Moved:
        return "Moved";
    case Layout::NoTradeFile:
        return "NoTradeFile";
    case Layout::FatPastEnd:
        return "FatPastEnd";
    case Layout::DirectoryNamesItsParent:
        return "DirectoryNamesItsParent";
    case Layout::DirectoryNamesRoot:
        return "DirectoryNamesRoot";
    case Layout::TooFewTrades:
        return "TooFewTrades";
    case Layout::ShortRecord:
        return "ShortRecord";
    case Layout::ArchiveCut:
        return "ArchiveCut";
    case Layout::NotAnArchive:
        return "NotAnArchive";
    }
    return "?";
}

CartridgeBuilder TradeRomLayouts::builder(
    Layout layout, std::string_view gameCode, const std::array<TradeValues, 4>& trades)
{
    CartridgeBuilder rom(gameCode, RomFixture::kRomSize);
    rom.addFile("system/config.bin", CartridgeBuilder::pattern(0x180, 1), 0x10000);
    rom.addFile("graphic/menu.narc", CartridgeBuilder::pattern(0x1000, 2), 0x200000);
    // In the moved layout the file before the trade file grows over the place
    // the games keep the trades at.
    const std::int64_t zoneSize = kZoneEventSize
        + (layout == Layout::Moved || layout == Layout::NoTradeFile ? TradeRomLayouts::kMovedBy
                                                                    : 0);
    // With 0x400 bytes it ends at 0x3860E00, right where the shipped archive begins; with 0x800 it
    // ends at 0x3861200, where Moved puts its archive and NoTradeFile its other file.
    rom.addFile(kZoneEvent, CartridgeBuilder::pattern(static_cast<std::size_t>(zoneSize), 3),
        kZoneEventOffset);
    if (layout == Layout::NoTradeFile) {
        rom.addFile("fielddata/pokemon_trade/trade_names.bin", CartridgeBuilder::pattern(0x40, 4),
            kShippedArchiveOffset + kZoneEventSize);
    } else {
        // The pattern is as long as an archive of four full records: 0x54 bytes ahead of them and
        // 4 * 80 bytes of data make 0x194.
        std::vector<std::uint8_t> archive = layout == Layout::NotAnArchive
            ? CartridgeBuilder::pattern(0x194, 5)
            : NarcBuilder::build(records(layout, trades));
        rom.addFile(kTradeFile, std::move(archive), archiveOffset(layout));
    }
    rom.addFile("fielddata/script/scr_seq.narc", CartridgeBuilder::pattern(0x600, 6), 0x3861800);
    rom.addFile("fielddata/areadata/area_data.narc", CartridgeBuilder::pattern(0x300, 7));

    const std::uint32_t start = static_cast<std::uint32_t>(archiveOffset(layout));
    if (layout == Layout::FatPastEnd)
        rom.setAllocation(
            kTradeFile, start, static_cast<std::uint32_t>(RomFixture::kRomSize + 0x100));
    // The span ends at 0x3860E40, 0x14 bytes before the first record at 0x3860E54, so no record
    // lies within it.
    if (layout == Layout::ArchiveCut)
        rom.setAllocation(kTradeFile, start, start + 0x40);
    if (layout == Layout::DirectoryNamesItsParent)
        rom.redirectDirectory("fielddata/pokemon_trade", "fielddata");
    if (layout == Layout::DirectoryNamesRoot)
        rom.redirectDirectory("fielddata/pokemon_trade", "");
    return rom;
}

// Builds the image, then works out the record offsets from the same layout and trades instead of
// reading them back. They tell where the bytes were laid, so FatPastEnd, ArchiveCut and the
// redirected directories have offsets too, whatever their tables say.
TradeRomLayouts::Rom TradeRomLayouts::make(
    Layout layout, std::string_view gameCode, const std::array<TradeValues, 4>& trades)
{
    Rom rom { builder(layout, gameCode, trades).build(), {} };
    // The array starts as zeros, and 0 would pass for a real offset in recordSpans().
    rom.records.fill(-1);
    if (hasTradeFile(layout) && layout != Layout::NotAnArchive) {
        const auto members = records(layout, trades);
        const std::int64_t data = archiveOffset(layout)
            + static_cast<std::int64_t>(NarcBuilder::dataOffset(members.size()));
        std::int64_t at = data;
        for (std::size_t i = 0; i < members.size(); ++i) {
            rom.records[i] = at;
            // Members start on 4-byte boundaries: lengths of 80 and 60 stay as they are, while 61
            // would take up 64.
            at += (static_cast<std::int64_t>(members[i].size()) + 3) / 4 * 4;
        }
    }
    return rom;
}

} // namespace quendle
