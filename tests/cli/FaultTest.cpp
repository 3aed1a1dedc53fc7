// ours
#include "CartridgeHeader.h"
#include "CliTest.h"
#include "FaultyFileSystem.h"
#include "RomFixture.h"
#include "TradeTable.h"
#include "TradesCommand.h"

// std
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

// POSIX
#include <fcntl.h>
#include <unistd.h>

namespace quendle {

namespace {

    // The program's code in-process, on a file system that fails where a
    // test says: the failures a real disk would give, shown as exit code 3.
    class FaultTest : public CliTest {
    protected:
        int runWith(std::vector<std::string> args, const std::string& input = {})
        {
            args.insert(args.begin(), "quendle-trades");
            std::vector<const char*> argv;
            for (const auto& arg : args)
                argv.push_back(arg.c_str());
            std::istringstream in(input);
            out.str({});
            err.str({});
            return TradesCommand(files, in, out, err)
                .run(static_cast<int>(argv.size()), argv.data());
        }

        FaultyFileSystem files;
        std::ostringstream out;
        std::ostringstream err;
    };

    struct Fault {
        const char* name;
        FileOp op;
        int error;
        const char* says;
    };

    // Test names in ctest's list, not bytes.
    void PrintTo(const Fault& c, std::ostream* os) { *os << c.name; }

    class SaveFaultTest : public FaultTest, public ::testing::WithParamInterface<Fault> { };

    TEST_P(SaveFaultTest, AFailedSaveExitsWithThreeAndTheSystemsReason)
    {
        const Fault& c = GetParam();
        const Rom rom = makeRom();
        files.arm(c.op, 1, c.error);
        const int code = runWith({ "set", rom.path, "1", "--offered", "25" });
        EXPECT_TRUE(files.fired());
        EXPECT_EQ(code, 3) << err.str();
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
        // The failed run was put back (or never started): the file says so,
        // and its bytes agree.
        EXPECT_NE(err.str().find("Nothing was"), std::string::npos) << err.str();
        EXPECT_EQ(err.str().find("Saved."), std::string::npos);
        EXPECT_TRUE(unchanged(rom));
    }

    INSTANTIATE_TEST_SUITE_P(Cases, SaveFaultTest,
        ::testing::Values(Fault { "WriteIo", FileOp::Write, EIO, "Device I/O error" },
            Fault { "FlushFull", FileOp::Flush, ENOSPC, "Disk full" },
            Fault { "LockDenied", FileOp::Lock, EACCES, "Permission denied" }),
        [](const auto& info) { return std::string(info.param.name); });

    // One import is one commit: a write that fails after another leaves
    // neither, never the first alone.
    TEST_F(FaultTest, AFailureAfterOneTradeLeavesNeither)
    {
        const Rom rom = makeRom();
        files.arm(FileOp::Write, 2, EIO);
        const int code = runWith({ "import", rom.path, "-" },
            R"({"trades": [{"trade": 1, "id": 5}, {"trade": 2, "id": 6}]})");
        EXPECT_EQ(code, 3);
        EXPECT_NE(
            err.str().find("Nothing was saved: the ROM was put back as it was."), std::string::npos)
            << err.str();
        EXPECT_TRUE(unchanged(rom));
        EXPECT_EQ(::access((rom.path + ".quendle-journal").c_str(), F_OK), -1);
    }

    TEST_F(FaultTest, AFailedReadIsAnIoFailureForEveryCommand)
    {
        const Rom rom = makeRom();
        for (const std::vector<std::string>& args :
            { std::vector<std::string> { "show", rom.path }, { "export", rom.path },
                { "set", rom.path, "1", "--id", "1" }, { "read", rom.path, "0x4000", "4" } }) {
            files.reset();
            files.arm(FileOp::Read, 1, EIO);
            EXPECT_EQ(runWith(args), 3) << args[0] << ": " << err.str();
            EXPECT_NE(err.str().find("Device I/O error"), std::string::npos) << err.str();
            EXPECT_EQ(out.str(), "");
        }
        EXPECT_TRUE(unchanged(rom));
    }

    TEST_F(FaultTest, AFailedRawWriteIsAnIoFailure)
    {
        const Rom rom = makeRom();
        files.arm(FileOp::Flush, 1, EIO);
        EXPECT_EQ(runWith({ "write", rom.path, "0x4000", "EE" }), 3);
        EXPECT_NE(err.str().find("Error 57"), std::string::npos) << err.str();
    }

    TEST_F(FaultTest, ARawWriteGoesToTheFileItCheckedOrNowhere)
    {
        const Rom rom = makeRom();
        const std::string checked = rom.path + ".checked";
        ASSERT_EQ(::link(rom.path.c_str(), checked.c_str()), 0);
        const Rom other = makeRom();
        const auto otherBefore = RomFixture::readBytes(other.path, 0x4000, 4);

        // Another file takes the ROM's name once the check is done and the
        // first descriptor is let go: the write must not follow the name.
        files.hookBefore(FileOp::Close, 1,
            [&] { ASSERT_EQ(std::rename(other.path.c_str(), rom.path.c_str()), 0); });
        EXPECT_EQ(runWith({ "write", rom.path, "0x4000", "EEDD" }), 0) << err.str();
        EXPECT_EQ(RomFixture::readBytes(rom.path, 0x4000, 4), otherBefore);
        EXPECT_EQ(
            RomFixture::readBytes(checked, 0x4000, 2), (std::vector<std::uint8_t> { 0xEE, 0xDD }));
    }

