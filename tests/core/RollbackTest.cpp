// ours
#include "CartridgeImage.h"
#include "FakeView.h"
#include "FaultyFileSystem.h"
#include "Journal.h"
#include "MessageArchiveFixture.h"
#include "PosixFileSystem.h"
#include "RomFixture.h"
#include "RomHandle.h"
#include "ScratchDir.h"
#include "TradeEditor.h"
#include "TradeRomLayouts.h"
#include "TradeTable.h"

// std
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>

// POSIX
#include <sys/stat.h>
#include <unistd.h>

namespace quendle {
namespace {

    using Bytes = std::vector<std::uint8_t>;
    using Status = CommitResult::Status;

    // A commit cut short by a kill, and what the next open does with the
    // journal it left: puts back only the commit's own bytes, never another
    // program's, and never applies a journal that is not this save's.
    class RollbackTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            CartridgeBuilder builder = TradeRomLayouts::builder(TradeRomLayouts::Layout::Shipped);
            MessageArchiveFixture::addTo(builder, MessageArchiveFixture::Names::WithSpareRoom);
            ASSERT_TRUE(builder.build().write(rom));
            before = whole(rom);
            {
                auto handle = open(PosixFileSystem::instance(), rom);
                names = handle->namesPlace().span;
                ASSERT_EQ(handle->commit(threeRuns()).status, Status::Saved);
            }
            after = whole(rom);
            ASSERT_TRUE(RomFixture::writeBytes(rom, 0, before));
        }

        static Bytes whole(const std::string& path)
        {
            return RomFixture::readBytes(
                path, 0, static_cast<std::size_t>(RomFixture::fileSize(path)));
        }
        static bool exists(const std::string& path)
        {
            struct stat st;
            return ::lstat(path.c_str(), &st) == 0;
        }
        static void writeFile(const std::string& path, const Bytes& bytes)
        {
            std::ofstream(path, std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<std::streamsize>(bytes.size()));
        }
        static Bytes readFile(const std::string& path)
        {
            std::ifstream in(path, std::ios::binary);
            return Bytes(std::istreambuf_iterator<char>(in), {});
        }

        std::unique_ptr<RomHandle> open(FileSystem& files, const std::string& path,
            RomHandle::Access access = RomHandle::Access::ReadWrite)
        {
            opening = {};
            auto handle = RomHandle::open(files, path, access, opening);
            EXPECT_TRUE(handle) << opening.message;
            return handle;
        }

        // Names and two trades: three runs, so a journal.
        static ChangeSet threeRuns()
        {
            ChangeSet changes;
            changes.setName(0, "Alakazam");
            changes.setField(1, RecordField::Id, 77);
            changes.setField(3, RecordField::HeldItem, 1);
            return changes;
        }

        // A commit through `path` killed after its first run reached the ROM.
        void cut(const std::string& path)
        {
            const Bytes was = whole(path);
            FaultyFileSystem files;
            auto handle = open(files, path);
            files.crashBefore(FileOp::Write, 2);
            EXPECT_NE(handle->commit(threeRuns()).status, Status::Saved);
            handle.reset();
            char* real = ::realpath(path.c_str(), nullptr);
            ASSERT_TRUE(real);
            const std::string left = Journal::pathFor(real);
            std::free(real);
            ASSERT_TRUE(exists(left)) << "the kill left no journal";
            ASSERT_NE(whole(path), was) << "the kill landed before the first write";
            ASSERT_NE(whole(path), after);
        }

