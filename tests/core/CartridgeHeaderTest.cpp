// ours
#include "CartridgeHeader.h"
#include "Checksum.h"
#include "LittleEndian.h"
#include "MemoryRomFile.h"

// std
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace quendle {
namespace {

    using Bytes = std::vector<std::uint8_t>;
    using H = CartridgeHeader;

    Bytes sampleHeader()
    {
        // Every byte not set below is 0x5A, so a field taken from the wrong place gives a value
        // that stands out, which zeros might not.
        Bytes bytes(static_cast<std::size_t>(H::kSize), 0x5A);
        // Exactly four characters are copied, as the code is stored without a terminator.
        std::copy_n("ADAE", 4, bytes.begin() + H::kGameCodeOffset);
        bytes[H::kVersionOffset] = 5;
        LittleEndian::put32(bytes.data() + H::kNameTableField, 0x200);
        LittleEndian::put32(bytes.data() + H::kNameTableSizeField, 0x30);
        return bytes;
    }

    // A field the read did not cover, because it was not asked for or the
    // file ends first, gives nothing rather than whatever lay in a buffer.
    TEST(CartridgeHeaderTest, AFieldTheReadDidNotCoverGivesNothing)
    {
        struct Case {
            const char* what;
            std::int64_t fileSize;
            std::int64_t from;
            std::int64_t to;
            bool code;
            bool version;
            bool nameTable;
        };
        // Each case asks for the bytes from "from" up to but not including "to", cut off at
        // fileSize. A field counts only if all of it was read: with the file ending 2 bytes into
        // the table's size, the offset is there in full, but nameTable() must still give nothing.
        const Case cases[] = {
            { "the whole header", H::kSize, 0, H::kSize, true, true, true },
            { "the code and the version", H::kSize, H::kGameCodeOffset, H::kVersionOffset + 1, true,
                true, false },
            { "a file that ends inside the code", H::kMinimumRomSize - 1, 0, H::kSize, false, false,
                false },
            { "a file that ends before the version", H::kVersionOffset, 0, H::kSize, true, false,
                false },
            { "the table fields", H::kSize, H::kNameTableField, H::kFileTableEnd, false, false,
                true },
            { "a file that ends inside the table fields", H::kNameTableSizeField + 2,
                H::kNameTableField, H::kFileTableEnd, false, false, false },
            { "a read that starts past the file's end", 0x30, H::kNameTableField, H::kFileTableEnd,
                false, false, false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // The file always holds the whole header, and only the size passed to read() is short.
            // The limit must therefore come from that argument, since the file itself would hand
            // over more.
            MemoryRomFile file(sampleHeader());
            CartridgeHeader header;
            // A file that ends early is no read error. It shows only in the fields that are
            // missing.
            ASSERT_FALSE(CartridgeHeader::read(file, c.fileSize, c.from, c.to, header));
            // In the last case the file ends before the read starts and the difference is
            // negative. The max turns it into 0, where the cast alone would make it a huge number.
            EXPECT_EQ(file.bytesRead(),
                static_cast<std::uint64_t>(
                    std::max<std::int64_t>(0, std::min(c.to, c.fileSize) - c.from)));
            EXPECT_EQ(header.gameCode().has_value(), c.code);
            if (c.code) {
                EXPECT_EQ(*header.gameCode(), "ADAE");
            }
            EXPECT_EQ(header.version().has_value(), c.version);
            if (c.version) {
                EXPECT_EQ(*header.version(), 5);
            }
            // ASSERT stops the test before an empty value is dereferenced below.
            ASSERT_EQ(header.nameTable().has_value(), c.nameTable);
            if (c.nameTable) {
                EXPECT_EQ(header.nameTable()->offset, 0x200u);
                EXPECT_EQ(header.nameTable()->size, 0x30u);
            }
        }
    }

    TEST(CartridgeHeaderTest, ANewUsedSizeComesWithTheChecksumThatCoversIt)
    {
        const CartridgeHeader before(sampleHeader());
        // The result is a new header and before stays as it was, so the two can be compared byte
        // by byte.
        const auto after = before.withUsedSize(7, 0x123456);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->capacityCode(), 7);
        EXPECT_EQ(after->usedRomSize(), 0x123456u);
        // The checksum covers the bytes in front of its own field, the new capacity and used size
        // among them, so it has to be computed after they are written.
        EXPECT_EQ(after->checksum(),
            Checksum::crc16(after->bytes().data(), static_cast<std::size_t>(H::kChecksumField)));
        // Every other byte as it was.
        for (std::size_t at = 0; at < before.bytes().size(); ++at) {
            const auto offset = static_cast<std::int64_t>(at);
            // Seven bytes may differ: one for the capacity, four for the used size and two for the
            // checksum.
            const bool field = offset == H::kCapacityField
                || (offset >= H::kUsedSizeField && offset < H::kUsedSizeField + 4)
                || (offset >= H::kChecksumField && offset < H::kChecksumField + 2);
            if (!field) {
                EXPECT_EQ(after->bytes()[at], before.bytes()[at]) << at;
            }
        }
        // Only a header held whole from its start can be remade.
        EXPECT_FALSE(CartridgeHeader(sampleHeader(), 4).withUsedSize(7, 0x123456));
        // This one starts at the right place but is too short, while the one above has its length
        // but starts at offset 4.
        EXPECT_FALSE(CartridgeHeader(Bytes(0x100, 0)).withUsedSize(7, 0x123456));
    }

} // namespace
} // namespace quendle
