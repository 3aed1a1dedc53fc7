// ours
#include "FileMovePlan.h"
#include "CartridgeFileSystem.h"
#include "CartridgeHeader.h"
#include "Checksum.h"
#include "FailingRomFile.h"
#include "GameRomFixture.h"
#include "LayoutRomFixture.h"
#include "LittleEndian.h"
#include "MemoryRomFile.h"
#include "RomLayout.h"

// std
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quendle {
namespace {

    using Bytes = std::vector<std::uint8_t>;
    using Kind = FileMovePlan::Write::Kind;

    // Diamond's fixture: the last file (graphic/menu.narc) ends at 0x11700,
    // the used size, and the signature area after it at 0x11788. The
    // message archive, file 7, lies at 0xC840 to 0x1069C.
    constexpr std::uint32_t kMessages = 7;
    // 20001 bytes, more than the 0x3E5C the message archive has now, so it no longer fits its old
    // place. The odd size matters too: from 0x11800 the file ends at 0x16621, on no alignment, and
    // so leaves both the used size and the ROM's end something to round up.
    constexpr std::int64_t kGrown = 0x4E21;
    const char* const kMessagesPath = "msgdata/msg.narc";

    // With no options this is the padded 512 KiB ROM with a signature area. The image keeps the
    // spans of its files and tables, so tests take their expected offsets from it instead of from
    // the plan under test.
    CartridgeImage diamond(const LayoutRomFixture::Options& options = {})
    {
        return LayoutRomFixture::builder(GameRomFixture::game("ADAE"), options).build();
    }

    // Plans over an in-memory copy, so the caller's bytes stay as the "before" to compare with.
    // The plan gets only the new size, never the new contents, which is why a test can ask for a
    // file of several GiB.
    FileMovePlan planFor(
        Bytes bytes, std::uint32_t fileId = kMessages, std::int64_t newSize = kGrown)
    {
        MemoryRomFile file(std::move(bytes));
        // The length is asked of `file`, since `bytes` has been moved from by now. It is also what
        // makes a cut-down buffer count as a trimmed dump.
        return FileMovePlan::make(
            file, static_cast<std::int64_t>(file.bytes().size()), fileId, newSize);
    }

    // The ROM as the commit leaves it: extended as ftruncate extends, the
    // grown file at its new place, then every write of the plan.
    Bytes carriedOut(Bytes rom, const FileMovePlan& plan, const Bytes& grown)
    {
        // On a padded ROM sizeAfter is the present size and this does nothing. On a trimmed one
        // the new tail starts as zeros, so 0xFF there can only come from the plan's own fill
        // writes.
        rom.resize(static_cast<std::size_t>(plan.sizeAfter), 0x00);
        std::copy(grown.begin(), grown.end(), rom.begin() + plan.newSpan.offset);
        // Only the plan's writes touch anything besides the new place. The old copy of the file is
        // not cleared, and the comparisons below count on its bytes being as they were.
        for (const auto& write : plan.writes)
            std::copy(write.bytes.begin(), write.bytes.end(), rom.begin() + write.offset);
        return rom;
    }

    // The first offset below `size` where the two differ outside `allowed`.
    std::optional<std::int64_t> firstChange(
        const Bytes& before, const Bytes& after, const std::vector<FileSpan>& allowed)
    {
        // Only the length both have is compared. What a grown ROM has past its old end is no
        // change here, so callers need not allow for it, and they check sizes on their own.
        const auto size = static_cast<std::int64_t>(std::min(before.size(), after.size()));
        for (std::int64_t at = 0; at < size; ++at) {
            if (before[static_cast<std::size_t>(at)] == after[static_cast<std::size_t>(at)])
                continue;
            // A differing byte is allowed if one span holds it whole, asked as a span of length 1.
            // Spans are half open: { 0x80, 4 } allows 0x80 to 0x83 and reports 0x84.
            const bool mayChange
                = std::any_of(allowed.begin(), allowed.end(), [&](const FileSpan& span) {
                      return span.contains({ at, 1 });
                  });
            if (!mayChange)
                return at;
        }
        return std::nullopt;
    }

    TEST(FileMovePlanTest, OnAPaddedRomTheFileGoesAfterTheLastUsedByteAndNothingElseChanges)
    {
        // Runs once with a tail of 0xFF and once with the padding option left empty, where the
        // plan is expected to report 0x00. Every offset below is the same for both.
        for (const std::optional<std::uint8_t> padding :
            { std::optional<std::uint8_t>(0xFF), std::optional<std::uint8_t>() }) {
            LayoutRomFixture::Options options;
            options.padding = padding;
            const CartridgeImage image = diamond(options);
            const Bytes before = image.toBytes();
            const FileMovePlan plan = planFor(before);
            ASSERT_TRUE(plan.ok()) << plan.reason;

            EXPECT_EQ(plan.oldSpan, image.files.at(kMessagesPath).span);
            // The signature area's end, 0x11788, rounded up to the next multiple of 0x200 gives
            // 0x11800. Starting at the used size 0x11700 instead would put the file over the
            // signature area.
            EXPECT_EQ(plan.newSpan, (FileSpan { 0x11800, kGrown }));
            EXPECT_FALSE(plan.grows());
            EXPECT_EQ(plan.sizeAfter, 0x80000);
            EXPECT_EQ(plan.padding, padding.value_or(0x00));
            // The used size keeps its 0x100 alignment.
            EXPECT_EQ(plan.usedSizeBefore, 0x11700u);
            // The file ends at 0x11800 + 0x4E21 = 0x16621, which rounds up to 0x16700.
            EXPECT_EQ(plan.usedSizeAfter, 0x16700u);
            // The chip holds 128 KiB shifted left by the capacity, so 2 stands for 512 KiB. The
            // new used size would fit into 128 KiB, but the capacity is not lowered.
            EXPECT_EQ(plan.capacityAfter, 2); // 512 KiB still holds it
            // Worked out from the fixture's header with 0x16700 at 0x80 by a
            // CRC-16 routine of its own (reflected 0xA001, from 0xFFFF).
            EXPECT_EQ(plan.checksumAfter, 0x914F);

            // An allocation table entry is eight bytes, a u32 start and a u32 end, so the entry of
            // file 7 lies 56 bytes into the table.
            const std::int64_t entry = image.allocationTable.offset + kMessages * 8;
            // The entry, the used size, the checksum, and the signature area
            // after the used size, moved to follow the new one.
            ASSERT_EQ(plan.writes.size(), 4u);
            // Each write carries the bytes it replaces. They have to be those of the untouched
            // ROM, or whoever relies on `before` to check or restore the place would work from
            // wrong data.
            for (const auto& write : plan.writes) {
                EXPECT_EQ(write.before,
                    Bytes(before.begin() + write.offset, before.begin() + write.span().end()));
            }
            const Bytes grown = CartridgeBuilder::pattern(static_cast<std::size_t>(kGrown), 77);
            const Bytes after = carriedOut(before, plan, grown);
            ASSERT_EQ(after.size(), before.size());
            // The old signature area at 0x11700 is not among the allowed spans: it is copied to
            // 0x16700, not moved away, and its first copy has to stay intact. The old span of the
            // file is left out for the same reason.
            EXPECT_EQ(firstChange(before, after,
                          { { entry, 8 }, { CartridgeHeader::kUsedSizeField, 4 },
                              { CartridgeHeader::kChecksumField, 2 }, plan.newSpan,
                              { 0x16700, RomLayout::kSignatureSize } }),
                std::nullopt);
            EXPECT_TRUE(std::equal(
                before.begin() + 0x11700, before.begin() + 0x11788, after.begin() + 0x16700));
            // Guards the comparison above. Were the fixture's signature area nothing but 0x00 or
            // 0xFF, it could equal plain padding at 0x16700 and the copy would go unproved.
            EXPECT_FALSE(std::all_of(before.begin() + 0x11700, before.begin() + 0x11788,
                [](std::uint8_t b) { return b == 0 || b == 0xFF; }));
            EXPECT_EQ(LittleEndian::u32(after.data() + entry), 0x11800u);
            // The entry's end is exclusive, the first offset after the file, and it is the true
            // end 0x16621, not the aligned used size.
            EXPECT_EQ(LittleEndian::u32(after.data() + entry + 4), 0x16621u);
            EXPECT_EQ(LittleEndian::u32(after.data() + CartridgeHeader::kUsedSizeField), 0x16700u);
            EXPECT_EQ(LittleEndian::u16(after.data() + CartridgeHeader::kChecksumField), 0x914F);

            // The ROM's own tables now lead to the grown file, and its layout
            // ends after it.
            MemoryRomFile file(after);
            // Finding the file by its path goes through the name table and the allocation table of
            // the changed ROM, so this checks the written entry independently of the plan's own
            // numbers.
            CartridgeFileSystem table(file, static_cast<std::int64_t>(after.size()));
            EXPECT_EQ(table.find(kMessagesPath).span, plan.newSpan);
            const RomLayout layout = RomLayout::read(file, static_cast<std::int64_t>(after.size()));
            ASSERT_TRUE(layout.ok()) << layout.reason();
            // The new used size 0x16700 plus the 0x88 bytes of the signature area. It is reached
            // only if the area was found again at its new place.
            EXPECT_EQ(layout.usedEnd(), 0x16788);
        }
    }

    // A trimmed dump ends at its used size, or after the signature area;
    // the grown ROM keeps the table's alignment and pads as the ROM does.
    TEST(FileMovePlanTest, OnATrimmedRomTheRomGrowsByTheAlignedFile)
    {
        // `trimmedAt` is where the dump is cut, `growth` how much longer the ROM becomes, and
        // `fills` the gaps that must be padded because no old byte and no other write covers them,
        // in the order the plan lists them.
        struct Case {
            const char* what;
            bool signature;
            std::uint32_t usedSize;
            std::int64_t trimmedAt;
            std::int64_t growth;
            std::uint32_t usedAfter;
            std::vector<FileSpan> fills;
        };
        // In the first case the file ends at 0x16621, the used size keeps an alignment of 8 and
        // becomes 0x16628, and the signature area takes 0x16628 to 0x166B0. That leaves 7 bytes
        // before it and 0x150 after it up to 0x16800. In the second the ROM first needs 0x100
        // bytes to reach 0x11800, then 0x1DF from the file's end to 0x16800.
        const std::vector<Case> cases {
            // The signature area moves to follow the new used size.
            { "ending on the alignment", true, 0x11778, 0x11800, 0x5000, 0x16628,
                { { 0x16621, 0x7 }, { 0x166B0, 0x150 } } },
            { "ending off it", false, 0x11700, 0x11700, 0x100 + 0x5000, 0x16700,
                { { 0x11700, 0x100 }, { 0x16621, 0x1DF } } },
        };
        for (const Case& c : cases) {
            LayoutRomFixture::Options options;
            options.signature = c.signature;
            options.usedSize = c.usedSize;
            Bytes before = diamond(options).toBytes();
            // Cutting the padded image makes the trimmed dump. The header is left alone, so used
            // size, capacity and checksum are those of the full ROM.
            before.resize(static_cast<std::size_t>(c.trimmedAt));
            const FileMovePlan plan = planFor(before);
            ASSERT_TRUE(plan.ok()) << c.what << ": " << plan.reason;
            EXPECT_TRUE(plan.grows()) << c.what;
            EXPECT_EQ(plan.growth(), c.growth) << c.what;
            EXPECT_EQ(plan.newSpan, (FileSpan { 0x11800, kGrown })) << c.what;
            EXPECT_EQ(plan.usedSizeAfter, c.usedAfter) << c.what;
            EXPECT_EQ(plan.padding, 0xFF) << c.what;
            std::vector<FileSpan> fills;
            for (const auto& write : plan.writes) {
                if (write.kind != Kind::Fill)
                    continue;
                fills.push_back(write.span());
                // A fill lies past the old end of the ROM, where there was nothing to remember, so
                // its `before` is empty, unlike that of a write over existing bytes.
                EXPECT_TRUE(write.before.empty()) << c.what;
                EXPECT_TRUE(std::all_of(write.bytes.begin(), write.bytes.end(), [](std::uint8_t b) {
                    return b == 0xFF;
                })) << c.what;
            }
            EXPECT_EQ(fills, c.fills) << c.what;

            const Bytes grown(static_cast<std::size_t>(kGrown), 0x3C);
            const Bytes after = carriedOut(before, plan, grown);
            // Taken from an image with default options, which counts on the allocation table lying
            // at the same offset whatever the signature and used size are.
            const std::int64_t entry = diamond().allocationTable.offset + kMessages * 8;
            // The new span, the fills and the moved signature area need no allowance here: all of
            // them start at or after the old end, where the comparison stops.
            EXPECT_EQ(firstChange(before, after,
                          { { entry, 8 }, { CartridgeHeader::kUsedSizeField, 4 },
                              { CartridgeHeader::kChecksumField, 2 } }),
                std::nullopt)
                << c.what;
            // The header checksum covers the bytes from 0 up to its own field, so it has to be
            // worked out from the new used size and capacity. A plan using the old header's values
            // would fail here.
            EXPECT_EQ(LittleEndian::u16(after.data() + CartridgeHeader::kChecksumField),
                Checksum::crc16(after.data(), CartridgeHeader::kChecksumField))
                << c.what;
            MemoryRomFile file(after);
            EXPECT_TRUE(RomLayout::read(file, plan.sizeAfter).ok()) << c.what;
        }
    }

    TEST(FileMovePlanTest, TheCapacityIsRaisedOnlyWhenTheRomOutgrowsIt)
    {
        // `capacity` is what the header says beforehand. Without a signature area the file's own
        // end decides, which puts the limits exactly where the sizes below place them.
        struct Case {
            const char* what;
            std::int64_t trimmedAt; // 0: padded to 512 KiB
            std::uint8_t capacity;
            std::int64_t newSize;
            std::uint8_t capacityAfter;
        };
        // The file starts at 0x11800, so a size of 0x20000 - 0x11800 ends exactly at 128 KiB and
        // still fits capacity 0, while one byte more needs 1. 0x40000 ends at 0x51800, past 256
        // KiB, and needs 2. In the last case the ROM is already 512 KiB long, but the used end
        // 0x31800 decides, so 0 becomes 1 and not 2.
        const std::vector<Case> cases {
            { "trimmed, still within 128 KiB", 0x11800, 0, 0x20000 - 0x11800, 0 },
            { "trimmed, one byte more", 0x11800, 0, 0x20000 - 0x11800 + 1, 1 },
            { "trimmed, past 256 KiB", 0x11800, 0, 0x40000, 2 },
            { "padded, within the chip", 0, 2, 0x60000, 2 },
            { "padded, the used size past the chip", 0, 0, 0x20000, 1 },
        };
        for (const Case& c : cases) {
            LayoutRomFixture::Options options;
            options.signature = false; // the file alone against the chip
            options.usedSize = 0x11778;
            options.capacity = c.capacity;
            Bytes before = diamond(options).toBytes();
            if (c.trimmedAt != 0)
                before.resize(static_cast<std::size_t>(c.trimmedAt));
            const FileMovePlan plan = planFor(before, kMessages, c.newSize);
            ASSERT_TRUE(plan.ok()) << c.what << ": " << plan.reason;
            EXPECT_EQ(plan.capacityAfter, c.capacityAfter) << c.what;
            const Bytes after
                = carriedOut(before, plan, Bytes(static_cast<std::size_t>(c.newSize)));
            EXPECT_EQ(after[CartridgeHeader::kCapacityField], c.capacityAfter) << c.what;
            EXPECT_EQ(LittleEndian::u16(after.data() + CartridgeHeader::kChecksumField),
                Checksum::crc16(after.data(), CartridgeHeader::kChecksumField))
                << c.what;
            // A capacity that stays as it was must not appear among the writes at all, not even as
            // a write of the same value. The byte is looked for inside every span, so a wider
            // write covering it would count as well.
            const bool capacityWritten
                = std::any_of(plan.writes.begin(), plan.writes.end(), [](const auto& write) {
                      return write.span().contains({ CartridgeHeader::kCapacityField, 1 });
                  });
            EXPECT_EQ(capacityWritten, c.capacity != c.capacityAfter) << c.what;
        }
    }

    TEST(FileMovePlanTest, BytesThatAreNoPaddingWhereTheFileWouldGoAreNeverPlannedOver)
    {
        // `at` is searched for in the refusal's text, so the message has to name the very offset
        // of the offending byte, in upper-case hex.
        struct Case {
            const char* what;
            std::int64_t trimmedAt; // 0: padded
            std::function<void(Bytes&)> change;
            std::string at; // the offset the refusal names; empty: planned
        };
        // Both values are captured by copy, because the returned function is kept in the table and
        // called long after this one has returned.
        auto set = [](std::int64_t at, std::uint8_t value) {
            return [=](Bytes& b) { b[static_cast<std::size_t>(at)] = value; };
        };
        // The range that must be padding runs from the signature area's end at 0x11788 to the
        // aligned end 0x16800, not just over the file's 0x11800 to 0x16621. So 0x11790 and 0x167FF
        // are refused although the file covers neither, and 0x16800, the first byte after, is
        // fine.
        const std::vector<Case> cases {
            { "data in the file's room", 0, set(0x11900, 0x01), "0x11900" },
            { "data before the alignment", 0, set(0x11790, 0x01), "0x11790" },
            { "data in the aligned slack", 0, set(0x167FF, 0x01), "0x167FF" },
            // A tool's zeros up to its alignment, then a user's 0xFF: padding too.
            { "zeros, then 0xFF", 0,
                [](Bytes& b) { std::fill(b.begin() + 0x11788, b.begin() + 0x12000, 0); }, "" },
            { "data right after the room", 0, set(0x16800, 0x01), "" },
            { "a trimmed dump ending in data", 0x11A00, set(0x119FF, 0x01), "0x119FF" },
        };
        for (const Case& c : cases) {
            Bytes bytes = diamond().toBytes();
            c.change(bytes);
            // The cut leaves 0x119FF as the last byte. A trimmed dump is checked as far as it
            // reaches, even though the file would run on past its end.
            if (c.trimmedAt != 0)
                bytes.resize(static_cast<std::size_t>(c.trimmedAt));
            const FileMovePlan plan = planFor(bytes);
            if (c.at.empty()) {
                EXPECT_TRUE(plan.ok()) << c.what << ": " << plan.reason;
                continue;
            }
            EXPECT_EQ(plan.status, FileMovePlan::Status::Refused) << c.what;
            EXPECT_NE(plan.reason.find(c.at), std::string::npos) << c.what << ": " << plan.reason;
            // A refusal leaves no partial plan behind, so a caller that missed the status would
            // still find nothing to carry out.
            EXPECT_TRUE(plan.writes.empty()) << c.what;
        }
    }

    // The entry's end and the used size are u32 fields.
    TEST(FileMovePlanTest, AFileThatTheTablesCannotAddressIsRefused)
    {
        // The first size ends at 4 GiB - 0x200, already aligned, so the ROM ends there too. The
        // second ends one byte later and the ROM rounds up to 4 GiB, which is allowed since the
        // file's end still fits a u32. The third would need an end of 0x100000000, one more than a
        // u32 holds.
        const std::int64_t fourGiB = FileMovePlan::kMaxRomSize;
        const std::int64_t start = 0x11800;
        struct Case {
            std::int64_t newSize;
            std::int64_t sizeAfter; // 0: refused
        };
        for (const Case& c : std::vector<Case> {
                 { fourGiB - start - 0x200, fourGiB - 0x200 },
                 { fourGiB - start - 0x1FF, fourGiB },
                 { fourGiB - start, 0 }, // would end at 4 GiB itself
                 { fourGiB, 0 },
                 { fourGiB * 2, 0 },
             }) {
            LayoutRomFixture::Options bare;
            bare.signature = false; // the file's own end against the tables' reach
            // Only the size is large. The ROM passed in is the 512 KiB fixture, and the plan is
            // not carried out here, which would take the full 4 GiB.
            const FileMovePlan plan = planFor(diamond(bare).toBytes(), kMessages, c.newSize);
            EXPECT_EQ(plan.ok(), c.sizeAfter != 0) << c.newSize << ": " << plan.reason;
            if (plan.ok()) {
                EXPECT_EQ(plan.sizeAfter, c.sizeAfter) << c.newSize;
                // 128 KiB shifted left by 15 is 4 GiB, so both accepted sizes need the same
                // capacity.
                EXPECT_EQ(plan.capacityAfter, 15) << c.newSize;
            } else {
                EXPECT_NE(plan.reason.find("4 GiB"), std::string::npos) << plan.reason;
            }
        }
    }

    TEST(FileMovePlanTest, WhatCannotBePlannedSaysWhy)
    {
        const CartridgeImage image = diamond();
        Bytes lying = image.toBytes();
        // Raises the end of file 2 to 0x90000, past the ROM's 0x80000 bytes. The file being moved
        // is number 7, so the damage is found although its own entry is fine.
        LittleEndian::put32(lying.data() + image.allocationTable.offset + 2 * 8 + 4, 0x90000);
        Bytes noTable = image.toBytes();
        // Clears the header's fields from the name table up to the end of the file table's, so the
        // header no longer points at either table.
        std::fill(noTable.begin() + CartridgeHeader::kNameTableField,
            noTable.begin() + CartridgeHeader::kFileTableEnd, 0);
        struct Case {
            const char* what;
            Bytes bytes;
            std::uint32_t fileId;
            std::int64_t newSize;
            FileMovePlan::Status status;
            const char* said;
        };
        // A table that contradicts the ROM is Damaged, while a request that cannot be met on a
        // readable ROM is Refused. Callers can tell the two apart by status, and the text says
        // which case it was.
        const std::vector<Case> cases {
            { "a lying table", lying, kMessages, kGrown, FileMovePlan::Status::Damaged,
                "past the end" },
            { "no file table", noTable, kMessages, kGrown, FileMovePlan::Status::Refused,
                "no file allocation table" },
            { "no such file", image.toBytes(), 10, kGrown, FileMovePlan::Status::Refused,
                "file 10" },
            { "a file of no bytes", image.toBytes(), kMessages, 0, FileMovePlan::Status::Refused,
                "no bytes" },
        };
        for (const Case& c : cases) {
            const FileMovePlan plan = planFor(c.bytes, c.fileId, c.newSize);
            EXPECT_EQ(plan.status, c.status) << c.what;
            EXPECT_NE(plan.reason.find(c.said), std::string::npos) << c.what << ": " << plan.reason;
            EXPECT_TRUE(plan.writes.empty()) << c.what;
        }

        // The header, the banner's version, the table, then the tail.
        FailingRomFile failing(image.toBytes(), 4);
        // `make` is called directly because planFor would wrap the bytes in a ROM that never
        // fails. The failing read is chosen by its number, so a change to the order or count of
        // reads in `make` moves the failure to another step, and with fewer than four it never
        // happens.
        const FileMovePlan plan = FileMovePlan::make(failing, image.size(), kMessages, kGrown);
        EXPECT_EQ(plan.status, FileMovePlan::Status::ReadFailed);
        // Asserted rather than expected, since the next line dereferences it.
        ASSERT_TRUE(plan.error);
        EXPECT_EQ(plan.error->number, FileError::DeviceIoError);
    }

} // namespace
} // namespace quendle
