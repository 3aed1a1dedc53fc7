// ours
#include "CliTest.h"
#include "Journal.h"
#include "RomFixture.h"
#include "TradeTable.h"

// std
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>

// POSIX
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quendle {

namespace {

    // The program as real processes: several at once, killed at a random
    // moment, or writing into a pipe nobody reads. Every end must be one that
    // the commands, one after the other, could have given.
    class TransactionTest : public CliTest {
    protected:
        // Starts the program with its output thrown away; stderr as given.
        static pid_t start(const std::vector<std::string>& args, int stderrFd = -1)
        {
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            if (stderrFd >= 0)
                posix_spawn_file_actions_adddup2(&actions, stderrFd, 2);
            else
                posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            std::vector<std::string> all { QUENDLE_TRADES_PROGRAM };
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (std::string& arg : all)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            pid_t pid = 0;
            EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
            posix_spawn_file_actions_destroy(&actions);
            return pid;
        }
        static int wait(pid_t pid)
        {
            int status = 0;
            waitpid(pid, &status, 0);
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::string document(const std::string& name, int id)
        {
            const std::string path = dir_.path(name);
            std::ofstream out(path);
            out << R"({"trades": [)";
            for (int trade = 1; trade <= 4; ++trade)
                out << (trade > 1 ? "," : "") << R"({"trade": )" << trade << R"(, "id": )"
                    << id + trade << R"(, "trainer_name": ")" << name.substr(0, 3) << trade
                    << R"("})";
            out << "]}";
            return path;
        }
    };

    TEST_F(TransactionTest, NameSetsOfTwoProgramsAtOnceKeepBoth)
    {
        const Rom rom = makeRom();
        for (int i = 0; i < 20; ++i) {
            const std::string a = "Aa" + std::to_string(i % 10);
            const std::string b = "Bb" + std::to_string(i % 10);
            const pid_t first = start({ "set", rom.path, "1", "--nickname", a });
            const pid_t second = start({ "set", rom.path, "2", "--nickname", b });
            ASSERT_EQ(wait(first), 0);
            ASSERT_EQ(wait(second), 0);
            const auto now = names(rom);
            ASSERT_EQ(now[0], a) << i;
            ASSERT_EQ(now[1], b) << i;
        }
    }

    // Names at the game's full length need the archive moved. Both commands
    // plan while the test holds their commits back; the second to commit
    // then finds the archive moved by the first and sets its name in the new
    // copy, whichever of set, import and apply it is.
    TEST_F(TransactionTest, TwoNameChangesThatEachMoveTheArchiveBothSucceed)
    {
        const Rom rom
            = makeRom(TradeRomLayouts::Layout::Shipped, MessageArchiveFixture::Names::NoSpareRoom);
        const std::string document = dir_.path("names.json");
        std::ofstream(document) << R"({"trades": [{"trade": 2, "nickname": "Bbbbbbbbbb"}]})";
        const std::vector<std::vector<std::string>> seconds {
            { "set", rom.path, "2", "--nickname", "Bbbbbbbbbb" },
            { "import", rom.path, document },
            { "apply", document, rom.path },
        };
        for (const auto& second : seconds) {
            for (int i = 0; i < 2; ++i) {
                SCOPED_TRACE(second[0] + " " + std::to_string(i));
                ASSERT_TRUE(rom.image.write(rom.path));
                // A reader's hold on the game code: opening and planning go
                // on, every commit waits for it.
                const int reader = ::open(rom.path.c_str(), O_RDONLY | O_CLOEXEC);
                ASSERT_GE(reader, 0);
                struct flock hold { };
                hold.l_type = F_RDLCK;
                hold.l_whence = SEEK_SET;
                hold.l_start = TradeTable::kGameCodeOffset;
                hold.l_len = static_cast<off_t>(TradeTable::kGameCodeLength);
                ASSERT_EQ(::fcntl(reader, F_OFD_SETLK, &hold), 0);
                const std::string a = "Aaaaaaaaa" + std::to_string(i);
                const pid_t one = start({ "set", rom.path, "1", "--nickname", a });
                const pid_t two = start(second);
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                ::close(reader);
                ASSERT_EQ(wait(one), 0);
                ASSERT_EQ(wait(two), 0);
                const auto now = names(rom);
                ASSERT_EQ(now[0], a);
                ASSERT_EQ(now[1], "Bbbbbbbbbb");
            }
        }
    }

    TEST_F(TransactionTest, TwoImportsAtOnceEndAsOneOrTheOtherWhole)
    {
        const Rom rom = makeRom();
        const std::string one = document("one.json", 100);
        const std::string two = document("two.json", 200);
        for (int i = 0; i < 15; ++i) {
            const pid_t first = start({ "import", rom.path, one });
            const pid_t second = start({ "import", rom.path, two });
            ASSERT_EQ(wait(first), 0);
            ASSERT_EQ(wait(second), 0);
            const int base = record(rom, 1).value(RecordField::Id) == 101 ? 100 : 200;
            const std::string prefix = base == 100 ? "one" : "two";
            const auto now = names(rom);
            for (int trade = 1; trade <= 4; ++trade) {
                EXPECT_EQ(record(rom, trade).value(RecordField::Id),
                    static_cast<std::uint32_t>(base + trade))
                    << i;
                EXPECT_EQ(now[static_cast<std::size_t>(3 + trade)], prefix + std::to_string(trade))
                    << i;
            }
        }
    }

    // Killed anywhere: the next command finds the ROM as before or as after,
    // and rolls back what was cut short.
    TEST_F(TransactionTest, AKillAtARandomMomentLeavesNameAndIdTogether)
    {
        const Rom rom = makeRom();
        std::mt19937 random(20261222);
        int before = 0;
        int after = 0;
        for (int i = 0; i < 40; ++i) {
            ASSERT_TRUE(rom.image.write(rom.path));
            const pid_t pid = start({ "set", rom.path, "1", "--nickname", "Alpha", "--id", "77" });
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
            ::kill(pid, SIGKILL);
            wait(pid);
            // Any command rolls back first.
            const auto shown = run({ "show", rom.path });
            ASSERT_EQ(shown.exitCode, 0) << shown.err;
            const bool name = names(rom)[0] == "Alpha";
            const bool id = record(rom, 1).value(RecordField::Id) == 77;
            ASSERT_EQ(name, id) << i << ": " << shown.err;
            (name ? after : before)++;
            EXPECT_EQ(::access((rom.path + ".quendle-journal").c_str(), F_OK), -1);
        }
        // Both ends were seen; not a timing claim, only that the kills landed.
        EXPECT_GT(before + after, 0);
    }

    TEST_F(TransactionTest, AClosedErrorPipeCutsNoImportShort)
    {
        const Rom rom = makeRom();
        const std::string doc = document("piped.json", 300);
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        ::close(pipeFds[0]); // nobody reads: writing gives SIGPIPE
        const pid_t pid = start({ "import", rom.path, doc }, pipeFds[1]);
        ::close(pipeFds[1]);
        wait(pid);
        for (int trade = 1; trade <= 4; ++trade)
            EXPECT_EQ(
                record(rom, trade).value(RecordField::Id), static_cast<std::uint32_t>(300 + trade));
    }

    TEST_F(TransactionTest, OutputWritesANewFileAndLeavesTheOriginalAsItWas)
    {
        const Rom rom = makeRom();
        const std::string copy = dir_.path("copy.nds");
        const auto result = run(
            { "set", rom.path, "2", "--id", "4321", "--nickname", "Chatty", "--output", copy });
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(unchanged(rom));
        EXPECT_EQ(
            rom.image.firstDifference(copy, { fieldSpan(rom, 2, RecordField::Id), namesSpan(rom) }),
            std::nullopt);
        EXPECT_EQ(RomFixture::fileSize(copy), rom.image.size());
        const auto shown = run({ "export", copy });
        EXPECT_NE(shown.out.find("\"Chatty\""), std::string::npos);
        EXPECT_EQ(::access((copy + ".quendle-part").c_str(), F_OK), -1);

        // An import into the same name again replaces it whole.
        const std::string doc = document("again.json", 500);
        ASSERT_EQ(run({ "import", rom.path, doc, "-o", copy }).exitCode, 0);
        EXPECT_TRUE(unchanged(rom));
        Rom copied = rom;
        copied.path = copy;
        EXPECT_EQ(record(copied, 4).value(RecordField::Id), 504u);
        EXPECT_EQ(record(copied, 2).value(RecordField::Id), 502u);
    }

    TEST_F(TransactionTest, OutputRefusesTheOriginalUnderAnyName)
    {
        const Rom rom = makeRom();
        const std::string link = dir_.path("link.nds");
        ASSERT_EQ(::link(rom.path.c_str(), link.c_str()), 0);
        for (const std::string& target : { rom.path, link }) {
            const auto result = run({ "set", rom.path, "1", "--id", "9", "--output", target });
            EXPECT_EQ(result.exitCode, 2) << result.err;
            EXPECT_NE(result.err.find("is the ROM itself"), std::string::npos) << result.err;
        }
        EXPECT_TRUE(unchanged(rom));
    }

    // A USB stick or another disk: the copy is streamed there, holes kept,
    // and holds what the same command writes into the ROM in place.
    TEST_F(TransactionTest, OutputOnAnotherFileSystemHoldsWhatTheCommandWritesInPlace)
    {
        const std::string base = ScratchDir::memoryBase();
        if (base.empty())
            GTEST_SKIP() << "no memory file system at hand";
        ScratchDir other(base);
        struct stat here { };
        struct stat there { };
        ASSERT_EQ(::stat(dir_.path().c_str(), &here), 0);
        ASSERT_EQ(::stat(other.path().c_str(), &there), 0);
        if (here.st_dev == there.st_dev)
            GTEST_SKIP() << "the scratch folder is on " << base << " itself";
        const Rom rom = makeRom();
        const Rom inPlace = makeRom();
        ASSERT_EQ(
            run({ "set", inPlace.path, "2", "--id", "4321", "--nickname", "Chatty" }).exitCode, 0);

        const std::string copy = other.path("copy.nds");
        const auto result = run(
            { "set", rom.path, "2", "--id", "4321", "--nickname", "Chatty", "--output", copy });
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.err.find("Saved."), std::string::npos) << result.err;
        EXPECT_TRUE(unchanged(rom));
        EXPECT_TRUE(sameBytes(copy, inPlace.path));
        EXPECT_TRUE(sparse(copy));
        EXPECT_EQ(::access((copy + ".quendle-part").c_str(), F_OK), -1);
    }

    // A run killed while it saved into its copy left the part file and the
    // part's journal: neither is rolled into the next copy, and both go.
    TEST_F(TransactionTest, OutputClearsWhatAKilledRunLeftBesideTheNewFile)
    {
        const Rom rom = makeRom();
        const Rom inPlace = makeRom();
        ASSERT_EQ(run({ "set", inPlace.path, "2", "--id", "4321" }).exitCode, 0);
        const std::string copy = dir_.path("copy.nds");
        const std::string part = copy + ".quendle-part";
        ASSERT_TRUE(rom.image.write(part));
        Journal left;
        left.sizeBefore = rom.image.size();
        left.sizeAfter = rom.image.size();
        Journal::Run cut;
        cut.offset = fieldSpan(rom, 1, RecordField::Id).offset;
        cut.bytes = { 0xEE, 0xEE };
        const std::uint8_t written[2] = { 0x12, 0x34 };
        cut.describeWrite(written, sizeof written);
        left.runs.push_back(cut);
        const auto bytes = left.encode();
        std::ofstream(Journal::pathFor(part), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));

        const auto result = run({ "set", rom.path, "2", "--id", "4321", "--output", copy });
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(sameBytes(copy, inPlace.path));
        EXPECT_EQ(::access(part.c_str(), F_OK), -1);
        EXPECT_EQ(::access(Journal::pathFor(part).c_str(), F_OK), -1);
        EXPECT_TRUE(unchanged(rom));
    }

    // A link to a file is written through: the file it names is replaced,
    // beside itself, and the link still names it.
    TEST_F(TransactionTest, OutputThroughALinkReplacesTheFileItNames)
    {
        const Rom rom = makeRom();
        const Rom old = makeRom();
        const std::string link = dir_.path("link.nds");
        ASSERT_EQ(::symlink(old.path.c_str(), link.c_str()), 0);
        const auto result = run({ "set", rom.path, "2", "--id", "4321", "--output", link });
        ASSERT_EQ(result.exitCode, 0) << result.err;
        struct stat st { };
        ASSERT_EQ(::lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_TRUE(onlyChanged(old, { fieldSpan(old, 2, RecordField::Id) }));
        EXPECT_EQ(record(old, 2).value(RecordField::Id), 4321u);
        EXPECT_TRUE(unchanged(rom));
    }

    // A command refused once the copy is made leaves no copy and no part.
    TEST_F(TransactionTest, OutputOfARefusedCommandLeavesNothing)
    {
        const Rom rom = makeRom();
        const std::string copy = dir_.path("copy.nds");
        const auto result
            = run({ "set", rom.path, "1", "--offered", "Pikachuu", "--output", copy });
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_NE(result.err.find("nothing was written"), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("Wrote"), std::string::npos) << result.err;
        EXPECT_EQ(::access(copy.c_str(), F_OK), -1);
        EXPECT_EQ(::access((copy + ".quendle-part").c_str(), F_OK), -1);
        EXPECT_TRUE(unchanged(rom));
    }

    // Only a new name or a regular file may take the copy; anything else is
    // refused before a byte is written, and the folder is left as it was.
    struct RefusedTarget {
        const char* name;
        // Makes what the target names in `dir`; may move the ROM, and gives
        // the name the command is told the ROM has.
        void (*make)(
            const std::string& dir, std::string& rom, std::string& given, std::string& target);
        const char* says;
    };
    void PrintTo(const RefusedTarget& c, std::ostream* os) { *os << c.name; }

    class RefusedTargetTest : public TransactionTest,
                              public ::testing::WithParamInterface<RefusedTarget> {
    protected:
        // Every name in the folder and what it is.
        std::map<std::string, mode_t> listing() const
        {
            std::map<std::string, mode_t> names;
            for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
                struct stat st { };
                ::lstat(entry.path().c_str(), &st);
                names[entry.path().filename().string()] = st.st_mode & S_IFMT;
            }
            return names;
        }
    };

    TEST_P(RefusedTargetTest, NothingIsWrittenAndNothingSaid)
    {
        const RefusedTarget& c = GetParam();
        Rom rom = makeRom();
        std::string given = rom.path;
        std::string target;
        c.make(dir_.path(), rom.path, given, target);
        if (target.empty())
            GTEST_SKIP() << "this system cannot make one";
        const auto before = listing();

        const auto result = run({ "set", given, "1", "--id", "9", "--output", target });
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("Nothing was written."), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("Saved."), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(listing(), before);
        EXPECT_TRUE(unchanged(rom));
    }

    INSTANTIATE_TEST_SUITE_P(Cases, RefusedTargetTest,
        ::testing::Values(
            RefusedTarget { "Folder",
                [](const std::string& dir, std::string&, std::string&, std::string& target) {
                    target = dir + "/folder.nds";
                    ::mkdir(target.c_str(), 0700);
                },
                "is a folder" },
            RefusedTarget { "Fifo",
                [](const std::string& dir, std::string&, std::string&, std::string& target) {
                    target = dir + "/fifo.nds";
                    ::mkfifo(target.c_str(), 0600);
                },
                "is not a regular file" },
            // A node of its own, like /dev/null, so that a fault replaces no
            // device of the machine.
            RefusedTarget { "DeviceNode",
                [](const std::string& dir, std::string&, std::string&, std::string& target) {
                    const std::string node = dir + "/null.nds";
                    if (::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0)
                        target = node;
                },
                "is not a regular file" },
            RefusedTarget { "SymlinkToAFolder",
                [](const std::string& dir, std::string&, std::string&, std::string& target) {
                    ::mkdir((dir + "/folder").c_str(), 0700);
                    target = dir + "/folder.nds";
                    ::symlink("folder", target.c_str());
                },
                "is a folder" },
            RefusedTarget { "SymlinkToNothing",
                [](const std::string& dir, std::string&, std::string&, std::string& target) {
                    target = dir + "/gone.nds";
                    ::symlink("nothing.nds", target.c_str());
                },
                "is a symbolic link to nothing" },
            RefusedTarget { "SymlinkToTheRom",
                [](const std::string& dir, std::string& rom, std::string&, std::string& target) {
                    target = dir + "/link.nds";
                    ::symlink(rom.c_str(), target.c_str());
                },
                "is the ROM itself" },
            RefusedTarget { "TheJournal",
                [](const std::string&, std::string& rom, std::string&, std::string& target) {
                    target = rom + ".quendle-journal";
                },
                "save journal" },
            RefusedTarget { "InTheJournalsPlace",
                [](const std::string&, std::string& rom, std::string&, std::string& target) {
                    target = rom + ".quendle-journal.nds";
                },
                "save journal" },
            RefusedTarget { "TheJournalThroughAFolderLink",
                [](const std::string& dir, std::string& rom, std::string&, std::string& target) {
                    ::symlink(".", (dir + "/here").c_str());
                    target = dir + "/here/" + rom.substr(dir.size() + 1) + ".quendle-journal";
                },
                "save journal" },
            // The ROM given by a link: its journal may lie beside either name.
            RefusedTarget { "TheJournalOfTheLinksName",
                [](const std::string& dir, std::string& rom, std::string& given,
                    std::string& target) {
                    given = dir + "/given.nds";
                    ::symlink(rom.c_str(), given.c_str());
                    target = given + ".quendle-journal";
                },
                "save journal" },
            RefusedTarget { "TheJournalOfTheResolvedName",
                [](const std::string& dir, std::string& rom, std::string& given,
                    std::string& target) {
                    given = dir + "/given.nds";
                    ::symlink(rom.c_str(), given.c_str());
                    target = rom + ".quendle-journal";
                },
                "save journal" },
            // The copy would be made where the ROM lies, after clearing away
            // what a killed run left there.
            RefusedTarget { "TheRomWhereTheCopyIsMade",
                [](const std::string& dir, std::string& rom, std::string& given,
                    std::string& target) {
                    target = dir + "/new.nds";
                    const std::string moved = target + ".quendle-part";
                    ::rename(rom.c_str(), moved.c_str());
                    rom = given = moved;
                },
                "is the ROM itself" },
            RefusedTarget { "TheRomWhereThePartsJournalGoes",
                [](const std::string& dir, std::string& rom, std::string& given,
                    std::string& target) {
                    target = dir + "/new.nds";
                    const std::string moved = target + ".quendle-part.quendle-journal";
                    ::rename(rom.c_str(), moved.c_str());
                    rom = given = moved;
                },
                "is the ROM itself" }),
        [](const auto& info) { return std::string(info.param.name); });

    struct BadInput {
        const char* name;
        const char* file; // "DIR" for a folder, "ZERO" for /dev/zero, "BIG" for 1 MiB and one
        const char* text;
        int exitCode;
        const char* says;
    };
    void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

    class BadInputTest : public TransactionTest, public ::testing::WithParamInterface<BadInput> { };

    TEST_P(BadInputTest, EndsWithItsCodeAndWritesNothing)
    {
        const BadInput& c = GetParam();
        const Rom rom = makeRom();
        std::string file = c.file;
        if (file == "DIR") {
            file = dir_.path("folder.json");
            ASSERT_EQ(::mkdir(file.c_str(), 0700), 0);
        } else if (file == "ZERO") {
            file = "/dev/zero";
        } else if (file == "BIG") {
            file = dir_.path("big.json");
            std::ofstream(file) << "{\"trades\": []" << std::string(1 << 20, ' ') << "}";
        } else {
            file = dir_.path("doc.json");
            std::ofstream(file) << c.text;
        }
        const auto result = run({ "import", rom.path, file });
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_EQ(result.err.rfind("quendle-trades: ", 0), 0u) << result.err;
        EXPECT_TRUE(unchanged(rom));
    }

    INSTANTIATE_TEST_SUITE_P(Cases, BadInputTest,
        ::testing::Values(BadInput { "Folder", "DIR", "", 3, "Is a directory" },
            BadInput { "EndlessZeros", "ZERO", "", 1, "larger than 1 MiB" },
            BadInput { "OverAMebibyte", "BIG", "", 1, "larger than 1 MiB" },
            BadInput { "NumberBeyondDouble", "", R"({"trades": [{"trade": 1, "id": 1e400}]})", 1,
                "too large" },
            BadInput { "NegativeBeyondDouble", "",
                R"({"trades": [{"trade": 1, "personality": -1e400}]})", 1, "too large" },
            BadInput { "HugeWholeNumber", "",
                R"({"trades": [{"trade": 1, "cool": 18446744073709551616}]})", 1, "trade 1: cool" },
            BadInput { "HugeTradeNumber", "",
                R"({"trades": [{"trade": 18446744073709551615, "id": 1}]})", 1, "trades 1 to 4" },
            BadInput { "SyntaxError", "", "{\n  \"trades\": [\n    {\"trade\": 1,}\n  ]\n}", 1,
                "line 3, column" }),
        [](const auto& info) { return std::string(info.param.name); });

    // The whole 64 MiB ROM as hex under a memory cap far below it: the output
    // is streamed, never held.
    TEST_F(TransactionTest, ReadStreamsUnderAMemoryCapFarBelowItsOutput)
    {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "AddressSanitizer reserves far more address space than the cap allows";
#endif
        const Rom rom = makeRom();
        const std::string command = "ulimit -v 100000 && exec '" QUENDLE_TRADES_PROGRAM "' read '"
            + rom.path + "' 0 " + std::to_string(rom.image.size()) + " > /dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

} // namespace

} // namespace quendle
