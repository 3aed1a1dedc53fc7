// ours
#include "RomLayout.h"
#include "CartridgeHeader.h"
#include "FailingRomFile.h"
#include "FreeSpace.h"
#include "GameRomFixture.h"
#include "LayoutRomFixture.h"
#include "LittleEndian.h"
#include "MemoryRomFile.h"

// std
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace quendle {
namespace {

    using Bytes = std::vector<std::uint8_t>;

    // Builds the Diamond image that the layout tests start from. The options change the fixture
    // before it is built, and each call builds a new image, so a test can alter the bytes without
    // touching another test's.
    CartridgeImage diamond(const LayoutRomFixture::Options& options = {})
    {
        return LayoutRomFixture::builder(GameRomFixture::game("ADAE"), options).build();
    }

    // Takes the bytes by value, so a caller can hand over a temporary or keep its own copy. The
    // file lives only inside this call, while callers go on asking the returned layout for its
    // pieces, spans and reason.
    RomLayout layoutOf(Bytes bytes)
    {
        MemoryRomFile file(std::move(bytes));
        // The size comes from the file because bytes has just been moved from and no longer has a
        // length to rely on.
        return RomLayout::read(file, static_cast<std::int64_t>(file.bytes().size()));
    }

    // Diamond's fixture ends with graphic/menu.narc at 0x10700 to 0x11700;
    // the used size is its end and the signature area follows it.
    TEST(RomLayoutTest, EveryPieceTheHeaderNamesIsUsed)
    {
        const CartridgeImage image = diamond();
        const RomLayout layout = layoutOf(image.toBytes());
        ASSERT_TRUE(layout.ok()) << layout.reason();
        // Keyed by description, so the comparison does not depend on the order in which the layout
        // lists its pieces.
        std::map<std::string, FileSpan> pieces;
        for (const auto& piece : layout.pieces())
            pieces[piece.what] = piece.span;
        // Of the ten files only file 9 is expected as a piece, the one that ends last. The others
        // are still reachable by id through fileSpan, as the last check shows with the message
        // archive.
        const std::map<std::string, FileSpan> expected {
            { "the header", { 0, CartridgeHeader::kSize } },
            { "the ARM9 binary", LayoutRomFixture::kArm9 },
            { "the ARM9 overlay table", LayoutRomFixture::kArm9Overlays },
            { "the ARM7 binary", LayoutRomFixture::kArm7 },
            { "the file name table", image.nameTable },
            { "the file allocation table", image.allocationTable },
            { "the banner", { LayoutRomFixture::kBanner, 0x840 } },
            { "the signature area after the used ROM size", { 0x11700, 0x88 } },
            { "file 9", { 0x10700, 0x1000 } },
        };
        EXPECT_EQ(pieces, expected);
        EXPECT_EQ(image.files.at("graphic/menu.narc").id, 9);
        // The used end counts the signature area, 0x11700 + 0x88 = 0x11788, while usedRomSize
        // stays the 0x11700 that the header gives.
        EXPECT_EQ(layout.usedEnd(), 0x11788);
        EXPECT_EQ(layout.usedRomSize(), 0x11700u);
        EXPECT_EQ(layout.fileCount(), 10u);
        const auto& msg = image.files.at("msgdata/msg.narc");
        EXPECT_EQ(layout.fileSpan(static_cast<std::uint32_t>(msg.id)), msg.span);
    }

    TEST(RomLayoutTest, TheBannerSizeFollowsItsVersion)
    {
        // Each version is paired with the number of bytes its banner must take up. The last key,
        // 0x0103, has a low byte of 3 but a size of its own, so the version has to be matched as a
        // whole 16-bit value.
        for (const auto& [version, size] : std::map<std::uint16_t, std::int64_t> {
                 { 1, 0x840 }, { 2, 0x940 }, { 3, 0xA40 }, { 0x0103, 0x23C0 } }) {
            LayoutRomFixture::Options options;
            options.bannerVersion = version;
            const RomLayout layout = layoutOf(diamond(options).toBytes());
            ASSERT_TRUE(layout.ok()) << layout.reason();
            // Without this flag a layout that lists no banner at all would pass, since the loop
            // would then compare nothing.
            bool found = false;
            for (const auto& piece : layout.pieces()) {
                if (piece.what == "the banner") {
                    found = true;
                    EXPECT_EQ(piece.span, (FileSpan { LayoutRomFixture::kBanner, size }))
                        << version;
                }
            }
            EXPECT_TRUE(found) << version;
        }
    }

    // An entry of 0/0 names no file; an empty file uses no byte wherever it
    // points; a trimmed dump may end inside the signature area.
    TEST(RomLayoutTest, OnlyBytesThatAreThereAndUsedCount)
    {
        const CartridgeImage image = diamond();
        const std::int64_t fat = image.allocationTable.offset;
        // An allocation table entry is 8 bytes, the start and then the end, each 32 bits little
        // endian. File 9 therefore has its entry 72 bytes into the table, with its end 4 bytes
        // further on.
        const std::int64_t menu = fat + 9 * 8;

        Bytes emptied = image.toBytes();
        LittleEndian::put32(emptied.data() + menu, 0);
        LittleEndian::put32(emptied.data() + menu + 4, 0);
        RomLayout layout = layoutOf(emptied);
        ASSERT_TRUE(layout.ok()) << layout.reason();
        EXPECT_EQ(layout.usedEnd(), 0x11788); // the signature area still ends there
        EXPECT_EQ(layout.pieces().back().what, "file 8"); // msgdata/msg.narc.after ends last now

        // Start and end are equal, so the file has no length, and 0x40000 must not become the used
        // end. The header's used size is lowered to 0x10700, where file 9 used to start, which
        // leaves 0x10700 + 0x88 = 0x10788 as the end.
        Bytes empty = image.toBytes();
        LittleEndian::put32(empty.data() + menu, 0x40000);
        LittleEndian::put32(empty.data() + menu + 4, 0x40000);
        LittleEndian::put32(empty.data() + CartridgeHeader::kUsedSizeField, 0x10700);
        layout = layoutOf(empty);
        ASSERT_TRUE(layout.ok()) << layout.reason();
        EXPECT_EQ(layout.usedEnd(), 0x10788);

        Bytes trimmed = image.toBytes();
        // This cuts the dump 0x20 bytes into the signature area, which would run from 0x11700 to
        // 0x11788. The used end is then the end of the file, not an offset beyond it.
        trimmed.resize(0x11720);
        layout = layoutOf(trimmed);
        ASSERT_TRUE(layout.ok()) << layout.reason();
        EXPECT_EQ(layout.usedEnd(), 0x11720);
    }

    // Each case spoils a fresh copy of a good image and expects the status Damaged with a reason
    // that names the trouble. ReadFailed would mean that a bad offset had been followed before it
    // was checked.
    TEST(RomLayoutTest, ALyingHeaderOrTableIsRefusedWithAReason)
    {
        const CartridgeImage image = diamond();
        const auto size = static_cast<std::uint32_t>(image.size());
        const std::int64_t fat = image.allocationTable.offset;
        // Returns a change to be run later. The inner lambda copies the offset and the value,
        // because both parameters are gone by the time a case is run.
        auto put32 = [](std::int64_t at, std::uint32_t value) {
            return [=](Bytes& b) { LittleEndian::put32(b.data() + at, value); };
        };
        struct Case {
            const char* what;
            std::function<void(Bytes&)> change;
            // A fragment that the reason must contain, so the rest of the wording may change
            // freely.
            const char* said;
        };
        // The numbers sit just beyond a rule. 0x50 is two and a half 32-byte overlay entries and
        // 0x21 is one entry and a byte; 0x54 is ten 8-byte file entries and a half. 0xF001 * 8 is
        // a whole number of entries, so only their count can be refused. An ARM7 start of
        // 0xFFFFFF00 plus a size of 0x200 would be 0x100 in 32 bits and look in range, so the sum
        // needs a wider type.
        const std::vector<Case> cases {
            { "a file past the end", put32(fat + 7 * 8 + 4, size + 1), "past the end of the ROM" },
            { "a file ending before it starts", put32(fat + 7 * 8 + 4, 0x100), "before it starts" },
            { "the banner past the end", put32(0x68, size), "banner" },
            { "the banner running past the end",
                [&](Bytes& b) {
                    LittleEndian::put32(b.data() + 0x68, size - 0x100);
                    // A valid version is needed here, or the banner would be refused for its
                    // version first. Version 1 takes 0x840 bytes and only 0x100 are left.
                    LittleEndian::put16(b.data() + size - 0x100, 1);
                },
                "puts the banner" },
            { "a banner of no known version",
                [&](Bytes& b) { LittleEndian::put16(b.data() + LayoutRomFixture::kBanner, 4); },
                "version" },
            { "an ARM9 overlay table of part entries",
                put32(CartridgeHeader::kArm9OverlaySizeField, 0x50), "32-byte" },
            { "an ARM7 overlay table of part entries",
                put32(CartridgeHeader::kArm7OverlaySizeField, 0x21), "32-byte" },
            { "the ARM9 binary past the end", put32(CartridgeHeader::kArm9SizeField, size),
                "ARM9 binary" },
            { "the ARM7 binary wrapping round", put32(CartridgeHeader::kArm7Field, 0xFFFFFF00),
                "ARM7 binary" },
            { "the used size past the end", put32(CartridgeHeader::kUsedSizeField, size + 1),
                "uses" },
            { "the name table past the end", put32(CartridgeHeader::kNameTableSizeField, size),
                "file name table" },
            { "a table of part entries", put32(CartridgeHeader::kAllocationTableSizeField, 0x54),
                "whole number" },
            { "a table of no size", put32(CartridgeHeader::kAllocationTableSizeField, 0),
                "size of 0" },
            { "more files than ids", put32(CartridgeHeader::kAllocationTableSizeField, 0xF001 * 8),
                "more than a ROM" },
            { "shorter than a header", [](Bytes& b) { b.resize(CartridgeHeader::kSize - 1); },
                "shorter" },
        };
        for (const Case& c : cases) {
            Bytes bytes = image.toBytes();
            c.change(bytes);
            // A read outside the file would fail as InputPastEnd: ReadFailed.
            const RomLayout layout = layoutOf(std::move(bytes));
            EXPECT_EQ(layout.status(), RomLayout::Status::Damaged) << c.what;
            EXPECT_NE(layout.reason().find(c.said), std::string::npos)
                << c.what << ": " << layout.reason();
        }
    }

    // The second argument of FailingRomFile picks the read that fails, counted from 1. Whichever
    // step it hits, the layout must report ReadFailed and hand on the device error, not call the
    // ROM damaged.
    TEST(RomLayoutTest, AFailedReadIsPassedOnAtEachStep)
    {
        const Bytes bytes = diamond().toBytes();
        // The header, the banner's version, the allocation table.
        for (int failing = 1; failing <= 3; ++failing) {
            FailingRomFile file(bytes, failing);
            const RomLayout layout = RomLayout::read(file, static_cast<std::int64_t>(bytes.size()));
            EXPECT_EQ(layout.status(), RomLayout::Status::ReadFailed) << failing;
            // Fatal, because the next line dereferences the error.
            ASSERT_TRUE(layout.error()) << failing;
            EXPECT_EQ(layout.error()->number, FileError::DeviceIoError);
        }
        // With the fourth read set to fail the layout is fine, so reading it takes three reads and
        // no more. A new read in RomLayout::read changes this number and the loop above.
        FailingRomFile file(bytes, 4);
        EXPECT_TRUE(RomLayout::read(file, static_cast<std::int64_t>(bytes.size())).ok());
    }

    TEST(FreeSpaceTest, ZerosAndFfInAnyMixArePaddingAndKeptStretchByStretch)
    {
        const std::int64_t chunk = FreeSpace::kChunk;
        struct Case {
            const char* what;
            std::function<void(Bytes&)> change;
            // How many bytes count as padding, from the start of the range up to the first byte
            // that does not.
            std::int64_t padded;
            // The byte the padding begins with, even where the other value follows later; empty
            // when the very first byte is data.
            std::optional<std::uint8_t> padding;
        };
        auto set = [](std::int64_t at, std::uint8_t value) {
            return [=](Bytes& b) { b[static_cast<std::size_t>(at)] = value; };
        };
        // The start is not 0, so there is room for a data byte just before it, and the range
        // reaches over more than one chunk.
        const std::int64_t from = 0x10;
        const std::int64_t to = 3 * chunk;
        const std::vector<Case> cases {
            { "all 0xFF", [](Bytes&) {}, to - from, 0xFF },
            { "all 0x00", [](Bytes& b) { std::fill(b.begin(), b.end(), 0); }, to - from, 0x00 },
            { "data first", set(from, 0x12), 0, std::nullopt },
            { "data past the first chunk", set(from + chunk + 5, 0x01), chunk + 5, 0xFF },
            { "a zero among 0xFF", set(from + 7, 0x00), to - from, 0xFF },
            { "data before the run counts not", set(from - 1, 0x42), to - from, 0xFF },
            { "data past the end counts not", set(to, 0x42), to - from, 0xFF },
            { "zeros up to an alignment, then 0xFF",
                [&](Bytes& b) { std::fill(b.begin() + from, b.begin() + chunk + 0x200, 0); },
                to - from, 0x00 },
            // So fine a mix is no padding past its bound: what a commit keeps stays small.
            { "0x00 and 0xFF by turns",
                [&](Bytes& b) {
                    // Every stretch is one byte long here, so the limit on stretches is also the
                    // number of padded bytes the scan may report.
                    for (std::int64_t i = from; i < to; i += 2)
                        b[static_cast<std::size_t>(i)] = 0;
                },
                static_cast<std::int64_t>(FreeSpace::kMostStretches), 0x00 },
        };
        for (const Case& c : cases) {
            // The buffer goes 0x100 bytes past the range, so the case that puts data at its end
            // writes inside the buffer.
            Bytes bytes(static_cast<std::size_t>(to + 0x100), 0xFF);
            c.change(bytes);
            MemoryRomFile file(bytes);
            const FreeSpace::Scan scan = FreeSpace::scan(file, from, to);
            EXPECT_FALSE(scan.error) << c.what;
            EXPECT_EQ(scan.padded, c.padded) << c.what;
            EXPECT_EQ(scan.padding, c.padding) << c.what;
            // The stretches are the padding, byte for byte.
            std::int64_t at = from;
            // A stretch holds only a length and a byte, so its place follows from the lengths
            // before it. They must come in file order without gaps.
            for (const auto& stretch : scan.stretches) {
                for (std::int64_t i = 0; i < stretch.length; ++i)
                    EXPECT_EQ(bytes[static_cast<std::size_t>(at + i)], stretch.byte) << c.what;
                at += stretch.length;
            }
            // Catches stretches that stop short or are missing, which the loop alone would let
            // through.
            EXPECT_EQ(at, scan.end()) << c.what;
            // Flat memory: chunks, never the run at once.
            EXPECT_LE(file.bytesRead(), static_cast<std::uint64_t>(to - from)) << c.what;
        }
    }

    TEST(FreeSpaceTest, TheRoomAfterALayoutEndsWhereThePaddingDoes)
    {
        Bytes bytes = diamond().toBytes();
        // Neither 0x00 nor 0xFF, so the padding that starts at the used end, 0x11788, has to stop
        // here.
        bytes[0x30000] = 0x5A;
        MemoryRomFile file(bytes);
        const RomLayout layout = RomLayout::read(file, static_cast<std::int64_t>(bytes.size()));
        ASSERT_TRUE(layout.ok());
        const FreeSpace::Scan room = FreeSpace::after(file, layout);
        EXPECT_EQ(room.from, 0x11788);
        EXPECT_EQ(room.end(), 0x30000);
        EXPECT_EQ(room.padding, 0xFF);
        // The last argument is an upper bound. 0x20000 comes before the data byte at 0x30000, so
        // the bound decides the end.
        EXPECT_EQ(FreeSpace::after(file, layout, 0x20000).end(), 0x20000);
    }

} // namespace
} // namespace quendle
