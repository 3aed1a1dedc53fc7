// ours
#include "CartridgeHeader.h"
#include "CliTest.h"
#include "LittleEndian.h"
#include "RomFixture.h"
#include "SystemCallTrace.h"

// std
#include <fstream>

namespace quendle {

namespace {

    // What each command asks of the system, counted on the program as built:
    // one open of the ROM, each lock once, one flush of the ROM, and the
    // journal's flushes only when more than one place is written.
    class SystemCallTest : public CliTest {
    protected:
        void SetUp() override
        {
            if (!SystemCallTrace::available())
                GTEST_SKIP() << "strace cannot trace processes here";
        }

        static SystemCallTrace::Result trace(const std::vector<std::string>& args)
        {
            std::vector<std::string> all { QUENDLE_TRADES_PROGRAM };
            all.insert(all.end(), args.begin(), args.end());
            auto result = SystemCallTrace::run(all);
            EXPECT_TRUE(result.traced) << result.error;
            return result;
        }

        static FileSpan nameTable(const Rom& rom)
        {
            const auto field = RomFixture::readBytes(rom.path, CartridgeHeader::kNameTableField, 8);
            return { LittleEndian::u32(field.data()), LittleEndian::u32(field.data() + 4) };
        }

        static int flushesOtherThan(
            const SystemCallTrace::Result& result, const std::vector<std::string>& paths)
        {
            int n = 0;
            for (const auto& [path, calls] : result.files)
                n += calls.flushes;
            for (const std::string& path : paths)
                n -= result.of(path).flushes;
            return n;
        }

        static std::string journal(const Rom& rom) { return rom.path + ".quendle-journal"; }
    };

    TEST_F(SystemCallTest, ShowOpensTheRomOnceAndReadsItsNameTableOnce)
    {
        const Rom rom = makeRom();
        const auto result = trace({ "show", rom.path });
        ASSERT_EQ(result.exitCode, 0);
        const auto& calls = result.of(rom.path);
        EXPECT_EQ(calls.opens, 1);
        const FileSpan fnt = nameTable(rom);
        EXPECT_EQ(calls.readsOf(fnt.offset, fnt.size), 1);
        const FileSpan names = namesSpan(rom);
        EXPECT_GE(calls.readsOf(names.offset, names.size), 1);
        // Only the shared hold of the commit lock while the tables are read.
        EXPECT_EQ(calls.locks.size(), 1u);
        EXPECT_EQ(calls.locksOf(12, 4), 1);
        EXPECT_TRUE(calls.writes.empty());
        EXPECT_EQ(flushesOtherThan(result, {}), 0);
        EXPECT_EQ(result.of(journal(rom)).opens, 0);
    }

    TEST_F(SystemCallTest, SetOfOneFieldLocksOnceAndFlushesTheRomOnceWithoutJournal)
    {
        const Rom rom = makeRom();
        const auto result = trace({ "set", rom.path, "2", "--id", "77" });
        ASSERT_EQ(result.exitCode, 0);
        EXPECT_EQ(record(rom, 2).value(RecordField::Id), 77u);
        const auto& calls = result.of(rom.path);
        EXPECT_EQ(calls.opens, 1);
        // The shared hold while reading, the commit lock on the game code,
        // then the record's.
        EXPECT_EQ(calls.locks.size(), 3u);
        EXPECT_EQ(calls.locksOf(12, 4), 2);
        EXPECT_EQ(calls.locksOf(rom.records[1], TradeRecord::kSize), 1);
        // Once to find what to lock, once more under the locks.
        const FileSpan fnt = nameTable(rom);
        EXPECT_EQ(calls.readsOf(fnt.offset, fnt.size), 2);
        EXPECT_EQ(calls.writes.size(), 1u);
        EXPECT_EQ(calls.flushes, 1);
        EXPECT_EQ(result.of(journal(rom)).creations, 0);
        EXPECT_EQ(flushesOtherThan(result, { rom.path }), 0);
    }

    TEST_F(SystemCallTest, ImportOfFourTradesFlushesTheRomOnceBehindItsJournal)
    {
        const Rom rom = makeRom();
        const std::string document = dir_.path("four.json");
        std::ofstream(document) << R"({"format": 1, "trades": [{"trade": 1, "id": 11},
            {"trade": 2, "id": 22}, {"trade": 3, "id": 33}, {"trade": 4, "id": 44}]})";
        const auto result = trace({ "import", rom.path, document });
        ASSERT_EQ(result.exitCode, 0);
        EXPECT_EQ(record(rom, 4).value(RecordField::Id), 44u);
        const auto& calls = result.of(rom.path);
        EXPECT_EQ(calls.opens, 1);
        EXPECT_EQ(calls.locks.size(), 6u);
        EXPECT_EQ(calls.locksOf(12, 4), 2);
        for (std::int64_t record : rom.records)
            EXPECT_EQ(calls.locksOf(record, TradeRecord::kSize), 1);
        EXPECT_EQ(calls.writes.size(), 4u);
        EXPECT_EQ(calls.flushes, 1);
        // Written whole and flushed under its part name, named, then removed
        // after the ROM's flush; the folder flushed after the naming and
        // after the removal.
        const std::string part = journal(rom) + ".part";
        EXPECT_EQ(result.of(part).creations, 1);
        EXPECT_EQ(result.of(part).flushes, 1);
        EXPECT_EQ(result.of(journal(rom)).removals, 1);
        EXPECT_EQ(result.of(dir_.path()).flushes, 2);
        EXPECT_EQ(flushesOtherThan(result, { rom.path, part, dir_.path() }), 0);
    }

} // namespace

} // namespace quendle