        ScratchDir dir;
        const std::string rom = dir.path("diamond.nds");
        const std::string journal = Journal::pathFor(rom);
        const std::string aside = journal + Journal::kSetAsideSuffix;
        Bytes before;
        Bytes after;
        FileSpan names;
        RomHandle::Opening opening;
    };

    // What another program writes after the kill: where it lands decides
    // whether the journal may still be applied.
    TEST_F(RollbackTest, AnotherProgramsWriteAfterACutSurvivesTheNextOpen)
    {
        const std::int64_t id1 = TradeTable::fieldOffset(1, TradeField::IdNo);
        const std::int64_t id2 = TradeTable::fieldOffset(2, TradeField::IdNo);
        const struct {
            const char* what;
            std::function<void(const std::string&)> write;
            bool rolledBack; // the other write lies outside the commit's runs
        } cases[] = {
            { "nothing", [](const std::string&) {}, true },
            { "an ID the commit wrote, set to a third value",
                [&](const std::string& path) {
                    RomFixture::writeBytes(path, id1, { 0xAD, 0x0B });
                },
                false },
            { "1 MiB appended",
                [](const std::string& path) {
                    std::ofstream(path, std::ios::binary | std::ios::app)
                        .write(std::string(1 << 20, 'x').data(), 1 << 20);
                },
                false },
            { "the names, partly",
                [&](const std::string& path) {
                    // A byte of the names that the commit changes, set to a third value.
                    auto at = names.offset;
                    while (before[at] == after[at])
                        ++at;
                    const auto third = static_cast<std::uint8_t>(
                        before[at] + 1 == after[at] ? before[at] + 2 : before[at] + 1);
                    RomFixture::writeBytes(path, at, { third });
                },
                false },
            { "an ID the commit did not touch",
                [&](const std::string& path) {
                    RomFixture::writeBytes(path, id2, { 0x34, 0x12 });
                },
                true },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            ASSERT_TRUE(RomFixture::writeBytes(rom, 0, before));
            ::truncate(rom.c_str(), static_cast<off_t>(before.size()));
            ::unlink(aside.c_str());
            cut(rom);
            Bytes expected;
            {
                Bytes baseline = c.rolledBack ? before : Bytes();
                c.write(rom);
                expected = whole(rom);
                if (c.rolledBack) {
                    // The commit's runs go back; the other program's bytes stay.
                    const Bytes cutState = expected;
                    expected = baseline;
                    for (std::size_t i = 0; i < expected.size(); ++i) {
                        if (cutState[i] != before[i] && cutState[i] != after[i])
                            expected[i] = cutState[i];
                    }
                }
            }
            open(PosixFileSystem::instance(), rom, RomHandle::Access::Read);
            EXPECT_EQ(whole(rom), expected);
            ASSERT_EQ(opening.notices.size() + opening.warnings.size(), 1u);
            const std::string& notice
                = c.rolledBack ? opening.notices.at(0) : opening.warnings.at(0);
            if (c.rolledBack) {
                EXPECT_NE(notice.find("rolled back"), std::string::npos) << notice;
                EXPECT_FALSE(exists(aside));
            } else {
                EXPECT_NE(notice.find("has been changed since"), std::string::npos) << notice;
                EXPECT_NE(notice.find("left as it is"), std::string::npos) << notice;
                EXPECT_NE(notice.find(aside), std::string::npos) << notice;
                EXPECT_TRUE(exists(aside));
            }
            EXPECT_FALSE(exists(journal));
            // Said once: the next open finds nothing to say.
            open(PosixFileSystem::instance(), rom, RomHandle::Access::Read);
            EXPECT_TRUE(opening.notices.empty() && opening.warnings.empty());
            EXPECT_EQ(whole(rom), expected);
        }
    }

    // Journals that are not this save's: none is ever applied, each is
    // said once and set aside, and the ROM can be saved again at once.
    TEST_F(RollbackTest, AJournalThatIsNotThisRomsIsNeverApplied)
    {
        // A real journal of this ROM, and one of another ROM, to forge from.
        cut(rom);
        const Bytes own = readFile(journal);
        ::unlink(journal.c_str());
        const std::string other = dir.path("other.nds");
        {
            const Bytes cutState = whole(rom);
            writeFile(other, before);
            cut(other);
            ASSERT_TRUE(RomFixture::writeBytes(rom, 0, cutState));
        }
        const Bytes otherJournal = readFile(Journal::pathFor(other));
        std::string problem;
        Journal forged = *Journal::decode(own, problem);
        forged.runs.clear();
        forged.sizeBefore = 4096; // "the ROM was 4 KiB before this save"
        Journal older = *Journal::decode(own, problem);

        const struct {
            const char* what;
            std::function<void()> make;
        } cases[] = {
            { "its checksum fails",
                [&] {
                    Bytes bad = own;
                    bad.back() ^= 1;
                    writeFile(journal, bad);
                } },
            { "a symlink to this ROM's own journal",
                [&] {
                    writeFile(dir.path("elsewhere"), own);
                    ASSERT_EQ(::symlink(dir.path("elsewhere").c_str(), journal.c_str()), 0);
                } },
            { "another ROM's journal copied beside it", [&] { writeFile(journal, otherJournal); } },
            { "a forged size of 4 KiB", [&] { writeFile(journal, forged.encode()); } },
            { "an older build's form",
                [&] {
                    Bytes bytes = older.encode();
                    bytes[7] = '2';
                    writeFile(journal, bytes);
                } },
            { "a folder", [&] { ASSERT_EQ(::mkdir(journal.c_str(), 0755), 0); } },
        };
        int n = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const Bytes now = whole(rom);
            c.make();
            open(PosixFileSystem::instance(), rom, RomHandle::Access::Read);
            EXPECT_EQ(whole(rom), now) << "a byte of the ROM was changed";
            EXPECT_TRUE(opening.notices.empty());
            ASSERT_EQ(opening.warnings.size(), 1u);
            EXPECT_TRUE(opening.warnings[0].find("not applied") != std::string::npos
                || opening.warnings[0].find("left as it is") != std::string::npos)
                << opening.warnings[0];
            EXPECT_FALSE(exists(journal));
            ++n;
            const std::string setAside = aside + (n > 1 ? "-" + std::to_string(n) : "");
            EXPECT_TRUE(exists(setAside)) << setAside;
            EXPECT_NE(opening.warnings[0].find(setAside), std::string::npos);
            open(PosixFileSystem::instance(), rom, RomHandle::Access::Read);
            EXPECT_TRUE(opening.warnings.empty());
        }
        // Nothing stands in the way of the next save.
        auto handle = open(PosixFileSystem::instance(), rom);
        EXPECT_EQ(handle->commit(threeRuns()).status, Status::Saved);
    }

    // The journal lies beside the file itself: a cut through a symlink is
    // found, and rolled back, through the real name and through the link.
    TEST_F(RollbackTest, ACutThroughASymlinkIsRolledBackThroughEitherName)
    {
        const std::string link = dir.path("link.nds");
        ASSERT_EQ(::symlink(rom.c_str(), link.c_str()), 0);
        for (const std::string& reopen : { rom, link }) {
            SCOPED_TRACE(reopen);
            ASSERT_TRUE(RomFixture::writeBytes(rom, 0, before));
            cut(link);
            EXPECT_FALSE(exists(Journal::pathFor(link)));
            open(PosixFileSystem::instance(), reopen, RomHandle::Access::Read);
            ASSERT_EQ(opening.notices.size(), 1u);
            EXPECT_NE(opening.notices[0].find("rolled back"), std::string::npos);
            EXPECT_EQ(whole(rom), before);
            EXPECT_FALSE(exists(journal));
        }
        // A save through the link keeps its journal beside the real file too.
        FaultyFileSystem files;
        bool besideTheFile = false;
        files.hookBefore(FileOp::Write, 2, [&] { besideTheFile = exists(journal); });
        auto handle = open(files, link);
        EXPECT_EQ(handle->commit(threeRuns()).status, Status::Saved);
        EXPECT_TRUE(besideTheFile);
        EXPECT_EQ(whole(rom), after);
    }

    // A journal still being written when its writer was killed is nobody's:
    // the next command of any kind removes it.
    TEST_F(RollbackTest, APartJournalIsRemovedByTheNextCommand)
    {
        const std::string part = journal + Journal::kPartSuffix;
        for (auto access : { RomHandle::Access::Read, RomHandle::Access::ReadWrite }) {
            writeFile(part, { 'Q', 'N', 'D', 'L' });
            auto handle = open(PosixFileSystem::instance(), rom, access);
            EXPECT_FALSE(exists(part));
            EXPECT_TRUE(opening.notices.empty() && opening.warnings.empty());
            if (access == RomHandle::Access::ReadWrite) {
                ChangeSet one;
                one.setField(4, RecordField::Id, 1);
                EXPECT_EQ(handle->commit(one).status, Status::Saved);
            }
        }
        EXPECT_EQ(whole(rom).size(), before.size());
    }

    // A journal beside one name would not be found through another: a
    // save that needs one is refused on a ROM with two names.
    TEST_F(RollbackTest, ARomWithTwoNamesTakesNoSaveThatNeedsAJournal)
    {
        const std::string second = dir.path("second.nds");
        ASSERT_EQ(::link(rom.c_str(), second.c_str()), 0);
        auto handle = open(PosixFileSystem::instance(), second);
        const CommitResult result = handle->commit(threeRuns());
        EXPECT_EQ(result.status, Status::Refused);
        EXPECT_EQ(result.reason, CommitResult::Reason::NoJournal);
        EXPECT_NE(result.message.find("hard links"), std::string::npos) << result.message;
        // The programs say that nothing was written; the detail does not.
        EXPECT_EQ(result.message.find("Nothing was"), std::string::npos) << result.message;
        EXPECT_EQ(whole(rom), before);
        EXPECT_FALSE(exists(journal));
        EXPECT_FALSE(exists(Journal::pathFor(second)));
        // One run inside one sector needs none.
        ChangeSet one;
        one.setField(4, RecordField::Id, 1);
        EXPECT_EQ(handle->commit(one).status, Status::Saved);
    }

    // A single run that crosses a sector boundary could land in part after
    // a power cut, so it is journalled; one inside a sector is not.
    TEST_F(RollbackTest, OneRunAcrossASectorBoundaryIsJournalled)
    {
        for (const auto& [offset, journalled] :
            { std::pair<std::int64_t, bool> { 0x20000 + 510, true }, { 0x20000 + 100, false } }) {
            auto handle = open(PosixFileSystem::instance(), rom);
            ChangeSet raw;
            raw.setRaw(offset, { 0x11, 0x22, 0x33, 0x44 });
            const CommitResult result = handle->commit(raw);
            EXPECT_EQ(result.status, Status::Saved) << result.message;
            EXPECT_EQ(result.runs, 1);
            EXPECT_EQ(result.journalled, journalled) << offset;
        }
    }

    // The save stands only once its folder holds the journal's removal.
    TEST_F(RollbackTest, AFolderThatCannotBeFlushedAfterTheCommitPointIsNoSave)
    {
        FaultyFileSystem files;
        auto handle = open(files, rom);
        files.arm(FileOp::SyncFolder, 2, EIO);
        const CommitResult result = handle->commit(threeRuns());
        EXPECT_EQ(result.status, Status::Failed);
        EXPECT_TRUE(result.romChanged);
        EXPECT_NE(result.message.find("power cut"), std::string::npos) << result.message;
        EXPECT_EQ(whole(rom), after);
        EXPECT_FALSE(exists(journal));
    }

    // The window says it too: a rollback as a notice, a journal set aside
    // as a warning, each once.
    TEST_F(RollbackTest, TheWindowSaysWhatTheOpenDidWithAJournal)
    {
        FakeView view;
        TradeEditor editor { view, PosixFileSystem::instance() };
        cut(rom);
        editor.openRom(rom);
        ASSERT_EQ(editor.activeRomPath(), rom);
        const auto said = [&](MessageIcon icon, const char* words) {
            int n = 0;
            for (const auto& m : view.messages)
                n += m.icon == icon && m.text.find(words) != std::string::npos;
            return n;
        };
        EXPECT_EQ(said(MessageIcon::Information, "rolled back"), 1);
        EXPECT_EQ(whole(rom), before);

        cut(rom);
        const std::int64_t id = TradeTable::fieldOffset(1, TradeField::IdNo);
        ASSERT_TRUE(RomFixture::writeBytes(rom, id, { 0xAD, 0x0B }));
        const Bytes theirs = whole(rom);
        view.messages.clear();
        editor.openRom(rom);
        EXPECT_EQ(said(MessageIcon::Warning, "has been changed since"), 1);
        EXPECT_EQ(said(MessageIcon::Information, "rolled back"), 0);
        EXPECT_EQ(whole(rom), theirs);
        view.messages.clear();
        editor.openRom(rom);
        EXPECT_EQ(said(MessageIcon::Warning, "changed since"), 0);
    }

} // namespace
} // namespace quendle
