// ours
#include "CartridgeHeader.h"
#include "CliTest.h"
#include "FaultyFileSystem.h"
#include "ImportCommand.h"
#include "Journal.h"
#include "RomFixture.h"
#include "TradeTable.h"
#include "TradesCommand.h"

// std
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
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

// POSIX leaves the declaration of this variable to the program. It hands the test's own
// environment on to the spawned processes.
extern char** environ;

namespace quendle {

namespace {

    // The program as real processes: several at once, killed inside a
    // commit, or writing into a pipe nobody reads. Every end must be one that
    // the commands, one after the other, could have given.
    class TransactionTest : public CliTest {
    protected:
        // Starts the program with its output thrown away; stderr as given.
        static pid_t start(const std::vector<std::string>& args, int stderrFd = -1)
        {
            // These actions run in the child, in the order they were added, before the program
            // starts. The test's own descriptors stay as they are.
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            // With a descriptor given, the child's stderr becomes a copy of it. The default of -1
            // sends stderr to /dev/null like the output.
            if (stderrFd >= 0)
                posix_spawn_file_actions_adddup2(&actions, stderrFd, 2);
            else
                posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            std::vector<std::string> all { QUENDLE_TRADES_PROGRAM };
            all.insert(all.end(), args.begin(), args.end());
            // The pointers lead into the strings of all, so that vector must be complete before
            // this loop and stay alive until the spawn has returned.
            std::vector<char*> argv;
            for (std::string& arg : all)
                argv.push_back(arg.data());
            // The argument list has no length of its own and ends at this null pointer.
            argv.push_back(nullptr);
            pid_t pid = 0;
            // posix_spawn returns the error number itself, 0 for success. ASSERT_EQ cannot be used
            // here because it returns without a value, and this function returns one.
            EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
            posix_spawn_file_actions_destroy(&actions);
            return pid;
        }
        // Waits for the process to end and gives one number for both kinds of end, as a shell
        // does: the exit code, or 128 plus the signal. SIGKILL, which is 9, gives 137.
        static int wait(pid_t pid)
        {
            int status = 0;
            waitpid(pid, &status, 0);
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        // Writes an import document that sets id and trainer name of all four trades, with values
        // that tell which document they came from. document("one.json", 100) gives trade 2 the id
        // 102 and the trainer name "one2". The stream closes on return, so the caller gets a
        // finished file.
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

    // The two commands change different trades, but both names live in the same archive. A program
    // that wrote back an archive read before the other's commit would undo the other's name.
    TEST_F(TransactionTest, NameSetsOfTwoProgramsAtOnceKeepBoth)
    {
        const Rom rom = makeRom();
        for (int i = 0; i < 20; ++i) {
            // The digit changes from round to round, so a name left over from the round before
            // cannot pass for a successful set.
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
                hold.l_start = CartridgeHeader::kGameCodeOffset;
                hold.l_len = static_cast<off_t>(CartridgeHeader::kGameCodeLength);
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
            // Trade 1 tells which import came last, and the other trades must then agree with it.
            // Ids 101 and 202 side by side would be a mixture and fail at trade 2.
            const int base = record(rom, 1).value(RecordField::Id) == 101 ? 100 : 200;
            const std::string prefix = base == 100 ? "one" : "two";
            const auto now = names(rom);
            for (int trade = 1; trade <= 4; ++trade) {
                EXPECT_EQ(record(rom, trade).value(RecordField::Id),
                    static_cast<std::uint32_t>(base + trade))
                    << i;
                // Trainer names start at entry 4 of the list, after the nicknames. The prefix ties
                // them to the ids, so records and names must come from the same import.
                EXPECT_EQ(now[static_cast<std::size_t>(3 + trade)], prefix + std::to_string(trade))
                    << i;
            }
        }
    }

    // Killed inside a commit, at each of its steps: a child process runs the
    // set and stops itself there (SIGSTOP, which no signal hold defers), the
    // test sees on disk what the kill will leave, the journal and a ROM
    // half written, and kills it. The next command finds the name and the ID
    // together: as before, rolled back, or as after once the journal is gone.
    TEST_F(TransactionTest, AKillInsideACommitLeavesNameAndIdTogether)
    {
        const Rom rom = makeRom();
        const FileSpan names = namesSpan(rom);
        const FileSpan id = fieldSpan(rom, 1, RecordField::Id);
        const std::string journal = rom.path + ".quendle-journal";
        const std::vector<std::string> args { "set", rom.path, "1", "--nickname", "Alpha", "--id",
            "77" };
        using Spans = std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>>;
        const auto spans = [&] {
            return Spans { RomFixture::readBytes(
                               rom.path, names.offset, static_cast<std::size_t>(names.size)),
                RomFixture::readBytes(rom.path, id.offset, static_cast<std::size_t>(id.size)) };
        };
        const Spans before = spans();
        ASSERT_EQ(run(args).exitCode, 0);
        const Spans after = spans();
        ASSERT_NE(before.first, after.first);
        ASSERT_NE(before.second, after.second);

        enum class Held { Before, Torn, After };
        struct Step {
            FileOp op;
            int nth;
            bool journal; // on disk at the kill
            Held held; // the two places at the kill
            bool saved; // as after once the next command has run
        };
        const Step steps[] = {
            { FileOp::CreateFile, 1, false, Held::Before, false }, // the journal's part file
            { FileOp::Write, 1, true, Held::Before, false },
            { FileOp::Write, 2, true, Held::Torn, false },
            { FileOp::Flush, 1, true, Held::After, false },
            { FileOp::RemoveFile, 3, true, Held::After, false }, // the journal, after two of a part
            { FileOp::SyncFolder, 2, false, Held::After, true },
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(fileOpName(step.op)) + " " + std::to_string(step.nth));
            ASSERT_TRUE(rom.image.write(rom.path));
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                FaultyFileSystem files;
                files.hookBefore(step.op, step.nth, [] { ::raise(SIGSTOP); });
                std::vector<std::string> all { "quendle-trades" };
                all.insert(all.end(), args.begin(), args.end());
                std::vector<const char*> argv;
                for (const std::string& arg : all)
                    argv.push_back(arg.c_str());
                std::istringstream in;
                std::ostringstream out;
                std::ostringstream err;
                const int code = TradesCommand(files, in, out, err)
                                     .run(static_cast<int>(argv.size()), argv.data());
                ::_exit(code == 0 ? 20 : 21);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
            if (!WIFSTOPPED(status)) {
                ADD_FAILURE() << "the command ended before that step of its commit";
                continue;
            }
            // Stopped inside the commit: what the disk holds is what the kill leaves.
            EXPECT_EQ(::access(journal.c_str(), F_OK) == 0, step.journal);
            const Spans held = spans();
            switch (step.held) {
            case Held::Before:
                EXPECT_TRUE(held == before);
                break;
            case Held::After:
                EXPECT_TRUE(held == after);
                break;
            case Held::Torn:
                EXPECT_TRUE(held.first == before.first || held.first == after.first);
                EXPECT_TRUE(held.second == before.second || held.second == after.second);
                EXPECT_NE(held.first == after.first, held.second == after.second);
                break;
            }
            ::kill(pid, SIGKILL);
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

            const auto shown = run({ "show", rom.path });
            ASSERT_EQ(shown.exitCode, 0) << shown.err;
            EXPECT_EQ(shown.err.find("rolled back") != std::string::npos, step.journal)
                << shown.err;
            EXPECT_TRUE(spans() == (step.saved ? after : before));
            EXPECT_TRUE(onlyChanged(rom, { names, id }));
            EXPECT_EQ(::access(journal.c_str(), F_OK), -1);
        }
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
        // How the program ended is not checked, because its message may fail on the broken pipe.
        // What counts is that the ROM holds the whole import.
        wait(pid);
        for (int trade = 1; trade <= 4; ++trade)
            EXPECT_EQ(
                record(rom, trade).value(RecordField::Id), static_cast<std::uint32_t>(300 + trade));
    }

