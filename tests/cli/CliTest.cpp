// ours
#include "CliTest.h"

// std
#include "PosixFileSystem.h"
#include "RomFixture.h"
#include "RomProbe.h"
#include <algorithm>

// std
#include <fstream>
#include <memory>

// POSIX
#include <sys/stat.h>

namespace quendle {

// Generates ROMs in the scratch folder, runs the program on them and compares what is then on disk
// with what was generated. A Rom keeps its path, the image as written and the file offsets of its
// four trade records, and the other helpers work from these. The image is the expected state, so a
// test that edits it must write it to the path again before it runs the program. Trades are
// counted from 1, as on the command line, and the record array from 0.
CliTest::Rom CliTest::makeRom(TradeRomLayouts::Layout layout,
    std::optional<MessageArchiveFixture::Names> names, std::string_view gameCode,
    const std::array<TradeValues, 4>& trades)
{
    auto builder = TradeRomLayouts::builder(layout, gameCode, trades);
    if (names)
        MessageArchiveFixture::addTo(builder, *names);
    Rom rom;
    rom.path = dir_.path("rom" + std::to_string(++count_) + ".nds");
    rom.image = builder.build();
    rom.records = TradeRomLayouts::make(layout, gameCode, trades).records;
    EXPECT_TRUE(rom.image.write(rom.path));
    return rom;
}

ProgramRun::Result CliTest::run(const std::vector<std::string>& args, const std::string& input)
{
    return ProgramRun::run(args, input);
}

// The trade must be 1 to 4, since the index into the records is not checked. Trade 3 uses
// records[2], and the field's offset within the record is added to that.
FileSpan CliTest::fieldSpan(const Rom& rom, int trade, RecordField field)
{
    const auto& info = TradeRecord::info(field);
    return { rom.records[static_cast<std::size_t>(trade - 1)]
            + static_cast<std::int64_t>(info.offset),
        static_cast<std::int64_t>(info.width) };
}

FileSpan CliTest::namesSpan(const Rom& rom)
{
    // A negative offset means the file was not found. The expectation records the failure but does
    // not stop the test, so the span is still returned.
    const FileSpan span = RomProbe::namesSpan(rom.path);
    EXPECT_GE(span.offset, 0);
    return span;
}

std::int64_t CliTest::lastUsedEnd(const Rom& rom)
{
    // Starts from whichever table ends later, so a table lying behind every file still counts. It
    // measures the generated image, not the file on disk.
    std::int64_t end = std::max(rom.image.nameTable.end(), rom.image.allocationTable.end());
    for (const auto& [path, file] : rom.image.files)
        end = std::max(end, file.span.end());
    return end;
}

TradeRecord CliTest::record(const Rom& rom, int trade)
{
    // Read from the file, not from the image, so it shows what the program wrote.
    const auto bytes = RomFixture::readBytes(
        rom.path, rom.records[static_cast<std::size_t>(trade - 1)], TradeRecord::kSize);
    return TradeRecord::parse(bytes.data(), bytes.size()).value_or(TradeRecord());
}

TradeNames::Names CliTest::names(const Rom& rom)
{
    const auto reading = RomProbe::names(rom.path);
    EXPECT_TRUE(reading.names) << reading.problem;
    return reading.names.value_or(TradeNames::Names {});
}

::testing::AssertionResult CliTest::onlyChanged(
    const Rom& rom, const std::vector<FileSpan>& allowed)
{
    // The offset is printed in hex, to match the offsets given to the program.
    if (const auto at = rom.image.firstDifference(rom.path, allowed))
        return ::testing::AssertionFailure()
            << rom.path << " differs at offset 0x" << std::hex << *at;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult CliTest::sameBytes(const std::string& a, const std::string& b)
{
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    if (!first || !second)
        return ::testing::AssertionFailure() << "cannot read " << (first ? b : a);
    std::vector<char> one(1 << 20);
    std::vector<char> two(1 << 20);
    for (std::int64_t at = 0;; at += static_cast<std::int64_t>(one.size())) {
        first.read(one.data(), static_cast<std::streamsize>(one.size()));
        second.read(two.data(), static_cast<std::streamsize>(two.size()));
        // A shorter file shows up as a shorter read, so this also keeps the comparison below
        // within bytes that both reads filled.
        if (first.gcount() != second.gcount())
            return ::testing::AssertionFailure() << a << " and " << b << " differ in size";
        const auto count = static_cast<std::size_t>(first.gcount());
        const auto [here, there] = std::mismatch(one.begin(), one.begin() + count, two.begin());
        if (here != one.begin() + count)
            return ::testing::AssertionFailure() << a << " and " << b << " differ at offset 0x"
                                                 << std::hex << at + (here - one.begin());
        // Only a short read ends the loop. Files of exactly 2 MiB take a third pass that reads 0
        // bytes from both and succeeds here.
        if (count < one.size())
            return ::testing::AssertionSuccess();
    }
}

::testing::AssertionResult CliTest::sparse(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return ::testing::AssertionFailure() << "no " << path;
    // st_blocks counts units of 512 bytes whatever the file system's block size. A 64 MiB file
    // passes with up to 16 MiB allocated.
    const std::int64_t used = static_cast<std::int64_t>(st.st_blocks) * 512;
    if (used > st.st_size / 4)
        return ::testing::AssertionFailure()
            << path << " takes " << used << " bytes of disk for its " << st.st_size;
    return ::testing::AssertionSuccess();
}

} // namespace quendle
