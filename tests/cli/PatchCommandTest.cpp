// ours
#include "BpsModel.h"
#include "CliTest.h"
#include "GameRomFixture.h"
#include "RomFixture.h"

// std
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// POSIX
#include <unistd.h>

namespace quendle {
namespace {

    using Bytes = std::vector<std::uint8_t>;

    // Sharing a hack: a change written as a patch holds exactly what the
    // command writes in place; patches made and applied between files; and
    // what differs between two ROMs, with diff(1)'s exit codes.
    class PatchCommandTest : public CliTest {
    protected:
        // Reads a file in full, so that ROMs and patches can be compared byte for byte in memory.
        static Bytes whole(const std::string& path)
        {
            return RomFixture::readBytes(
                path, 0, static_cast<std::size_t>(RomFixture::fileSize(path)));
        }
        // Replaces what the file held. The stream is a temporary, closed at the end of the
        // statement, so a command run next sees the bytes on disk.
        static void write(const std::string& path, const Bytes& bytes)
        {
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<std::streamsize>(bytes.size()));
        }
        // Asks only whether the path is there, not whether it can be read.
        static bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }
        // Writes a ROM of the given game code into the test's directory and returns its path. Two
        // calls with the same code give the same bytes, which the tests rely on for their pairs of
        // original and edited ROM.
        std::string game(const char* code, const char* name, bool trimmed = false)
        {
            const std::string path = dir_.path(name);
            GameRomFixture::Rom rom = GameRomFixture::make(code);
            EXPECT_TRUE(rom.image.write(path));
            if (trimmed) {
                // Cut after the last file: a move must grow the ROM.
                Bytes bytes = whole(path);
                // Rounds the end of the last file up to a multiple of 0x200: an end of 0x1234
                // gives 0x1400, and one already on a multiple stays.
                bytes.resize(
                    static_cast<std::size_t>((rom.image.lastUsed() + 0x1FF) / 0x200 * 0x200));
                write(path, bytes);
            }
            return path;
        }
    };

    TEST_F(PatchCommandTest, APatchHoldsExactlyWhatTheCommandWritesInPlace)
    {
        // Input for the import case, which changes a different field in each of four trades.
        const std::string doc = dir_.path("four.json");
        {
            std::ofstream(doc)
                << R"({"format": 1, "trades": [)"
                << R"({"trade": 1, "id": 101}, {"trade": 2, "id": 102},)"
                << R"({"trade": 3, "held_item": 1}, {"trade": 4, "nickname": "Fin"}]})";
        }
        // One command, run twice: once in place and once with --patch on an equal ROM.
        struct Case {
            const char* name;
            const char* code;
            bool trimmed;
            std::vector<std::string> args; // after the ROM
            std::int64_t most; // bytes the patch may take
            // A first growth moves the archive past the last file beforehand,
            // so that this one grows it where it stands.
            bool grownBefore = false;
        };
        // The second argument of each command is the ROM's place and is filled in by the loop. The
        // limits follow the size of the change, from 256 bytes for one number to 64 KiB where an
        // archive moves; a patch that carried much of the ROM would break them.
        const Case cases[] = {
            { "one field", "ADAE", false, { "set", "", "2", "--id", "4321" }, 256 },
            { "names in place", "ADAE", false, { "set", "", "1", "--nickname", "Kaz" }, 1024 },
            { "names that move the archive", "IPKE", false,
                { "set", "", "1", "--nickname", "Longername", "--trainer", "Longnam" }, 64 * 1024 },
            { "dialogue", "IPKE", false, { "set", "", "2", "--offered", "Pikachu" }, 64 * 1024 },
            { "an import", "ADAE", false, { "import", "", doc }, 4096 },
            { "an archive that grows where it stands", "IPKE", false,
                { "set", "", "3", "--nickname", "Longername" }, 16 * 1024, true },
            { "a trimmed ROM that grows", "CPUE", true,
                { "set", "", "1", "--nickname", "Longername" }, 64 * 1024 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Two equal ROMs, written afresh for each case under the same names.
            const std::string original = game(c.code, "original.nds", c.trimmed);
            const std::string inPlace = game(c.code, "in-place.nds", c.trimmed);
            if (c.grownBefore) {
                // Both copies get the same growth, or they would differ before the command under
                // test has run.
                for (const std::string& rom : { original, inPlace })
                    ASSERT_EQ(run({ "set", rom, "1", "--nickname", "Longername" }).exitCode, 0);
            }
            const std::string patch = dir_.path("change.bps");
            ::unlink(patch.c_str());
            // Taken after any earlier growth, since this is the state the patch applies to.
            const Bytes before = whole(original);
            std::vector<std::string> args = c.args;
            // First the plain command on one copy, which gives the bytes to expect; then the same
            // arguments with --patch on the other, which must stay as it was.
            args[1] = inPlace;
            ASSERT_EQ(run(args).exitCode, 0);
            args[1] = original;
            args.insert(args.end(), { "--patch", patch });
            const auto result = run(args);
            ASSERT_EQ(result.exitCode, 0) << result.err;
            EXPECT_NE(result.err.find("Wrote the patch"), std::string::npos) << result.err;
            EXPECT_EQ(whole(original), before);
            EXPECT_LT(RomFixture::fileSize(patch), c.most);
            // The patch is applied here through BpsModel, not by the apply-patch command, so this
            // test does not hang on that command being right.
            EXPECT_EQ(BpsModel::applied(whole(patch), before), whole(inPlace));
            // Neither the patch's own working file nor the one for the edited ROM may be left once
            // the command has succeeded.
            EXPECT_FALSE(exists(patch + ".quendle-part"));
            EXPECT_FALSE(exists(patch + ".quendle-edited.quendle-part"));
        }
    }

    // On ROMs another tool rebuilt (the trade file moved): apply-patch gives
    // back what make-patch was made from, and refuses what it cannot apply
    // with nothing written.
    TEST_F(PatchCommandTest, ApplyPatchRoundTripsMakePatchAndRefusesWithNothingWritten)
    {
        // Two equal ROMs, of which only the second is edited; the first is the source for both
        // commands and must never change.
        const Rom original = makeRom(TradeRomLayouts::Layout::Moved);
        const Rom edited = makeRom(TradeRomLayouts::Layout::Moved);
        ASSERT_EQ(
            run({ "set", edited.path, "3", "--item", "Master Ball", "--nickname", "Gas" }).exitCode,
            0);
        const std::string patch = dir_.path("hack.bps");
        const auto made = run({ "make-patch", original.path, edited.path, "-o", patch });
        ASSERT_EQ(made.exitCode, 0) << made.err;
        const std::string output = dir_.path("patched.nds");
        const auto applied = run({ "apply-patch", original.path, patch, "-o", output });
        ASSERT_EQ(applied.exitCode, 0) << applied.err;
        EXPECT_TRUE(sameBytes(output, edited.path));
        EXPECT_TRUE(unchanged(original));

        // Kept in memory because the cases below overwrite the patch file.
        const Bytes good = whole(patch);
        Bytes badCrc = good;
        // Flips a single bit in the middle. A BPS patch ends with a CRC32 over itself, and that
        // checksum catches any one flipped bit.
        badCrc[good.size() / 2] ^= 0x40;
        struct Refused {
            const char* name;
            Bytes patch;
            std::string source;
            const char* says;
        };
        // The wrong source is the edited ROM: the same game, but not the bytes the patch was made
        // from. Cutting seven bytes off the end reaches into the three CRC32 values that close a
        // BPS file.
        const Refused cases[] = {
            { "a wrong source", good, edited.path, "CRC32" },
            { "a truncated patch", Bytes(good.begin(), good.end() - 7), original.path, "" },
            { "a bad CRC", badCrc, original.path, "damaged" },
        };
        for (const Refused& c : cases) {
            SCOPED_TRACE(c.name);
            write(patch, c.patch);
            ::unlink(output.c_str());
            // The output of the run before has been removed by now, so a file found there
            // afterwards could only come from the refused run.
            const Bytes source = whole(c.source);
            const auto result = run({ "apply-patch", c.source, patch, "-o", output });
            EXPECT_EQ(result.exitCode, 1) << result.err;
            EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
            EXPECT_NE(result.err.find("Nothing was written"), std::string::npos) << result.err;
            // Checked on disk as well, as the message alone would not prove that nothing was
            // written.
            EXPECT_FALSE(exists(output));
            EXPECT_FALSE(exists(output + ".quendle-part"));
            EXPECT_EQ(whole(c.source), source);
        }
        // Between two games no patch is made.
        const std::string heartGold = game("IPKE", "hg.nds");
        const std::string none = dir_.path("none.bps");
        // The refusal must name both game codes, and come before the output file is made.
        const auto twoGames = run({ "make-patch", original.path, heartGold, "-o", none });
        EXPECT_EQ(twoGames.exitCode, 1) << twoGames.err;
        EXPECT_NE(twoGames.err.find("two games (ADAE and IPKE)"), std::string::npos)
            << twoGames.err;
        EXPECT_FALSE(exists(none));
        // Never into the ROM itself.
        write(patch, good);
        // The good patch was put back first, as the last case left the damaged one in its place.
        // The refusal is therefore due to the output path and not to the patch.
        EXPECT_EQ(run({ "apply-patch", original.path, patch, "-o", original.path }).exitCode, 1);
        EXPECT_TRUE(unchanged(original));
    }

    TEST_F(PatchCommandTest, DiffShowsEachKindOfDifferenceWithDiffsExitCodes)
    {
        // Equal at first; the two set commands then change only b, so each line of the diff can be
        // traced to an argument given here.
        const std::string a = game("IPKE", "a.nds");
        const std::string b = game("IPKE", "b.nds");
        ASSERT_EQ(
            run({ "set", b, "1", "--item", "Master Ball", "--nickname", "Rocko" }).exitCode, 0);
        ASSERT_EQ(run({ "set", b, "2", "--offered", "Pikachu" }).exitCode, 0);
        const auto shown = run({ "diff", a, b });
        // As with diff(1), 1 means that differences were found, not that the command failed.
        EXPECT_EQ(shown.exitCode, 1) << shown.err;
        EXPECT_NE(
            shown.out.find("trade 1: held item Persim Berry -> Master Ball\n"), std::string::npos)
            << shown.out;
        EXPECT_NE(shown.out.find("trade 1: nickname \"Rocky\" -> \"Rocko\"\n"), std::string::npos)
            << shown.out;
        EXPECT_NE(shown.out.find("trade 2: offered species Machop -> Pikachu\n"), std::string::npos)
            << shown.out;
        // A single --offered shows up twice: as the species, and in the dialogue that names it.
        EXPECT_NE(shown.out.find("trade 2: dialogue text 596:9\n"), std::string::npos) << shown.out;
        EXPECT_NE(shown.out.find("my PIKACHU?"), std::string::npos) << shown.out;
        const auto json = run({ "diff", "--json", a, b });
        // The form of the output must not alter the exit code.
        EXPECT_EQ(json.exitCode, 1);
        EXPECT_NE(json.out.find(R"("field": "held_item")"), std::string::npos) << json.out;
        EXPECT_NE(json.out.find(R"("format": 1)"), std::string::npos) << json.out;

        struct Case {
            const char* name;
            std::vector<std::string> args;
            int exitCode;
        };
        const std::string diamond = game("ADAE", "d.nds");
        const std::string notRom = dir_.path("notes.txt");
        write(notRom, Bytes(1000, 'x'));
        // 0 is for equal content, even under two paths, and 2 for a comparison that could not be
        // made: another game, a file that is no ROM or is missing, or too few arguments.
        const Case cases[] = {
            { "the same ROM", { "diff", a, a }, 0 },
            { "the same bytes", { "diff", a, game("IPKE", "c.nds") }, 0 },
            { "two games", { "diff", a, diamond }, 2 },
            { "not a ROM", { "diff", a, notRom }, 2 },
            { "no such file", { "diff", a, dir_.path("none.nds") }, 2 },
            { "usage", { "diff", a }, 2 },
        };
        for (const Case& c : cases) {
            const auto result = run(c.args);
            EXPECT_EQ(result.exitCode, c.exitCode) << c.name << ": " << result.err;
            // Equal ROMs print nothing at all, so a script can go by the output as well as by the
            // code.
            if (c.exitCode == 0) {
                EXPECT_EQ(result.out, "") << c.name;
            }
        }
    }

} // namespace
} // namespace quendle
