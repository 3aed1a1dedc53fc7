// ours
#include "TradeLocator.h"
#include "CartridgeBuilder.h"
#include "CartridgeHeader.h"
#include "FailingRomFile.h"
#include "GameTable.h"
#include "LittleEndian.h"
#include "MemoryRomFile.h"
#include "NarcBuilder.h"
#include "RomFixture.h"
#include "ScratchDir.h"
#include "TradeRomLayouts.h"
#include "TradeTable.h"

// std
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quendle {
namespace {

    using Kind = TradeLocation::Kind;
    using Layout = TradeRomLayouts::Layout;
    using Bytes = std::vector<std::uint8_t>;

    // The locate calls in these tests share this one game entry. Its code, ADAE, is also the one
    // given to CartridgeBuilder and RomFixture::write below, so the image and the game looked up
    // agree.
    const GameInfo& diamond() { return *GameTable::find("ADAE"); }

    // Runs the locator over an image in memory and gives its own length as the ROM size, so a
    // shortened image is also a shorter ROM. The file dies with the call, only the returned
    // location remains; tests that count reads build their own file instead.
    TradeLocation locate(Bytes bytes)
    {
        // The vector is moved from here on, so the size below is taken from the file and not from
        // the parameter.
        MemoryRomFile file(std::move(bytes));
        return TradeLocator::locate(
            file, static_cast<std::int64_t>(file.bytes().size()), diamond());
    }

    // Builds the whole offset array, not just four numbers, because the tests compare it with
    // recordOffsets in one step. A slot after the fourth stays 0 and must be 0 in the location
    // too. The offered species sits at offset 0 of a record, so its field offset is also where the
    // record starts.
    std::array<std::int64_t, GameInfo::kMaxTrades> fixedOffsets()
    {
        std::array<std::int64_t, GameInfo::kMaxTrades> offsets {};
        for (int trade = 1; trade <= 4; ++trade)
            offsets[static_cast<std::size_t>(trade - 1)]
                = TradeTable::fieldOffset(trade, TradeField::OfferedSpecies);
        return offsets;
    }

    struct LayoutCase {
        Layout layout;
        Kind kind;
        const char* because = ""; // part of the reason
    };

    // GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
    // LayoutCase. A failing case is then shown by its layout's name instead of as raw bytes.
    void PrintTo(const LayoutCase& c, std::ostream* os) { *os << TradeRomLayouts::name(c.layout); }

    class LayoutTest : public ::testing::TestWithParam<LayoutCase> { };

    // Runs once per case below. Every layout must give its kind within the read budget; only the
    // ones found through the file table go on to have their offsets and then their bytes compared.
    TEST_P(LayoutTest, GivesTheKindAndPlaceOfTheRecords)
    {
        const auto& c = GetParam();
        const auto rom = TradeRomLayouts::make(c.layout);
        MemoryRomFile file(rom.image.toBytes());
        const TradeLocation location = TradeLocator::locate(file, rom.image.size(), diamond());
        ASSERT_EQ(location.kind, c.kind) << location.reason;
        // A handful of small reads: the header, the name table, one FAT
        // entry and the archive's headers, never the ROM.
        EXPECT_LE(file.reads(), 16);
        // The name table may be read whole once, with 256 bytes left for everything else. A
        // locator that read the archive's records or scanned the ROM would go over this.
        EXPECT_LE(file.bytesRead(), static_cast<std::uint64_t>(rom.image.nameTable.size) + 256);
        // Any other kind has no record offsets to compare, so the case ends with its reason, which
        // must contain the text given in the case.
        if (c.kind != Kind::FileTable) {
            EXPECT_FALSE(location.reason.empty());
            EXPECT_NE(location.reason.find(c.because), std::string::npos) << location.reason;
            return;
        }
        for (int trade = 1; trade <= 4; ++trade)
            EXPECT_EQ(
                location.recordOffset(trade), rom.records[static_cast<std::size_t>(trade - 1)]);
        const auto shipped = RomFixture::shippedTrades();
        // The offsets were compared with the builder's own; this cuts the 80 bytes at each offset
        // out of the image and compares them with the fixture's record, so a wrong offset on both
        // sides would still show.
        for (int trade = 1; trade <= 4; ++trade) {
            const auto at = static_cast<std::size_t>(location.recordOffset(trade));
            const Bytes record(file.bytes().begin() + static_cast<std::ptrdiff_t>(at),
                file.bytes().begin() + static_cast<std::ptrdiff_t>(at + 80));
            EXPECT_EQ(
                record, RomFixture::record(trade, shipped[static_cast<std::size_t>(trade - 1)]))
                << "trade " << trade;
        }
    }

    // The last argument turns the layout's name into the test's name. GoogleTest wants these
    // unique and made of letters, digits and underscores, which a new layout's name must respect.
    INSTANTIATE_TEST_SUITE_P(Layouts, LayoutTest,
        ::testing::Values(LayoutCase { Layout::Shipped, Kind::FileTable },
            LayoutCase { Layout::Moved, Kind::FileTable },
            LayoutCase { Layout::NoTradeFile, Kind::NotFound, "no file" },
            LayoutCase { Layout::FatPastEnd, Kind::Damaged, "past the end of the ROM" },
            LayoutCase { Layout::DirectoryNamesItsParent, Kind::Damaged, "names itself" },
            LayoutCase { Layout::DirectoryNamesRoot, Kind::Damaged, "names itself" },
            LayoutCase { Layout::TooFewTrades, Kind::Damaged, "3 trades" },
            LayoutCase { Layout::ShortRecord, Kind::Damaged, "trade 3 is 60 bytes" },
            LayoutCase { Layout::ArchiveCut, Kind::Damaged, "larger than its file" },
            LayoutCase { Layout::NotAnArchive, Kind::Damaged, "not a NARC" }),
        [](const auto& info) { return TradeRomLayouts::name(info.param.layout); });

    TEST(TradeLocatorTest, TheShippedLayoutGivesTheFixedOffsetsThroughItsTable)
    {
        const auto rom = TradeRomLayouts::make(Layout::Shipped);
        const TradeLocation location = locate(rom.image.toBytes());
        ASSERT_EQ(location.kind, Kind::FileTable) << location.reason;
        // The table route and the fixed offsets must meet here: the same array comes from walking
        // the file table and from TradeTable's constants.
        EXPECT_EQ(location.recordOffsets, fixedOffsets());
        for (int trade = 1; trade <= 4; ++trade) {
            for (TradeField field : kTradeFields)
                EXPECT_EQ(location.recordOffset(trade) + TradeTable::fieldOffsetInRecord(field),
                    TradeTable::fieldOffset(trade, field));
        }
    }

    TEST(TradeLocatorTest, TheMovedLayoutGivesThePlaceTheFileMovedTo)
    {
        const auto rom = TradeRomLayouts::make(Layout::Moved);
        const TradeLocation location = locate(rom.image.toBytes());
        ASSERT_EQ(location.kind, Kind::FileTable) << location.reason;
        // Records lie 80 bytes apart from the moved start, so trade 3 is expected at kTableOffset
        // + kMovedBy + 160.
        for (int trade = 1; trade <= 4; ++trade)
            EXPECT_EQ(location.recordOffset(trade),
                TradeTable::kTableOffset + TradeRomLayouts::kMovedBy + 80 * (trade - 1));
        // Another file's bytes lie where the records used to be.
        const auto zone = rom.image.files.at("fielddata/eventdata/zone_event.narc").span;
        // The zone file covers all 4 * 80 = 320 bytes of the old place. A locator that fell back
        // to the fixed offsets would therefore hand out another file's bytes, which is what makes
        // this layout a real test.
        EXPECT_TRUE(zone.contains({ TradeTable::kTableOffset, 4 * TradeTable::kRecordSize }));
    }

    TEST(TradeLocatorTest, AFileWithoutATableKeepsTheFixedOffsets)
    {
        ScratchDir dir;
        const std::string path = dir.path("stand-in.nds");
        ASSERT_TRUE(RomFixture::write(path, "ADAE", RomFixture::shippedTrades()));
        const Bytes standIn = RomFixture::readBytes(path, 0, RomFixture::kRomSize);
        ASSERT_EQ(static_cast<std::int64_t>(standIn.size()), RomFixture::kRomSize);
        MemoryRomFile file(standIn);
        const TradeLocation location = TradeLocator::locate(file, RomFixture::kRomSize, diamond());
        ASSERT_EQ(location.kind, Kind::FixedOffsets);
        EXPECT_EQ(location.recordOffsets, fixedOffsets());
        // One read is enough to see that there is no table; the fixed offsets are then given
        // without looking further.
        EXPECT_EQ(file.reads(), 1);

        // Files too short for a header, the editor checks their end itself.
        for (std::size_t size : { 0, 15, 16, 0x4F }) {
            // Each prefix is passed with its own length as the ROM size, from an empty file up to
            // 0x4F = 79 bytes. None of them may turn into Damaged or ReadFailed.
            const TradeLocation small = locate(Bytes(standIn.begin(), standIn.begin() + size));
            EXPECT_EQ(small.kind, Kind::FixedOffsets) << size;
            EXPECT_EQ(small.recordOffsets, fixedOffsets()) << size;
        }
    }

    // An archive whose four records are fine by size but lie over each other
    // or over the tables: an edit of one would change another.
    TEST(TradeLocatorTest, RecordsThatShareBytesOrCoverATableAreDamaged)
    {
        std::vector<Bytes> records;
        for (int trade = 1; trade <= 4; ++trade)
            records.push_back(RomFixture::record(trade, {}));
        Bytes archive = NarcBuilder::build(records);
        // Member 2 starts where member 1 does.
        archive[28 + 8 * 2] = 80;
        // The end field lies four bytes after the start. 160 keeps the member 160 - 80 = 80 bytes
        // long, so its size passes and only the overlap with member 1 is left to find.
        archive[28 + 8 * 2 + 4] = 160;
        CartridgeBuilder builder("ADAE", 0x10000);
        builder.addFile(std::string(TradeTable::kTradeFilePath), archive, 0x8000);
        const TradeLocation shared = locate(builder.build().toBytes());
        EXPECT_EQ(shared.kind, Kind::Damaged);
        EXPECT_NE(shared.reason.find("share bytes"), std::string::npos) << shared.reason;

        // The archive is built afresh from the records, as the one above has been patched.
        CartridgeBuilder overTable("ADAE", 0x10000);
        overTable.addFile(
            std::string(TradeTable::kTradeFilePath), NarcBuilder::build(records), 0x8000);
        const CartridgeImage image = overTable.build();
        Bytes bytes = image.toBytes();
        // The untouched image must be found first, so that the Damaged below can only come from
        // the one header field changed after it.
        ASSERT_EQ(locate(bytes).kind, Kind::FileTable);
        // The name table's size now reaches into trade 1's record.
        const auto fntSize = static_cast<std::uint32_t>(0x8000 + 0x60 - image.nameTable.offset);
        // Only the size is patched, the offset stays. The name table now ends at 0x8000 + 0x60 =
        // 0x8060, which is 0x60 bytes into the archive placed at 0x8000.
        LittleEndian::put32(bytes.data() + CartridgeHeader::kNameTableSizeField, fntSize);
        const TradeLocation location = locate(bytes);
        EXPECT_EQ(location.kind, Kind::Damaged);
        EXPECT_NE(location.reason.find("table"), std::string::npos) << location.reason;
    }

    // A clean run counts the reads, then one run per read makes just that one fail. None of these
    // failures may be taken for a missing table or a damaged archive.
    TEST(TradeLocatorTest, AFailedReadIsHandedOnWhereverItHappens)
    {
        const Bytes bytes = TradeRomLayouts::make(Layout::Moved).image.toBytes();
        int reads = 0;
        {
            MemoryRomFile file(bytes);
            ASSERT_EQ(
                TradeLocator::locate(file, RomFixture::kRomSize, diamond()).kind, Kind::FileTable);
            reads = file.reads();
        }
        // With no reads counted the loop below would pass without testing anything.
        ASSERT_GT(reads, 3);
        for (int failing = 1; failing <= reads; ++failing) {
            FailingRomFile file(bytes, failing);
            const TradeLocation location
                = TradeLocator::locate(file, RomFixture::kRomSize, diamond());
            ASSERT_EQ(location.kind, Kind::ReadFailed) << "read " << failing;
            // An ASSERT, because the next line dereferences the error.
            ASSERT_TRUE(location.error.has_value());
            EXPECT_EQ(location.error->number, FileError::DeviceIoError);
        }
    }

    // Checks the fixture's own comparison, which has to notice a stray write and yet pass over the
    // spans it is told to allow.
    TEST(TradeLocatorTest, TheFixtureSeesAByteChangedOutsideTheRecords)
    {
        ScratchDir dir;
        const std::string path = dir.path("moved.nds");
        const auto rom = TradeRomLayouts::make(Layout::Moved);
        ASSERT_TRUE(rom.image.write(path));
        EXPECT_EQ(RomFixture::fileSize(path), RomFixture::kRomSize);
        EXPECT_FALSE(rom.image.firstDifference(path).has_value());

        // Inside a record: allowed. At the fixed offsets: another file's byte.
        ASSERT_TRUE(RomFixture::writeBytes(path, rom.records[2] + 79, { 0x5A }));
        // Byte 79 is the last one of trade 3's record, so this also checks that the allowed span
        // reaches to its end. The next line asks again without spans and proves that the byte did
        // change.
        EXPECT_FALSE(rom.image.firstDifference(path, rom.recordSpans()).has_value());
        EXPECT_EQ(rom.image.firstDifference(path), rom.records[2] + 79);
        const std::int64_t fixed = TradeTable::fieldOffset(1, TradeField::HeldItem);
        const Bytes before = rom.image.bytes(fixed, 1);
        // Flipping the lowest bit changes the byte whatever it held, where a fixed value might
        // happen to be there already.
        ASSERT_TRUE(
            RomFixture::writeBytes(path, fixed, { static_cast<std::uint8_t>(before[0] ^ 1) }));
        // The edit in trade 3 is still in the file and still allowed, so the one difference to
        // report is the byte at the fixed offset.
        EXPECT_EQ(rom.image.firstDifference(path, rom.recordSpans()), fixed);
    }

} // namespace
} // namespace quendle
