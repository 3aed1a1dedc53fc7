// ours
#include "HexFunctions.h"
#include "FakeView.h"
#include "FaultyFileSystem.h"
#include "RomFixture.h"
#include "ScratchDir.h"

// std
#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quendle {
namespace {

    using Bytes = std::vector<std::uint8_t>;

    // Runs HexFunctions against a real 16-byte file, every byte 0x11, that SetUp makes anew for
    // each test. FakeView collects the messages and FaultyFileSystem can be armed to fail a file
    // operation. The tests compare what a call returns, the bytes then on disk, and the messages
    // shown. Those bytes are read back through RomFixture, so a fault in HexFunctions cannot hide
    // itself. A failed read gives an empty string and a failed write gives false.
    class HexFunctionsTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            file = dir.path("small.bin");
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before a test opens the file.
            std::ofstream(file, std::ios::binary) << std::string(16, '\x11');
        }

        // Asks for 64 bytes of a 16-byte file, so a write that made the file grow shows up as a
        // longer vector.
        Bytes bytes() const { return RomFixture::readBytes(file, 0, 64); }

        ScratchDir dir;
        std::string file;
        FakeView sink;
        FaultyFileSystem files;
        // Must stay below sink and files: members are built in declaration order, and this one is
        // built from both.
        HexFunctions hex { sink, files };
    };

    TEST(SwapEndianTest, ReversesTwoDigitGroups)
    {
        // An odd count of digits is padded with a leading zero first: "ABC" counts as 0A BC and
        // comes back as "BC0A". The case of the letters is kept.
        const std::pair<const char*, const char*> cases[] = { { "8A01", "018A" }, { "ABC", "BC0A" },
            { "", "" }, { "1", "01" }, { "0123", "2301" }, { "a1b2c3", "c3b2a1" } };
        for (const auto& [in, out] : cases)
            EXPECT_EQ(HexFunctions::SwapEndian(in), out) << in;
    }

    TEST_F(HexFunctionsTest, ReadGivesTwoUppercaseDigitsPerByteInFileOrder)
    {
        ASSERT_TRUE(RomFixture::writeBytes(file, 4, { 0x8A, 0x01, 0x05, 0xFF }));
        EXPECT_EQ(hex.ReadHex(file, 4, 2), "8A01");
        EXPECT_EQ(hex.ReadHex(file, 6, 2), "05FF");
        // The file holds the low byte first, so 8A 01 turned round reads as the number 0x018A.
        EXPECT_EQ(HexFunctions::SwapEndian(hex.ReadHex(file, 4, 2)), "018A");
        EXPECT_TRUE(sink.messages.empty());
    }

    TEST_F(HexFunctionsTest, WritePutsTheFirstGroupLowest)
    {
        // The text goes out in its own order with no swap: 01 to offset 2, 8A to offset 3.
        EXPECT_TRUE(hex.WriteHex(file, 2, "018A"));
        EXPECT_TRUE(hex.WriteHex(file, 8, "1"));
        EXPECT_TRUE(hex.WriteHex(file, 10, "beef"));
        // Starting from the full old content also proves that the bytes between the three writes
        // were left alone.
        Bytes expected(16, 0x11);
        expected[2] = 0x01;
        expected[3] = 0x8A;
        expected[8] = 0x01;
        expected[10] = 0xBE;
        expected[11] = 0xEF;
        EXPECT_EQ(bytes(), expected);
        EXPECT_TRUE(sink.messages.empty());
    }

    TEST_F(HexFunctionsTest, BadHexGroupWritesNothingAtAll)
    {
        // "120G" and "12345G" begin with good groups, so converting and writing group by group
        // would leave 0x12 at offset 0. "12 4" and "-1" hold a blank and a sign, which the strtol
        // family would accept.
        for (const char* text : { "0G12", "120G", "12 4", "-1", "12345G" }) {
            sink.messages.clear();
            EXPECT_FALSE(hex.WriteHex(file, 0, text)) << text;
            EXPECT_EQ(bytes(), Bytes(16, 0x11)) << text;
            ASSERT_EQ(sink.messages.size(), 1u) << text;
            EXPECT_EQ(sink.messages[0].title, "Error: 13");
            EXPECT_EQ(sink.messages[0].icon, MessageIcon::None);
        }
    }

    TEST_F(HexFunctionsTest, MissingFileIsReportedAndNeverCreated)
    {
        const std::string missing = dir.path("missing.nds");
        EXPECT_EQ(hex.ReadHex(missing, 0, 2), "");
        EXPECT_FALSE(hex.WriteHex(missing, 0, "0102"));
        // A size of -1 means there is no such file, so the refused write did not create it.
        EXPECT_EQ(RomFixture::fileSize(missing), -1);
        ASSERT_EQ(sink.messages.size(), 2u);
        EXPECT_EQ(sink.messages[0].title, "Error: 53");
        EXPECT_NE(sink.messages[0].text.find("File not found"), std::string::npos);
    }

    TEST_F(HexFunctionsTest, EmptyPathIsABadFileName)
    {
        EXPECT_EQ(hex.ReadHex("", 0, 2), "");
        EXPECT_EQ(sink.messages.at(0).title, "Error: 52");
    }

    TEST_F(HexFunctionsTest, FieldPastTheEndIsAFailureAndTheFileKeepsItsSize)
    {
        // The last byte exists, the one after it does not.
        EXPECT_EQ(hex.ReadHex(file, 15, 2), "");
        EXPECT_EQ(hex.ReadHex(file, 100, 2), "");
        // A huge count is refused against the file's length, not allocated.
        EXPECT_EQ(hex.ReadHex(file, 0, 0x7FFFFFF0), "");
        // Byte 15 would fit and byte 16 would not; the write is refused whole, with no part of it
        // stored.
        EXPECT_FALSE(hex.WriteHex(file, 15, "0102"));
        EXPECT_FALSE(hex.WriteHex(file, 100, "0102"));
        EXPECT_EQ(RomFixture::fileSize(file), 16);
        EXPECT_EQ(bytes(), Bytes(16, 0x11));
        // Three reads and two writes, one message each: indexes 0 to 2 come from the reads, 3 and
        // 4 from the writes.
        ASSERT_EQ(sink.messages.size(), 5u);
        EXPECT_EQ(sink.messages[0].title, "Error: 62");
        EXPECT_EQ(sink.messages[2].title, "Error: 62");
        EXPECT_EQ(sink.messages[3].title, "Error: 64");
    }

    TEST_F(HexFunctionsTest, FileLayerFailuresShowTheirNumber)
    {
        struct Case {
            FileOp op;
            int error;
            const char* title;
        };
        const Case cases[] = { { FileOp::Open, EACCES, "Error: 70" },
            { FileOp::Read, EIO, "Error: 57" }, { FileOp::Write, ENOSPC, "Error: 61" },
            { FileOp::Flush, EIO, "Error: 57" }, { FileOp::Close, EIO, "Error: 57" } };
        for (const Case& c : cases) {
            sink.messages.clear();
            files.arm(c.op, 1, c.error);
            // Only the Read case goes through ReadHex; the other four operations are reached
            // through WriteHex.
            const bool reading = c.op == FileOp::Read;
            const bool ok
                = reading ? !hex.ReadHex(file, 0, 2).empty() : hex.WriteHex(file, 0, "ABCD");
            EXPECT_FALSE(ok) << c.title;
            // Proves that the call reached the armed operation, so the failure is not from some
            // other cause.
            EXPECT_TRUE(files.fired());
            ASSERT_EQ(sink.messages.size(), 1u) << c.title;
            EXPECT_EQ(sink.messages[0].title, c.title);
        }
        // A failed write leaves the bytes as they were; only a failed flush
        // after the write can have moved them.
        EXPECT_EQ(RomFixture::fileSize(file), 16);
    }

} // namespace
} // namespace quendle
