// ours
#include "CliTest.h"
#include "FaultyFileSystem.h"
#include "TradesCommand.h"

// std
#include <cerrno>
#include <cstdio>
#include <sstream>

// POSIX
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

} // namespace

} // namespace quendle
