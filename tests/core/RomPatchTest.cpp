// ours
#include "RomPatch.h"
#include "GameRomFixture.h"
#include "PosixFileSystem.h"
#include "RomCopy.h"
#include "RomFixture.h"
#include "RomHandle.h"
#include "ScratchDir.h"

// std
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// POSIX
#include <unistd.h>

namespace quendle {
namespace {

    using Bytes = std::vector<std::uint8_t>;

    // Reads a file from its first byte to its last, so that tests can compare contents and not
    // just sizes.
    Bytes whole(const std::string& path)
    {
        return RomFixture::readBytes(path, 0, static_cast<std::size_t>(RomFixture::fileSize(path)));
    }

    // F_OK asks only whether the path can be found, not whether it may be read or written.
    bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

    // Gives each test two ROMs that start out identical, the second then edited through a real
    // commit. A fatal failure in SetUp keeps the test body from running on half-made files.
    class RomPatchTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(GameRomFixture::make("IPKE").image.write(original));
            ASSERT_TRUE(GameRomFixture::make("IPKE").image.write(edited));
            // A names edit past the bank's room moves the message archive.
            RomHandle::Opening opening;
            // The handle is local to SetUp, so it is gone before a test reads the edited ROM.
            auto rom = RomHandle::open(files, edited, RomHandle::Access::ReadWrite, opening);
            ASSERT_TRUE(rom);
            ChangeSet changes;
            changes.setName(0, "Longername");
            changes.setName(1, "Longername");
            // A change outside the names, so the patch has to carry more than the moved archive.
            changes.setField(2, RecordField::HeldItem, 1);
            const CommitResult result = rom->commit(changes);
            ASSERT_EQ(result.status, CommitResult::Status::Saved) << result.message;
            moved = result.archiveTo.size;
            ASSERT_GT(moved, 0); // moved into the padding
        }

        std::int64_t moved = 0; // the archive's size
        PosixFileSystem& files = PosixFileSystem::instance();
        // Must stay above the paths: members are initialised in the order they are declared, and
        // each path below asks this directory for its name.
        ScratchDir dir;
        const std::string original = dir.path("original.nds");
        const std::string edited = dir.path("edited.nds");
        const std::string patch = dir.path("hack.bps");
        const std::string output = dir.path("patched.nds");
    };

    // A round trip: the patch made from both ROMs is applied to the original and must give the
    // edited one byte for byte. The size limit is an eighth of the moved archive, so for one of
    // 32768 bytes the patch must stay below 4096.
    TEST_F(RomPatchTest, AMovedArchiveCostsAFewKilobytesAndThePatchMakesTheEditedRom)
    {
        const RomPatch::Outcome made = RomPatch::make(files, original, edited, patch);
        ASSERT_EQ(made.status, RomPatch::Status::Done) << made.problem;
        // The archive is copied from its old place, not written out.
        EXPECT_LT(RomFixture::fileSize(patch), moved / 8) << moved;
        EXPECT_EQ(static_cast<std::int64_t>(made.size), RomFixture::fileSize(patch));
        // Taken before the patch is applied, to show afterwards that the source was only read.
        const Bytes before = whole(original);
        const RomPatch::Outcome applied = RomPatch::apply(files, original, patch, output);
        ASSERT_EQ(applied.status, RomPatch::Status::Done) << applied.problem;
        EXPECT_EQ(whole(output), whole(edited));
        EXPECT_EQ(whole(original), before);
        EXPECT_FALSE(exists(output + ".quendle-part"));
        EXPECT_FALSE(exists(patch + ".quendle-part"));
    }

    // Nothing is written for a patch that cannot be applied: no new file,
    // no part, and a file of that name already there is left as it was.
    TEST_F(RomPatchTest, APatchThatCannotBeAppliedWritesNothing)
    {
        ASSERT_EQ(RomPatch::make(files, original, edited, patch).status, RomPatch::Status::Done);
        const Bytes good = whole(patch);
        // Replaces whatever the file held. The stream is a temporary, so it is flushed and closed
        // at the end of the statement, before the patch is applied.
        const auto write = [&](const std::string& path, const Bytes& bytes) {
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<std::streamsize>(bytes.size()));
        };
        Bytes badCrc = good;
        // Flips one bit and keeps the length, so the damage shows only in the contents.
        badCrc[good.size() / 2] ^= 1;
        // A BPS patch ends with three CRC32 values, 12 bytes in all, so this takes them and the 8
        // bytes before them.
        const Bytes cut(good.begin(), good.end() - 20);
        struct Case {
            const char* name;
            Bytes patch;
            std::string source;
            // A fragment the problem must contain. An empty one is found in any text, so the cut
            // patch is only required to be refused.
            const char* says;
        };
        const Case cases[] = {
            { "another source", good, edited, "CRC32" },
            { "a damaged patch", badCrc, original, "damaged" },
            { "a cut patch", cut, original, "" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            write(patch, c.patch);
            // Stands for a file the user already has under that name; a refusal must leave these
            // three bytes alone.
            write(output, { 1, 2, 3 });
            const Bytes source = whole(c.source);
            const RomPatch::Outcome applied = RomPatch::apply(files, c.source, patch, output);
            EXPECT_EQ(applied.status, RomPatch::Status::Refused);
            EXPECT_NE(applied.problem.find(c.says), std::string::npos) << applied.problem;
            EXPECT_FALSE(applied.written);
            EXPECT_EQ(whole(output), (Bytes { 1, 2, 3 }));
            EXPECT_FALSE(exists(output + ".quendle-part"));
            EXPECT_EQ(whole(c.source), source);
        }
    }

    // Tries every input as the output: the source and the patch when applying, both ROMs when
    // making. All four must be refused, since writing the result would destroy a file it is made
    // from.
    TEST_F(RomPatchTest, TheRomAndThePatchAreNeverTheNewFile)
    {
        ASSERT_EQ(RomPatch::make(files, original, edited, patch).status, RomPatch::Status::Done);
        const Bytes rom = whole(original);
        const Bytes bytes = whole(patch);
        EXPECT_EQ(
            RomPatch::apply(files, original, patch, original).status, RomPatch::Status::Refused);
        EXPECT_EQ(RomPatch::apply(files, original, patch, patch).status, RomPatch::Status::Refused);
        EXPECT_EQ(
            RomPatch::make(files, original, edited, edited).status, RomPatch::Status::Refused);
        EXPECT_EQ(
            RomPatch::make(files, original, edited, original).status, RomPatch::Status::Refused);
        EXPECT_EQ(whole(original), rom);
        EXPECT_EQ(whole(patch), bytes);
    }

} // namespace
} // namespace quendle
