// ours
#include "CliTest.h"
#include "FaultyFileSystem.h"
#include "Journal.h"
#include "RomFixture.h"
#include "RomHandle.h"

// std
#include <string>

// POSIX
#include <unistd.h>

namespace quendle {
namespace {

    using Bytes = std::vector<std::uint8_t>;

    // The command line's next command after a save was killed halfway: it
    // says what it did with the journal, once, and never undoes another
    // program's write.
    class RecoveryTest : public CliTest {
    protected:
        Bytes whole(const std::string& path)
        {
            return RomFixture::readBytes(
                path, 0, static_cast<std::size_t>(RomFixture::fileSize(path)));
        }
        // A names-and-ID commit killed after its first run reached the ROM.
        void cut(const std::string& path)
        {
            FaultyFileSystem files;
            RomHandle::Opening opening;
            auto handle = RomHandle::open(files, path, RomHandle::Access::ReadWrite, opening);
            ASSERT_TRUE(handle);
            ChangeSet changes;
            changes.setName(0, "Alakazam");
            changes.setField(1, RecordField::Id, 77);
            files.crashBefore(FileOp::Write, 2);
            ASSERT_NE(handle->commit(changes).status, CommitResult::Status::Saved);
            ASSERT_EQ(::access(Journal::pathFor(path).c_str(), F_OK), 0);
        }
    };

    TEST_F(RecoveryTest, TheNextCommandSaysWhetherItRolledBackOrLeftTheRomAlone)
    {
        const Rom rom = makeRom();
        const Bytes before = whole(rom.path);
        cut(rom.path);
        ProgramRun::Result shown = run({ "show", rom.path });
        EXPECT_EQ(shown.exitCode, 0) << shown.err;
        EXPECT_NE(shown.err.find("rolled back"), std::string::npos) << shown.err;
        EXPECT_EQ(whole(rom.path), before);
        shown = run({ "show", rom.path });
        EXPECT_EQ(shown.err.find("rolled back"), std::string::npos) << "said twice";

        // Another program sets trade 1's ID after the kill: it stays.
        cut(rom.path);
        const FileSpan id = fieldSpan(rom, 1, RecordField::Id);
        ASSERT_TRUE(RomFixture::writeBytes(rom.path, id.offset, { 0xAD, 0x0B }));
        const Bytes theirs = whole(rom.path);
        shown = run({ "show", rom.path });
        EXPECT_EQ(shown.exitCode, 0) << shown.err;
        EXPECT_NE(shown.err.find("has been changed since"), std::string::npos) << shown.err;
        EXPECT_NE(shown.err.find("so it was left as it is"), std::string::npos) << shown.err;
        EXPECT_EQ(shown.err.find("rolled back"), std::string::npos) << shown.err;
        EXPECT_EQ(whole(rom.path), theirs);
        EXPECT_EQ(::access(Journal::pathFor(rom.path).c_str(), F_OK), -1);
        shown = run({ "show", rom.path });
        EXPECT_EQ(shown.err.find("changed since"), std::string::npos) << "said twice";
        // And a set goes ahead on their bytes.
        const ProgramRun::Result set = run({ "set", rom.path, "2", "--id", "5" });
        EXPECT_EQ(set.exitCode, 0) << set.err;
        EXPECT_EQ(record(rom, 1).value(RecordField::Id) & 0xFFFF, 0x0BADu);
    }

} // namespace
} // namespace quendle
