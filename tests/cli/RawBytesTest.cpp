// ours
#include "CliTest.h"
#include "RomFixture.h"

namespace quendle {

namespace {

    using Layout = TradeRomLayouts::Layout;

    // Runs the raw `read` and `write` commands on ROM files and checks the exit code, the printed
    // text and the bytes left behind. Reads are judged by the hex on standard output, writes by
    // which spans of the ROM have changed since it was made. The refusals run from a table in
    // which the ROM's path is filled in per test.
    class RawBytesTest : public CliTest { };

    TEST_F(RawBytesTest, ReadPrintsTheBytesInFileOrder)
    {
        const Rom rom = makeRom();
        // Offset 12 in the header is the four-letter game code; 41 44 41 45 is ADAE in ASCII.
        const auto code = run({ "read", rom.path, "12", "4" });
        EXPECT_EQ(code.exitCode, 0) << code.err;
        EXPECT_EQ(code.out, "41444145\n");
        // Trade 1's offered species, 63, little-endian.
        const auto offered = run({ "read", rom.path,
            std::to_string(fieldSpan(rom, 1, RecordField::OfferedSpecies).offset), "0x2" });
        EXPECT_EQ(offered.out, "3F00\n");
    }

    TEST_F(RawBytesTest, WriteChangesExactlyItsBytes)
    {
        const Rom rom = makeRom();
        const FileSpan offered = fieldSpan(rom, 2, RecordField::OfferedSpecies);
        // Hex digits are taken as bytes in file order: 1900 stores 0x19, then 0x00, which the
        // little-endian field reads as 25.
        const auto result = run({ "write", rom.path, std::to_string(offered.offset), "1900" });
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(record(rom, 2).value(RecordField::OfferedSpecies), 25u);
        EXPECT_TRUE(onlyChanged(rom, { offered }));
    }

    TEST_F(RawBytesTest, TheHeaderTakesForce)
    {
        const Rom rom = makeRom();
        // 0x3FFF is the last offset that needs --force; the write to 0x4000 further down goes
        // through without it.
        for (const char* offset : { "0", "0x10", "0x3FFF" }) {
            const auto result = run({ "write", rom.path, offset, "EE" });
            EXPECT_EQ(result.exitCode, 1) << offset;
            EXPECT_NE(result.err.find("--force"), std::string::npos);
        }
        EXPECT_TRUE(unchanged(rom));
        const auto forced = run({ "write", "--force", rom.path, "0x100", "ABCD" });
        ASSERT_EQ(forced.exitCode, 0) << forced.err;
        EXPECT_EQ(
            RomFixture::readBytes(rom.path, 0x100, 2), (std::vector<std::uint8_t> { 0xAB, 0xCD }));
        EXPECT_TRUE(onlyChanged(rom, { { 0x100, 2 } }));
        const auto first = run({ "write", rom.path, "0x4000", "EE" });
        EXPECT_EQ(first.exitCode, 0) << first.err;
        // The comparison is with the ROM as it was made, so the two forced bytes still count as
        // changed.
        EXPECT_TRUE(onlyChanged(rom, { { 0x100, 2 }, { 0x4000, 1 } }));
    }

    struct RawRefusal {
        const char* name;
        std::vector<std::string> args; // after the ROM; "END" is the file's size
        const char* says;
    };

    // Test names in ctest's list, not bytes.
    void PrintTo(const RawRefusal& c, std::ostream* os) { *os << c.name; }

    // Joins the shared fixture to one table row, so that each row runs as a test of its own.
    class RawRefusalTest : public CliTest, public ::testing::WithParamInterface<RawRefusal> { };

    TEST_P(RawRefusalTest, ExitsWithOneAndWritesNothing)
    {
        const RawRefusal& c = GetParam();
        const Rom rom = makeRom();
        // The command comes first and the ROM's path second, so a row must hold at least its
        // command.
        std::vector<std::string> args { c.args[0], rom.path };
        for (std::size_t i = 1; i < c.args.size(); ++i) {
            if (c.args[i].rfind("END", 0) == 0)
                args.push_back(
                    std::to_string(rom.image.size() + std::stoll("0" + c.args[i].substr(3))));
            else
                args.push_back(c.args[i]);
        }
        const auto result = run(args);
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(unchanged(rom));
        // A write at or past the end could lengthen the file, so its size is checked as well as
        // its bytes.
        EXPECT_EQ(RomFixture::fileSize(rom.path), rom.image.size());
    }

    // The BadHex digits are even in number, so it is the G that is refused and not an odd length.
    INSTANTIATE_TEST_SUITE_P(Cases, RawRefusalTest,
        ::testing::Values(RawRefusal { "ReadPastEnd", { "read", "END-2", "4" }, "Error 62" },
            RawRefusal { "WritePastEnd", { "write", "END-1", "ABCD" }, "Error 64" },
            RawRefusal { "WriteAtEnd", { "write", "END", "00" }, "Error 64" },
            RawRefusal { "BadHex", { "write", "0x4000", "12G4" }, "Error 13" }),
        [](const auto& info) { return std::string(info.param.name); });

    TEST_F(RawBytesTest, ARomOfAnotherGameIsNeitherReadNorWritten)
    {
        const Rom rom = makeRom(Layout::Shipped, std::nullopt, "ADAX");
        const auto read = run({ "read", rom.path, "12", "4" });
        EXPECT_EQ(read.exitCode, 1);
        EXPECT_EQ(read.out, "");
        // Even with --force, a write does not get past the check of the game code.
        const auto write = run({ "write", "--force", rom.path, "0x4000", "EE" });
        EXPECT_EQ(write.exitCode, 1);
        EXPECT_NE(write.err.find("\"ADAX\""), std::string::npos) << write.err;
        EXPECT_TRUE(unchanged(rom));
    }

    TEST_F(RawBytesTest, AMissingRomIsAnIoFailure)
    {
        // A file that is not there exits with 3, which a script can tell from the 1 of a refused
        // request.
        EXPECT_EQ(run({ "read", dir_.path("none.nds"), "0", "1" }).exitCode, 3);
        EXPECT_EQ(run({ "write", dir_.path("none.nds"), "0x4000", "00" }).exitCode, 3);
    }

} // namespace

} // namespace quendle
