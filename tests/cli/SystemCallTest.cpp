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
        EXPECT_TRUE(calls.writeLocks.empty());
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
        // The commit lock on the game code, held from before the look-up,
        // then the record's.
        EXPECT_EQ(calls.locks.size(), 2u);
        EXPECT_EQ(calls.locksOf(12, 4), 1);
        EXPECT_EQ(calls.locksOf(rom.records[1], TradeRecord::kSize), 1);
        // The record as read under that lock is the one the commit plans from.
        EXPECT_EQ(calls.readsOf(rom.records[1], TradeRecord::kSize), 1);
        EXPECT_EQ(calls.writes.size(), 1u);
        EXPECT_EQ(calls.flushes, 1);
        EXPECT_EQ(result.of(journal(rom)).creations, 0);
        // Whether a journal lies beside it is asked once, under the lock.
        EXPECT_EQ(result.of(journal(rom)).failedOpens, 1);
        EXPECT_EQ(flushesOtherThan(result, { rom.path }), 0);
    }

    // A command that saves takes the commit lock, exclusive, before it reads
    // a byte of the ROM, and reads the file table once: one pread returns
    // bytes of the file name table, and the commit plans from that look-up.
    // A nickname's message file is read once too.
    struct ReadOnce {
        const char* name;
        std::vector<std::string> args; // after the command and the ROM; "DOC" is the document
        bool readsNames;
    };

    void PrintTo(const ReadOnce& command, std::ostream* out) { *out << command.name; }

    class ReadOnceTest : public SystemCallTest, public ::testing::WithParamInterface<ReadOnce> { };

    TEST_P(ReadOnceTest, LocksBeforeTheLookUpAndReadsTheFileTableOnce)
    {
        const Rom rom = makeRom();
        const std::string document = dir_.path("four.json");
        std::ofstream(document) << R"({"format": 1, "trades": [{"trade": 1, "id": 11},
            {"trade": 2, "id": 22}, {"trade": 3, "id": 33}, {"trade": 4, "id": 44}]})";
        std::vector<std::string> args = GetParam().args;
        args.insert(args.begin() + 1, rom.path);
        for (std::string& arg : args)
            arg = arg == "DOC" ? document : arg;
        const auto result = trace(args);
        ASSERT_EQ(result.exitCode, 0);
        const auto& calls = result.of(rom.path);
        EXPECT_EQ(calls.readsBeforeFirstLock, 0);
        ASSERT_FALSE(calls.writeLocks.empty());
        EXPECT_EQ(calls.writeLocks.front().offset, 12);
        EXPECT_EQ(calls.writeLocks.front().length, 4);
        EXPECT_EQ(calls.locksOf(12, 4), 1);
        EXPECT_EQ(calls.locks.size(), calls.writeLocks.size());
        const FileSpan fnt = nameTable(rom);
        EXPECT_EQ(calls.readsOf(fnt.offset, fnt.size), 1);
        if (GetParam().readsNames) {
            const FileSpan names = namesSpan(rom);
            EXPECT_EQ(calls.readsOf(names.offset, names.size), 1);
        }
        EXPECT_FALSE(calls.writes.empty());
    }

    INSTANTIATE_TEST_SUITE_P(Commands, ReadOnceTest,
        ::testing::Values(ReadOnce { "Set", { "set", "2", "--id", "77" }, false },
            ReadOnce { "Nickname", { "set", "2", "--nickname", "PIP" }, true },
            ReadOnce { "Import", { "import", "DOC" }, false }),
        [](const auto& info) { return std::string(info.param.name); });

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
        EXPECT_EQ(calls.locks.size(), 5u);
        EXPECT_EQ(calls.locksOf(12, 4), 1);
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