    // A named pipe that no program writes to: the import ends on its own,
    // with a message and status 3, where it used to wait for ever.
    TEST_F(TransactionTest, ImportFromANamedPipeWithoutAWriterEndsWithAMessage)
    {
        const Rom rom = makeRom();
        const std::string fifo = dir_.path("trades.json");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const std::string log = dir_.path("err.txt");
        const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(err, 0);
        const pid_t pid = start({ "import", rom.path, fifo }, err);
        ::close(err);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + ImportCommand::kWriterWait
            + std::chrono::seconds(10);
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                wait(pid);
                FAIL() << "the import still waits for a writer";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 3);
        std::ifstream in(log);
        const std::string said(
            (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(said.rfind("quendle-trades: ", 0), 0u) << said;
        EXPECT_NE(said.find("named pipe"), std::string::npos) << said;
        EXPECT_NE(said.find("nothing was read or written"), std::string::npos) << said;
        EXPECT_TRUE(unchanged(rom));
    }

    // With a writer the pipe reads as a file does, whether the writer is
    // there first or comes late, writes at once or in pieces, or keeps the
    // pipe open without a byte for longer than a missing writer is awaited.
    TEST_F(TransactionTest, ImportFromANamedPipeWithAWriterWorksAsFromAFile)
    {
        const Rom rom = makeRom();
        const std::string fifo = dir_.path("trades.json");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        struct Writer {
            const char* what;
            std::chrono::milliseconds late; // before opening the pipe
            std::chrono::milliseconds silent; // open, before the first byte
        };
        const Writer writers[] = {
            { "at once", {}, {} },
            { "late", std::chrono::milliseconds(300), {} },
            { "silent for longer than the wait", {},
                ImportCommand::kWriterWait + std::chrono::milliseconds(500) },
        };
        int id = 100;
        for (const Writer& writer : writers) {
            SCOPED_TRACE(writer.what);
            ++id;
            const std::string document = R"({"trades": [{"trade": 2, "id": )" + std::to_string(id)
                + R"(}, {"trade": 3, "nickname": "Pipey"}]})";
            std::thread feed([&] {
                // A reader that left early gives EPIPE, not a signal to the tests.
                sigset_t pipe;
                sigemptyset(&pipe);
                sigaddset(&pipe, SIGPIPE);
                pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
                std::this_thread::sleep_for(writer.late);
                const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
                if (fd < 0)
                    return;
                std::this_thread::sleep_for(writer.silent);
                const std::size_t half = document.size() / 2;
                EXPECT_EQ(::write(fd, document.data(), half), static_cast<ssize_t>(half));
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                EXPECT_EQ(::write(fd, document.data() + half, document.size() - half),
                    static_cast<ssize_t>(document.size() - half));
                ::close(fd);
            });
            const auto result = run({ "import", rom.path, fifo });
            // A writer still waiting for a reader is let through, so that a
            // failed run fails the test instead of hanging it.
            const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            feed.join();
            ::close(reader);
            ASSERT_EQ(result.exitCode, 0) << result.err;
            EXPECT_EQ(record(rom, 2).value(RecordField::Id), static_cast<std::uint32_t>(id));
            EXPECT_EQ(names(rom)[2], "Pipey");
        }
    }

    TEST_F(TransactionTest, OutputWritesANewFileAndLeavesTheOriginalAsItWas)
    {
        const Rom rom = makeRom();
        const std::string copy = dir_.path("copy.nds");
        const auto result = run(
            { "set", rom.path, "2", "--id", "4321", "--nickname", "Chatty", "--output", copy });
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(unchanged(rom));
        // Compares the copy with the original image outside the two spans the command may change,
        // the id of trade 2 and the names. nullopt means that no other byte differs.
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
        // The copy has its records at the same offsets, so the description of the original serves
        // for reading it once the path is changed.
        Rom copied = rom;
        copied.path = copy;
        EXPECT_EQ(record(copied, 4).value(RecordField::Id), 504u);
        // The first command had set 4321 here. The value is now 500 + 2, taken from the document.
        EXPECT_EQ(record(copied, 2).value(RecordField::Id), 502u);
    }

    TEST_F(TransactionTest, OutputRefusesTheOriginalUnderAnyName)
    {
        const Rom rom = makeRom();
        const std::string link = dir_.path("link.nds");
        // A hard link is the same file under another path, so comparing the path strings would not
        // recognise it.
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
        // "DIR" for a folder, "ZERO" for /dev/zero, "BIG" for 1 MiB and one,
        // "EMPTIES" for 1 MiB of empty objects
        const char* file;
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
        } else if (file == "EMPTIES") {
            // As long as a document may be, in objects of nothing.
            std::string text = "{\"trades\": [{}";
            while (text.size() + 5 <= (1u << 20))
                text += ",{}";
            file = dir_.path("empties.json");
            std::ofstream(file) << text << "]}";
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
            BadInput { "AMebibyteOfEmptyObjects", "EMPTIES", "", 1,
                "every entry of \"trades\" must be an object with \"trade\": 1 to 4" },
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
        // ulimit counts in KiB, so the cap is about 98 MiB, while 64 MiB as hex digits take at
        // least 128 MiB. The limit holds for this shell and the program that replaces it through
        // exec, not for the test.
        const std::string command = "ulimit -v 100000 && exec '" QUENDLE_TRADES_PROGRAM "' read '"
            + rom.path + "' 0 " + std::to_string(rom.image.size()) + " > /dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

} // namespace

} // namespace quendle
