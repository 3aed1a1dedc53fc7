// ours
#include "BinaryFile.h"
#include "FaultInjector.h"
#include "RomFixture.h"
#include "ScratchDir.h"

// std
#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

// POSIX
#include <sys/stat.h>

namespace quendle {
namespace {

    // The fault injector's state is shared by the whole process. It is reset before and after a
    // test, so that a fault still armed cannot reach the next one.
    class BinaryFileTest : public ::testing::Test {
    protected:
        void SetUp() override { FaultInjector::reset(); }
        void TearDown() override { FaultInjector::reset(); }
        ScratchDir dir;
    };

    TEST_F(BinaryFileTest, RefusesWhatIsNotARegularFileWithoutBlocking)
    {
        // A plain open of a pipe waits until another process opens the other end. Nobody does
        // here, so an open that blocked would hang the test.
        const std::string fifo = dir.path("pipe");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        for (const std::string& path : { dir.path(""), fifo, std::string("/dev/null") }) {
            for (auto mode : { BinaryFile::Mode::Read, BinaryFile::Mode::Write }) {
                BinaryFile file;
                const auto failure = file.open(path, mode);
                // The result is an optional error: a value means failure, and empty means success.
                ASSERT_TRUE(failure.has_value()) << path;
                EXPECT_EQ(failure->number, FileError::NotARegularFile) << path;
                EXPECT_FALSE(file.isOpen());
            }
        }
    }

    TEST_F(BinaryFileTest, NeverWritesPastTheEnd)
    {
        const std::string path = dir.path("f.bin");
        std::ofstream(path, std::ios::binary) << std::string(8, 'x');
        BinaryFile file;
        ASSERT_FALSE(file.open(path, BinaryFile::Mode::Write));
        const std::uint8_t two[2] = { 1, 2 };
        EXPECT_FALSE(file.writeAt(7, two, 2)); // positions 7 and 8: the last two bytes
        // Positions count from 1, so position 8 exists and 9 does not. The write is refused as a
        // whole: the last byte keeps the 2 from the write before and does not become 1.
        const auto failure = file.writeAt(8, two, 2);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->number, FileError::WritePastEnd);
        EXPECT_FALSE(file.close());
        EXPECT_EQ(RomFixture::fileSize(path), 8);
        EXPECT_EQ(RomFixture::readBytes(path, 0, 8),
            (std::vector<std::uint8_t> { 'x', 'x', 'x', 'x', 'x', 'x', 1, 2 }));
    }

    TEST_F(BinaryFileTest, ResetAttributesAddsOwnerWriteOnly)
    {
        const std::string path = dir.path("ro.nds");
        std::ofstream(path) << "x";
        ASSERT_EQ(::chmod(path.c_str(), 0440), 0);
        EXPECT_FALSE(BinaryFile::resetAttributes(path));
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // Owner write, 0200, is added to 0440 and the other bits stay as they were.
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }

    TEST_F(BinaryFileTest, InjectedFailuresCarryTheirNumber)
    {
        const std::string path = dir.path("f.bin");
        std::ofstream(path) << "0123456789abcdef";
        // The first call is to fail with EROFS, which is reported as PermissionDenied.
        FaultInjector::arm(FileOp::ResetAttributes, 1, EROFS);
        auto failure = BinaryFile::resetAttributes(path);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->number, FileError::PermissionDenied);

        // The file exists, and the first open succeeds. The second fails because it is the call
        // the fault was armed for.
        FaultInjector::arm(FileOp::Open, 2, ENOENT);
        BinaryFile first;
        EXPECT_FALSE(first.open(path, BinaryFile::Mode::Read));
        BinaryFile second;
        failure = second.open(path, BinaryFile::Mode::Read);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->number, FileError::FileNotFound);
        // The call that was made to fail is counted too.
        EXPECT_EQ(FaultInjector::calls(FileOp::Open), 2);
    }

} // namespace
} // namespace quendle
