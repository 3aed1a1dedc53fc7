// ours
#include "PosixFileSystem.h"
#include "RomFixture.h"
#include "ScratchDir.h"

// std
#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

// POSIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quendle {
namespace {

    using Mode = FileSystem::Mode;

    // Each test gets its own scratch directory, while the file system object is the one shared
    // instance.
    class PosixFileSystemTest : public ::testing::Test {
    protected:
        // The stream is a temporary that closes at the end of its statement, so the content has
        // reached the file before a test opens the path.
        std::string makeFile(const std::string& name, const std::string& content)
        {
            const std::string path = dir.path(name);
            std::ofstream(path, std::ios::binary) << content;
            return path;
        }

        ScratchDir dir;
        PosixFileSystem& files = PosixFileSystem::instance();
    };

    // Tries a directory, a pipe and a device. An ordinary open of a pipe for reading waits until a
    // writer turns up, so an implementation that did that would hang here instead of failing.
    TEST_F(PosixFileSystemTest, RefusesWhatIsNotARegularFileWithoutBlocking)
    {
        const std::string fifo = dir.path("pipe");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        for (const std::string& path : { dir.path(""), fifo, std::string("/dev/null") }) {
            for (auto mode : { Mode::Read, Mode::ReadWrite }) {
                std::unique_ptr<RomFile> file;
                const auto failure = files.open(path, mode, file);
                // The calls return an optional failure: empty means success. This is why success
                // is checked with FALSE in these tests.
                ASSERT_TRUE(failure.has_value()) << path;
                EXPECT_EQ(failure->number, FileError::NotARegularFile) << path;
                // A refused open must leave the caller's pointer empty.
                EXPECT_EQ(file, nullptr);
            }
        }
    }

    // Asks for ReadWrite, the mode in which creating a file would be a plausible mistake. The size
    // of -1 then confirms that nothing appeared on disk.
    TEST_F(PosixFileSystemTest, NeverCreatesAMissingFile)
    {
        std::unique_ptr<RomFile> file;
        const auto failure = files.open(dir.path("missing.nds"), Mode::ReadWrite, file);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->number, FileError::FileNotFound);
        EXPECT_EQ(RomFixture::fileSize(dir.path("missing.nds")), -1);
    }

    TEST_F(PosixFileSystemTest, NeverReadsOrWritesPastTheEnd)
    {
        const std::string path = makeFile("f.bin", std::string(8, 'x'));
        std::unique_ptr<RomFile> file;
        ASSERT_FALSE(files.open(path, Mode::ReadWrite, file));
        const std::uint8_t two[2] = { 1, 2 };
        // Offset 6 plus 2 bytes ends exactly at the size of 8, so it is allowed. From offset 7 the
        // same two bytes would end at 9 and be refused.
        EXPECT_FALSE(file->write(6, two, 2)); // the last two bytes
        auto failure = file->write(7, two, 2);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->number, FileError::WritePastEnd);
        std::uint8_t out[2];
        failure = file->read(7, out, 2);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->number, FileError::InputPastEnd);
        // A negative position has an error of its own, apart from running past the end.
        failure = file->read(-1, out, 1);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->number, FileError::BadFilePosition);
        EXPECT_FALSE(file->flush());
        EXPECT_FALSE(file->close());
        EXPECT_EQ(RomFixture::fileSize(path), 8);
        // Byte 7 is still 2. Had the refused write at 7 put down the part that fitted, it would be
        // 1.
        EXPECT_EQ(RomFixture::readBytes(path, 0, 8),
            (std::vector<std::uint8_t> { 'x', 'x', 'x', 'x', 'x', 'x', 1, 2 }));
    }

    // The low byte comes first: 34 12 reads as 0x1234 and 78 56 BC 9A as 0x9ABC5678. The second
    // number starts at offset 2, so positions need not be multiples of the width.
    TEST_F(PosixFileSystemTest, ReadsLittleEndianNumbers)
    {
        const std::string path = makeFile("n.bin", std::string("\x34\x12\x78\x56\xBC\x9A", 6));
        std::unique_ptr<RomFile> file;
        ASSERT_FALSE(files.open(path, Mode::Read, file));
        std::uint16_t u16 = 0;
        std::uint32_t u32 = 0;
        EXPECT_FALSE(file->readU16(0, u16));
        EXPECT_FALSE(file->readU32(2, u32));
        EXPECT_EQ(u16, 0x1234);
        EXPECT_EQ(u32, 0x9ABC5678u);
        // Two of the four bytes needed are left at offset 4, so the read fails rather than giving
        // half a number.
        EXPECT_TRUE(file->readU32(4, u32).has_value());
    }

    TEST_F(PosixFileSystemTest, ALockHeldByOneOpenFileBarsAnother)
    {
        const std::string path = makeFile("l.bin", std::string(160, 'x'));
        std::unique_ptr<RomFile> file;
        ASSERT_FALSE(files.open(path, Mode::ReadWrite, file));
        // Locks bytes 80 to 159, the second half of the file.
        ASSERT_FALSE(file->lock(80, 80, std::chrono::milliseconds(100)));

        // Asked from a second open file description, even in this process.
        const int other = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(other, 0);
        // Cleared to zero first because the F_OFD commands require l_pid to be 0.
        struct flock probe { };
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = 100;
        probe.l_len = 1;
        // The query takes no lock. It sets l_type to F_UNLCK if the lock could be had, and
        // otherwise describes the one in the way, so F_WRLCK below means byte 100 is barred.
        ASSERT_EQ(::fcntl(other, F_OFD_GETLK, &probe), 0);
        EXPECT_EQ(probe.l_type, F_WRLCK);
        // The query overwrites its argument, so the probe is filled in anew each time. Zeroing
        // also leaves l_whence at SEEK_SET, which is 0.
        probe = {};
        probe.l_type = F_WRLCK;
        probe.l_start = 0;
        probe.l_len = 80;
        ASSERT_EQ(::fcntl(other, F_OFD_GETLK, &probe), 0);
        EXPECT_EQ(probe.l_type, F_UNLCK); // the rest of the file stays free

        // Closing must release the lock as well; the same probe of byte 100 now finds it free.
        EXPECT_FALSE(file->close());
        probe = {};
        probe.l_type = F_WRLCK;
        probe.l_start = 100;
        probe.l_len = 1;
        ASSERT_EQ(::fcntl(other, F_OFD_GETLK, &probe), 0);
        EXPECT_EQ(probe.l_type, F_UNLCK);
        ::close(other);
    }

    TEST_F(PosixFileSystemTest, ResetAttributesAddsOwnerWriteOnly)
    {
        const std::string path = makeFile("ro.nds", "x");
        // Set explicitly, so the umask of whoever runs the test has no influence on the starting
        // mode.
        ASSERT_EQ(::chmod(path.c_str(), 0440), 0);
        EXPECT_FALSE(files.resetAttributes(path));
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // The mask drops the file type bits. From 0440 to 0640 just the owner's write bit is new;
        // group and others keep what they had.
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }

    // Both files hold the same content, so a comparison by content would wrongly call them the
    // same. The link differs in path but leads to the same file.
    TEST_F(PosixFileSystemTest, SameFileSeesThroughLinks)
    {
        const std::string path = makeFile("a.nds", "x");
        const std::string other = makeFile("b.nds", "x");
        ASSERT_EQ(::symlink(path.c_str(), dir.path("link.nds").c_str()), 0);
        EXPECT_TRUE(files.sameFile(path, dir.path("link.nds")));
        EXPECT_FALSE(files.sameFile(path, other));
    }

} // namespace
} // namespace quendle
