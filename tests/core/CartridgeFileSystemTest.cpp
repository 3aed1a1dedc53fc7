// ours
#include "CartridgeFileSystem.h"
#include "CartridgeBuilder.h"
#include "CartridgeHeader.h"
#include "FailingRomFile.h"
#include "LittleEndian.h"
#include "MemoryRomFile.h"

// std
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quendle {
namespace {

    using Kind = SpanLookup::Kind;
    using Bytes = std::vector<std::uint8_t>;

    // This is both the size the builder is given and the file size handed to the file system, so
    // the two must stay equal. Cases that point past the end are worked out from it as well.
    constexpr std::int64_t kSmallRom = 0x8000;

    // A small tree: files in the root, two levels of directories, and a
    // directory named like a file elsewhere.
    CartridgeBuilder smallTree()
    {
        // The order of the calls mixes the directories on purpose of the tree's shape only: tests
        // take ids and spans from the built image, except top.bin, whose id is expected to be 2.
        CartridgeBuilder rom("ADAE", kSmallRom);
        rom.addFile("top.bin", CartridgeBuilder::pattern(0x30, 10));
        rom.addFile("a/one.bin", CartridgeBuilder::pattern(0x41, 11));
        rom.addFile("a/b/deep.bin", CartridgeBuilder::pattern(0x22, 12), 0x6000);
        rom.addFile("a/two.bin", CartridgeBuilder::pattern(0x13, 13));
        rom.addFile("c/b", CartridgeBuilder::pattern(0x10, 14));
        // A file without content still has a name and an id, so looking it up must give Found with
        // an empty span.
        rom.addFile("a/b/empty.bin", {});
        return rom;
    }

    // Each call makes its own file system, so no table kept from an earlier look-up can hide a
    // change to the bytes.
    SpanLookup find(Bytes bytes, const std::string& path)
    {
        MemoryRomFile file(std::move(bytes));
        // The size is taken from the file because bytes has been moved from by now. It is the real
        // length, so a case that shortens the image is seen as a shorter ROM.
        CartridgeFileSystem files(file, static_cast<std::int64_t>(file.bytes().size()));
        return files.find(path);
    }

    TEST(CartridgeFileSystemTest, FindsEveryFileAtTheSpanItWasLaidAt)
    {
        const CartridgeImage image = smallTree().build();
        MemoryRomFile file(image.toBytes());
        CartridgeFileSystem files(file, kSmallRom);
        ASSERT_EQ(image.files.size(), 6u);
        for (const auto& [path, laid] : image.files) {
            // No file in the tree has the id 0xFFFF, so a find() that forgets to set the id fails
            // the comparison below.
            std::uint32_t id = 0xFFFF;
            const SpanLookup found = files.find(path, id);
            ASSERT_EQ(found.kind, Kind::Found) << path << ": " << found.reason;
            EXPECT_EQ(found.span, laid.span) << path;
            EXPECT_EQ(id, static_cast<std::uint32_t>(laid.id)) << path;
            EXPECT_EQ(image.bytes(found.span.offset, static_cast<std::size_t>(found.span.size)),
                image.bytes(laid.span.offset, static_cast<std::size_t>(laid.span.size)));
        }
        // The overlays come first, so no named file has id 0.
        EXPECT_EQ(image.files.at("top.bin").id, 2);
        // Both table spans must be the ones the builder laid, since the other tests change bytes
        // at offsets taken from the image.
        EXPECT_EQ(files.nameTable(), image.nameTable);
        EXPECT_EQ(files.allocationTable(), image.allocationTable);
    }

    TEST(CartridgeFileSystemTest, PathsThatNameNoFileAreNotFound)
    {
        const Bytes bytes = smallTree().build().toBytes();
        // The tables are good here, so a wrong path must give NotFound and not Damaged. The list
        // has directories asked for as files, files used as directories, real names under the
        // wrong parent, stray slashes and the wrong case. "top.bi" and "top.binx" catch a
        // comparison that stops at the shorter of two names.
        for (const char* path :
            { "missing.bin", "a", "a/b", "c/b/x", "a/deep.bin", "b/deep.bin", "a/b/deep.bin/x", "",
                "/top.bin", "a//one.bin", "a/", "TOP.BIN", "top.bi", "top.binx" }) {
            const SpanLookup found = find(bytes, path);
            EXPECT_EQ(found.kind, Kind::NotFound) << path;
            EXPECT_FALSE(found.reason.empty()) << path;
        }
    }

    // Only a header that names no table at all is a file without one; a table
    // whose numbers can't be true is a damaged ROM, never a reason to write at
    // fixed offsets into whatever lies there.
    TEST(CartridgeFileSystemTest, NoTableAtAllIsNoFileTableAndAnImpossibleOneIsDamaged)
    {
        const Bytes good = smallTree().build().toBytes();
        struct Case {
            const char* what;
            std::function<void(Bytes&)> change;
            Kind kind;
        };
        // Each change works on a copy of a good image, and most touch a single header number, so
        // the other numbers still claim a table.
        const std::vector<Case> cases {
            { "all zero",
                [](Bytes& b) {
                    // All four numbers are cleared together, the offset and size of both tables.
                    // This is what sets the case apart from the ones below that clear a single
                    // number.
                    std::fill(b.begin() + CartridgeHeader::kNameTableField,
                        b.begin() + CartridgeHeader::kFileTableEnd, 0);
                },
                Kind::NoFileTable },
            { "shorter than the header", [](Bytes& b) { b.resize(0x4F); }, Kind::NoFileTable },
            { "empty", [](Bytes& b) { b.clear(); }, Kind::NoFileTable },
            { "FNT offset zero",
                [](Bytes& b) {
                    // The size and the FAT's numbers stay, so the header still names a table, and
                    // a zero offset contradicts it.
                    LittleEndian::put32(b.data() + CartridgeHeader::kNameTableField, 0);
                },
                Kind::Damaged },
            { "FNT size zero",
                [](Bytes& b) {
                    LittleEndian::put32(b.data() + CartridgeHeader::kNameTableSizeField, 0);
                },
                Kind::Damaged },
            { "FAT offset zero",
                [](Bytes& b) {
                    LittleEndian::put32(b.data() + CartridgeHeader::kAllocationTableField, 0);
                },
                Kind::Damaged },
            { "FAT size zero",
                [](Bytes& b) {
                    // An allocation table without entries can't serve a name table that lists
                    // files.
                    LittleEndian::put32(b.data() + CartridgeHeader::kAllocationTableSizeField, 0);
                },
                Kind::Damaged },
            { "FNT past the end",
                [](Bytes& b) {
                    // The table starts at 0x200, so with a size of 0x8000 it would end at 0x8200,
                    // which is 0x200 past the ROM.
                    LittleEndian::put32(b.data() + CartridgeHeader::kNameTableSizeField, kSmallRom);
                },
                Kind::Damaged },
            { "FAT past the end",
                [](Bytes& b) {
                    // The start is still inside the ROM, but only 4 bytes are left and one entry
                    // takes 8. Checking the start alone would let this through.
                    LittleEndian::put32(
                        b.data() + CartridgeHeader::kAllocationTableField, kSmallRom - 4);
                },
                Kind::Damaged },
            { "FNT offset wraps",
                [](Bytes& b) {
                    // Added in 32 bits, the offset and the size wrap round to a small number:
                    // 0xFFFFFFF0 + 0x20 gives 0x10. The end must be worked out in a wider type, or
                    // it seems to lie inside the ROM.
                    LittleEndian::put32(b.data() + CartridgeHeader::kNameTableField, 0xFFFFFFF0);
                },
                Kind::Damaged },
            { "FNT inside the header",
                [](Bytes& b) {
                    LittleEndian::put32(b.data() + CartridgeHeader::kNameTableField, 0x100);
                },
                Kind::Damaged },
            { "FAT over the FNT",
                [](Bytes& b) {
                    // Each table fits the ROM by itself, so only comparing the two spans shows
                    // that they overlap.
                    LittleEndian::put32(b.data() + CartridgeHeader::kAllocationTableField,
                        LittleEndian::u32(b.data() + CartridgeHeader::kNameTableField));
                },
                Kind::Damaged },
            { "FAT of a part entry",
                [](Bytes& b) {
                    // Entries are 8 bytes each, so a size with 3 bytes over is no whole number of
                    // them.
                    LittleEndian::put32(b.data() + CartridgeHeader::kAllocationTableSizeField,
                        LittleEndian::u32(b.data() + CartridgeHeader::kAllocationTableSizeField)
                            + 3);
                },
                Kind::Damaged },
        };
        for (const Case& c : cases) {
            Bytes bytes = good;
            c.change(bytes);
            // The unchanged image holds top.bin, so any other answer comes from the change.
            const SpanLookup found = find(bytes, "top.bin");
            EXPECT_EQ(found.kind, c.kind) << c.what << ": " << found.reason;
            if (c.kind == Kind::Damaged) {
                EXPECT_FALSE(found.reason.empty()) << c.what;
            }
        }
    }

    // Offsets into the small tree's tables, as the builder lays them out:
    // FNT at 0x200, directories root, a, a/b, c; root's sub-table first.
    TEST(CartridgeFileSystemTest, EveryLyingNumberGivesDamaged)
    {
        const CartridgeImage image = smallTree().build();
        const Bytes good = image.toBytes();
        // A directory's entry is 8 bytes: the sub-table's offset in 4, the first file id in 2 and
        // the parent's id in 2. The root has no parent and keeps the number of directories there,
        // which is why the first two cases write at fnt + 6.
        const auto fnt = static_cast<std::size_t>(image.nameTable.offset);
        const auto fat = static_cast<std::size_t>(image.allocationTable.offset);
        // Four directories of 8 bytes each put the root's sub-table at 0x20 in the FNT. The id in
        // the entry for "a" comes after the 8 bytes of "top.bin", a length byte and the letter:
        // 0x200 + 0x20 + 8 + 2 = 0x22A.
        const std::uint32_t rootSub = 4 * 8;
        // Root's sub-table: "top.bin" (1+7), "a" dir (1+1+2), "c" dir (1+1+2), 0.
        const std::size_t aEntryId = fnt + rootSub + 8 + 2;
        struct Case {
            const char* what;
            const char* path;
            std::function<void(Bytes&)> change;
        };
        // Each path is chosen so that its look-up meets the changed number. Directory ids run from
        // 0xF000 for the root to 0xF003 for c, so 0xF004 is the first that doesn't exist and
        // 0x0003 is no directory at all. The changed parent makes "a" claim to lie in c while the
        // root lists it. top.bin has id 2, so its end is at fat + 2 * 8 + 4, where 0x10 is before
        // any file's start and kSmallRom + 1 is one byte too far.
        const std::vector<Case> cases {
            { "directory count zero", "top.bin",
                [&](Bytes& b) { LittleEndian::put16(b.data() + fnt + 6, 0); } },
            { "directory count beyond the table", "top.bin",
                [&](Bytes& b) { LittleEndian::put16(b.data() + fnt + 6, 0x1000); } },
            { "root sub-table outside the FNT", "top.bin",
                [&](Bytes& b) {
                    // An offset equal to the table's size is the first one outside it.
                    LittleEndian::put32(
                        b.data() + fnt, static_cast<std::uint32_t>(image.nameTable.size));
                } },
            { "sub-table without its end", "missing.bin",
                [&](Bytes& b) {
                    // The size now stops just before the zero that ends the root's entries. The
                    // name must be a missing one, because a name that is there would be found
                    // before the end is reached.
                    LittleEndian::put32(
                        b.data() + CartridgeHeader::kNameTableSizeField, rootSub + 8 + 4 + 4);
                } },
            { "name past the FNT's end", "c/b",
                [&](Bytes& b) {
                    // The directory entries stay whole, but the first name is cut after its length
                    // byte and two letters.
                    LittleEndian::put32(
                        b.data() + CartridgeHeader::kNameTableSizeField, rootSub + 3);
                } },
            { "entry names a directory that does not exist", "a/one.bin",
                [&](Bytes& b) { LittleEndian::put16(b.data() + aEntryId, 0xF004); } },
            { "entry names a file id", "a/one.bin",
                [&](Bytes& b) { LittleEndian::put16(b.data() + aEntryId, 0x0003); } },
            { "directory names itself", "a/a/one.bin",
                [&](Bytes& b) { LittleEndian::put16(b.data() + aEntryId, 0xF000); } },
            { "nameless entry", "c/b", [&](Bytes& b) { b[fnt + rootSub] = 0x80; } },
            { "parent that does not hold it", "a/one.bin",
                [&](Bytes& b) { LittleEndian::put16(b.data() + fnt + 8 + 6, 0xF003); } },
            { "file id past the FAT", "c/b",
                [&](Bytes& b) {
                    // Three entries cover the ids 0 to 2. top.bin would still be found, but c/b
                    // has a higher id.
                    LittleEndian::put32(
                        b.data() + CartridgeHeader::kAllocationTableSizeField, 8 * 3);
                } },
            { "file ends before it starts", "top.bin",
                [&](Bytes& b) { LittleEndian::put32(b.data() + fat + 2 * 8 + 4, 0x10); } },
            { "file ends past the ROM", "top.bin",
                [&](Bytes& b) { LittleEndian::put32(b.data() + fat + 2 * 8 + 4, kSmallRom + 1); } },
            { "first file id past every id", "top.bin",
                [&](Bytes& b) { LittleEndian::put16(b.data() + fnt + 4, 0xF000); } },
        };
        for (const Case& c : cases) {
            Bytes bytes = good;
            c.change(bytes);
            const SpanLookup found = find(bytes, c.path);
            EXPECT_EQ(found.kind, Kind::Damaged) << c.what << " gave " << found.reason;
            EXPECT_FALSE(found.reason.empty()) << c.what;
        }
        // The good tables find each of those paths that exist.
        EXPECT_EQ(find(good, "a/one.bin").kind, Kind::Found);
        EXPECT_EQ(find(good, "c/b").kind, Kind::Found);
    }

    TEST(CartridgeFileSystemTest, ANameTableLargerThanAnyRomsIsDamagedUnread)
    {
        CartridgeBuilder builder("ADAE", 3 << 20);
        builder.addFile("top.bin", CartridgeBuilder::pattern(0x30, 1));
        Bytes bytes = builder.build().toBytes();
        // Only the number in the header changes. The table itself stays as it was built.
        LittleEndian::put32(bytes.data() + CartridgeHeader::kNameTableSizeField,
            CartridgeFileSystem::kMaxNameTableSize + 1);
        MemoryRomFile file(bytes);
        CartridgeFileSystem files(file, 3 << 20);
        EXPECT_EQ(files.find("top.bin").kind, Kind::Damaged);
        // The answer alone doesn't show when the size was checked. This limit does: the header's
        // fields fit in 64 bytes, so the table can't have been read first.
        EXPECT_LE(file.bytesRead(), 64u);
    }

    TEST(CartridgeFileSystemTest, ALookUpReadsTheHeaderTheNameTableAndOneEntry)
    {
        const CartridgeImage image = smallTree().build();
        MemoryRomFile file(image.toBytes());
        CartridgeFileSystem files(file, kSmallRom);
        // The file lies two directories down, yet that costs no further reads, because the walk
        // goes through the name table in memory.
        ASSERT_EQ(files.find("a/b/deep.bin").kind, Kind::Found);
        EXPECT_EQ(file.reads(), 3);
        // The 16 bytes are the offset and size of both tables, 4 bytes each, and the 8 are the
        // start and end of one file.
        EXPECT_EQ(file.bytesRead(), 16u + static_cast<std::uint64_t>(image.nameTable.size) + 8u);
        // The name table is kept: the next look-up costs one FAT entry.
        ASSERT_EQ(files.find("a/two.bin").kind, Kind::Found);
        EXPECT_EQ(file.reads(), 4);
    }

    TEST(CartridgeFileSystemTest, AFailedReadIsHandedOn)
    {
        const Bytes bytes = smallTree().build().toBytes();
        // A first look-up makes three reads, for the header, the name table and the FAT entry, and
        // each fails in turn. If a look-up comes to need another read, this bound must grow with
        // it.
        for (int failing = 1; failing <= 3; ++failing) {
            FailingRomFile file(bytes, failing);
            CartridgeFileSystem files(file, kSmallRom);
            const SpanLookup found = files.find("a/b/deep.bin");
            // A failed read says nothing about the ROM's content, so it must not be reported as
            // Damaged. ASSERT is needed because the error is used below.
            ASSERT_EQ(found.kind, Kind::ReadFailed) << "read " << failing;
            ASSERT_TRUE(found.error.has_value());
            EXPECT_EQ(found.error->number, FileError::DeviceIoError);
        }
    }

} // namespace
} // namespace quendle