    // Another program's commit is under way when the copy is to begin: it
    // holds the commit lock and has written the first of its two runs. The
    // copy waits for it to end rather than copy half of it.
    TEST_F(FaultTest, OutputWaitsForAnotherProgramsCommitToEnd)
    {
        const Rom rom = makeRom();
        const std::string copy = dir_.path("copy.nds");
        const FileSpan first = fieldSpan(rom, 3, RecordField::Id);
        const FileSpan second = fieldSpan(rom, 4, RecordField::Id);
        const std::vector<std::uint8_t> a { 0x11, 0x11 };
        const std::vector<std::uint8_t> b { 0x22, 0x22 };
        std::thread rest;
        // After the command has opened the ROM and let go of it.
        files.hookBefore(FileOp::Close, 1, [&] {
            const int other = ::open(rom.path.c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(other, 0);
            struct flock hold { };
            hold.l_type = F_WRLCK;
            hold.l_whence = SEEK_SET;
            hold.l_start = CartridgeHeader::kGameCodeOffset;
            hold.l_len = static_cast<off_t>(CartridgeHeader::kGameCodeLength);
            ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &hold), 0);
            ASSERT_EQ(::pwrite(other, a.data(), a.size(), first.offset), 2);
            rest = std::thread([&, other] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                EXPECT_EQ(::pwrite(other, b.data(), b.size(), second.offset), 2);
                ::close(other);
            });
        });

        const int code = runWith({ "set", rom.path, "2", "--id", "4321", "--output", copy });
        if (rest.joinable())
            rest.join();
        EXPECT_EQ(code, 0) << err.str();
        EXPECT_EQ(RomFixture::readBytes(copy, first.offset, 2), a);
        EXPECT_EQ(RomFixture::readBytes(copy, second.offset, 2), b);
        Rom copied = rom;
        copied.path = copy;
        EXPECT_EQ(record(copied, 2).value(RecordField::Id), 4321u);
        EXPECT_TRUE(onlyChanged(rom, { first, second }));
    }

    // Where the kernel will not copy (another disk, an older kernel), the
    // bytes are streamed, holes kept, and the copy is what an in-place run
    // writes.
    class RefusedKernelCopyTest : public FaultTest, public ::testing::WithParamInterface<int> { };

    TEST_P(RefusedKernelCopyTest, TheCopyIsStreamedWhole)
    {
        const Rom rom = makeRom();
        const Rom inPlace = makeRom();
        const std::vector<std::string> change { "2", "--id", "4321", "--nickname", "Chatty" };
        std::vector<std::string> args { "set", inPlace.path };
        args.insert(args.end(), change.begin(), change.end());
        ASSERT_EQ(runWith(args), 0) << err.str();

        const std::string copy = dir_.path("copy.nds");
        args = { "set", rom.path };
        args.insert(args.end(), change.begin(), change.end());
        args.insert(args.end(), { "--output", copy });
        files.refuseKernelCopies(GetParam());
        EXPECT_EQ(runWith(args), 0) << err.str();
        EXPECT_GT(files.kernelCopiesRefused(), 0);
        EXPECT_TRUE(sameBytes(copy, inPlace.path));
        EXPECT_TRUE(sparse(copy));
        EXPECT_TRUE(unchanged(rom));
    }

    INSTANTIATE_TEST_SUITE_P(Errors, RefusedKernelCopyTest,
        ::testing::Values(EXDEV, EINVAL, EOPNOTSUPP, ENOSYS),
        [](const auto& info) { return std::string(strerrorname_np(info.param)); });

    struct FinishFault {
        const char* name;
        FileOp op;
        const char* says;
        bool named; // the copy has the new name, unflushed
    };
    void PrintTo(const FinishFault& c, std::ostream* os) { *os << c.name; }

    class FinishFaultTest : public FaultTest, public ::testing::WithParamInterface<FinishFault> { };

    // "Saved." and the change lines are said of the new file, so only once
    // it has its name in a flushed folder.
    TEST_P(FinishFaultTest, NothingIsSaidSavedUntilTheNewFileIsInPlace)
    {
        const FinishFault& c = GetParam();
        const Rom rom = makeRom();
        const std::string copy = dir_.path("copy.nds");
        // One run: no journal, so the first of these calls is the copy's.
        files.arm(c.op, 1, EIO);
        EXPECT_EQ(runWith({ "set", rom.path, "2", "--id", "4321", "--output", copy }), 3);
        EXPECT_TRUE(files.fired());
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
        EXPECT_EQ(err.str().find("Saved."), std::string::npos) << err.str();
        EXPECT_EQ(err.str().find("Wrote"), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(::access(copy.c_str(), F_OK) == 0, c.named);
        EXPECT_EQ(::access((copy + ".quendle-part").c_str(), F_OK), -1);
        EXPECT_TRUE(unchanged(rom));
    }

    INSTANTIATE_TEST_SUITE_P(Cases, FinishFaultTest,
        ::testing::Values(
            FinishFault { "Rename", FileOp::ReplaceFile, "copy.nds was not written.", false },
            FinishFault { "FolderFlush", FileOp::SyncFolder,
                "copy.nds may not have reached the disk.", true }),
        [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace quendle
