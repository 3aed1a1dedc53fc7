// ours
#include "CliTest.h"
#include "GameRomFixture.h"
#include "RomFixture.h"

// std
#include <fstream>
#include <nlohmann/json.hpp>

// POSIX
#include <sys/stat.h>

namespace quendle {

namespace {

    // How a build script meets the program: its messages, its quiet mode, the
    // stream its changes go to, its JSON and one change set for many ROMs.
    class ScriptingTest : public CliTest { };

    // Provokes failures at different points, from an unknown command through bad arguments to
    // files that do not exist, and requires the program's name at the start of each message
    // whichever point it comes from.
    TEST_F(ScriptingTest, EveryMessageNamesTheProgramAndAnUnknownCommandNamesTheKnownOnes)
    {
        const Rom rom = makeRom();
        const std::vector<std::vector<std::string>> runs {
            { "frobnicate", rom.path },
            { "set", rom.path, "9" },
            { "show" },
            { "set", rom.path, "1", "--species-of-the-day", "4" },
            { "import", rom.path, dir_.path("missing.json") },
            { "show", dir_.path("missing.nds") },
        };
        for (const auto& args : runs) {
            const auto result = run(args);
            EXPECT_NE(result.exitCode, 0) << args[0];
            std::size_t at = 0;
            // Walks standard error line by line. When the last line has no line break, find
            // returns npos: substr then takes the rest of the text and the position is set to the
            // end, which stops the loop.
            while (at < result.err.size()) {
                const std::size_t end = result.err.find('\n', at);
                const std::string line = result.err.substr(at, end - at);
                // Continuation lines of one message are indented.
                if (!line.empty() && line[0] != ' ') {
                    EXPECT_EQ(line.rfind("quendle-trades: ", 0), 0u) << line;
                }
                at = end == std::string::npos ? result.err.size() : end + 1;
            }
        }
        // The loop above only asks for a code other than 0. This run pins it to 2, the code for a
        // command line that cannot be understood, against 1 for a refused value.
        const auto unknown = run({ "frobnicate", rom.path });
        EXPECT_EQ(unknown.exitCode, 2);
        EXPECT_NE(unknown.err.find("\"frobnicate\" is not a command"), std::string::npos)
            << unknown.err;
        // A command added to the program belongs in this list as well, or its absence from the
        // message goes unnoticed.
        for (const char* known : { "show", "export", "set", "import", "apply", "read", "write" })
            EXPECT_NE(unknown.err.find(known), std::string::npos) << known;
    }

    TEST_F(ScriptingTest, QuietKeepsOnlyErrorsAndTheChangesGoToStandardOutput)
    {
        const Rom rom = makeRom();
        // The dry run has to come first. It leaves the ID at 19248, so the real run prints the
        // very same line; in the other order the dry run would start from 777 and find nothing to
        // change.
        for (bool dryRun : { true, false }) {
            std::vector<std::string> args { "set", rom.path, "3", "--id", "777" };
            if (dryRun)
                args.push_back("--dry-run");
            const auto loud = run(args);
            ASSERT_EQ(loud.exitCode, 0) << loud.err;
            EXPECT_EQ(loud.out, "trade 3: id 19248 -> 777\n") << dryRun;
            // Shows that there is normally something on standard error, without which the check
            // for quiet below would prove nothing.
            EXPECT_FALSE(loud.err.empty());
        }
        // Puts the original bytes back after the real run above.
        ASSERT_TRUE(rom.image.write(rom.path));
        // Each spelling gets its own value, 778 for -q and 779 for --quiet. With one value for
        // both, the second run would find it already stored and have no change to print.
        int id = 778;
        for (const char* quiet : { "-q", "--quiet" }) {
            const std::string value = std::to_string(id++);
            const auto result = run({ quiet, "set", rom.path, "3", "--id", value });
            ASSERT_EQ(result.exitCode, 0) << result.err;
            EXPECT_EQ(result.err, "");
            EXPECT_NE(result.out.find("-> " + value), std::string::npos);
            // 70000 is above the 65535 an ID can hold, so this fails, and quiet must not swallow
            // the reason.
            const auto failed = run({ quiet, "set", rom.path, "3", "--id", "70000" });
            EXPECT_EQ(failed.exitCode, 1);
            EXPECT_NE(failed.err.find("quendle-trades: "), std::string::npos);
        }
        const auto version = run({ "-V" });
        EXPECT_EQ(version.exitCode, 0);
        // The short and the long option are compared with each other, so no version number has to
        // be kept up to date here.
        EXPECT_EQ(version.out, run({ "--version" }).out);
        EXPECT_EQ(version.out.rfind("quendle-trades ", 0), 0u);
    }

    TEST_F(ScriptingTest, TheJsonCarriesItsFormatAndItsErrorsSayWhereInPlainWords)
    {
        const Rom rom = makeRom();
        const auto exported = run({ "export", rom.path });
        ASSERT_EQ(exported.exitCode, 0);
        // parse throws on text that is not valid JSON, so standard output must hold the document
        // and nothing else.
        const auto doc = nlohmann::json::parse(exported.out);
        EXPECT_EQ(doc["format"], 1);
        const std::string file = dir_.path("broken.json");
        // The comma between 1 and "id" is missing on the third line of the document, which is the
        // line the message has to give.
        std::ofstream(file) << "{\n  \"trades\": [\n    {\"trade\": 1 \"id\": 5}\n  ]\n}\n";
        const auto broken = run({ "import", rom.path, file });
        EXPECT_EQ(broken.exitCode, 1);
        EXPECT_NE(broken.err.find("line 3, column"), std::string::npos) << broken.err;
        // These two are words from the JSON library's own exception text. The user is to get the
        // position without them.
        EXPECT_EQ(broken.err.find("json.exception"), std::string::npos) << broken.err;
        EXPECT_EQ(broken.err.find("parse_error"), std::string::npos) << broken.err;
        // Opening the stream again empties the file first, so the broken document is fully
        // replaced. The list of trades is empty, which leaves the format number as the only thing
        // to object to.
        std::ofstream(file) << R"({"format": 2, "trades": []})";
        const auto later = run({ "import", rom.path, file });
        EXPECT_EQ(later.exitCode, 1);
        EXPECT_NE(later.err.find("format"), std::string::npos) << later.err;
        // One comparison covers both failed imports.
        EXPECT_TRUE(unchanged(rom));
    }

    TEST_F(ScriptingTest, ApplyGivesEachRomItsOwnTransactionAndLineAndExitsWithTheWorst)
    {
        const Rom first = makeRom();
        const Rom second = makeRom();
        // ADAX is the code of no game in the table, so this ROM is refused for what it is, while
        // the next one is refused for its damaged trade archive.
        const Rom other = makeRom(
            TradeRomLayouts::Layout::Shipped, MessageArchiveFixture::Names::WithSpareRoom, "ADAX");
        const Rom broken = makeRom(TradeRomLayouts::Layout::ArchiveCut);
        const std::string changes = dir_.path("changes.json");
        // One change lies in a trade record and the other in the message archive. "2 changed"
        // therefore counts across both files of a ROM.
        std::ofstream(changes) << R"({"format": 1, "trades": [{"trade": 2, "id": 4242},
            {"trade": 4, "trainer_name": "Minnie"}]})";
        // A ROM that is refused stands between the two good ones, so the second can only be saved
        // if a refusal does not end the run.
        const auto result = run({ "apply", changes, first.path, other.path, second.path,
            broken.path, dir_.path("missing.nds") });
        // A refused ROM alone gives 1, as the test with two games shows. The file that does not
        // exist raises the result to 3.
        EXPECT_EQ(result.exitCode, 3) << result.err;
        // One line a ROM, in order: the saved ones on standard output.
        EXPECT_EQ(
            result.out, first.path + ": saved, 2 changed\n" + second.path + ": saved, 2 changed\n");
        EXPECT_NE(result.err.find(other.path + ": refused"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(broken.path + ": refused"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("missing.nds: failed"), std::string::npos) << result.err;
        for (const Rom* rom : { &first, &second }) {
            EXPECT_EQ(record(*rom, 2).value(RecordField::Id), 4242u);
            // The list holds the four nicknames first and the four trainers after them, so trade
            // 4's trainer is at 4 + 3 = 7.
            EXPECT_EQ(names(*rom)[7], "Minnie");
        }
        EXPECT_TRUE(unchanged(other));
        EXPECT_TRUE(unchanged(broken));
        // Again: nothing left to change, exit 0 for all.
        const auto again = run({ "apply", changes, first.path, second.path });
        // A ROM that already holds the values counts as a success, and its line goes to standard
        // output like that of a saved one.
        EXPECT_EQ(again.exitCode, 0);
        EXPECT_EQ(again.out, first.path + ": unchanged\n" + second.path + ": unchanged\n");
    }

    // One document over ROMs of two games: each game reads it with its own
    // records and lists, and each ROM is compared with what it holds.
    TEST_F(ScriptingTest, ApplyReadsTheDocumentForEachGameAndEachRom)
    {
        const auto heartGold = GameRomFixture::make("IPKE");
        const auto diamond = GameRomFixture::make("ADAE");
        const std::string first = dir_.path("first.nds");
        const std::string diamondPath = dir_.path("diamond.nds");
        // Diamond stands between two copies of HeartGold, so what was read for one game would be
        // caught if it were used for the next.
        const std::string second = dir_.path("second.nds");
        ASSERT_TRUE(heartGold.image.write(first));
        ASSERT_TRUE(diamond.image.write(diamondPath));
        ASSERT_TRUE(heartGold.image.write(second));
        // Row 468 of HeartGold's items, which Diamond's list does not reach.
        const std::string changes = dir_.path("changes.json");
        // Both values suit HeartGold and both fail for Diamond, each for its own reason: the item
        // is not in its list and the field is not in its records.
        std::ofstream(changes) << R"({"format": 1, "trades": [
            {"trade": 1, "held_item": "apricornbox", "sheen": 7}]})";
        // The only bytes of trade 1 that may differ: two for the held item at 0x3C and four for
        // the sheen at 0x44.
        const std::vector<FileSpan> fields { { heartGold.records[0] + 0x3C, 2 },
            { heartGold.records[0] + 0x44, 4 } };
        const auto result = run({ "apply", changes, first, diamondPath, second });
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_EQ(result.out, first + ": saved, 2 changed\n" + second + ": saved, 2 changed\n");
        EXPECT_NE(result.err.find(diamondPath + ": refused"), std::string::npos) << result.err;
        // Both problems of the trade are looked for, so reporting must not stop at the first.
        EXPECT_NE(result.err.find("held_item: Held item: no held item is named \"apricornbox\""),
            std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find("sheen: the records of Pokémon Diamond have no such field"),
            std::string::npos)
            << result.err;
        for (const std::string& path : { first, second }) {
            std::ifstream file(path, std::ios::binary);
            file.seekg(heartGold.records[0] + 0x3C);
            // Twelve bytes from 0x3C reach up to 0x47 and so take in both fields. The sheen starts
            // at index 0x44 - 0x3C = 8.
            unsigned char bytes[12] {};
            file.read(reinterpret_cast<char*>(bytes), sizeof bytes);
            // The item is stored low byte first: 468 is 0x1D4, in the file as D4 01.
            EXPECT_EQ(bytes[0] | bytes[1] << 8, 468) << path;
            EXPECT_EQ(bytes[8], 7) << path;
            EXPECT_EQ(heartGold.image.firstDifference(path, fields), std::nullopt) << path;
        }
        EXPECT_EQ(diamond.image.firstDifference(diamondPath), std::nullopt);

        // Only the second ROM goes back to its first state. The same document must then find
        // nothing to do in one and two changes in the other.
        ASSERT_TRUE(heartGold.image.write(second));
        const auto again = run({ "apply", changes, first, second });
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(again.out, first + ": unchanged\n" + second + ": saved, 2 changed\n");
    }

    TEST_F(ScriptingTest, ASpeciesChangeShowsAndWritesWhatTheTraderSays)
    {
        const std::string path = dir_.path("dialogue.nds");
        const auto made = GameRomFixture::make("ADAE");
        ASSERT_TRUE(made.image.write(path));
        // The dry run comes before the real ones, so the text it shows under "before" is still the
        // one the ROM was built with.
        const auto planned = run({ "set", path, "1", "--offered", "Pikachu", "--dry-run" });
        ASSERT_EQ(planned.exitCode, 0) << planned.err;
        EXPECT_NE(planned.out.find("trade 1: dialogue text 67:"), std::string::npos) << planned.out;
        EXPECT_NE(planned.out.find("  before: "), std::string::npos);
        EXPECT_NE(planned.out.find("PIKACHU"), std::string::npos);
        EXPECT_EQ(made.image.firstDifference(path), std::nullopt);

        const auto without = run({ "set", path, "1", "--offered", "Pikachu", "--no-dialogue" });
        ASSERT_EQ(without.exitCode, 0) << without.err;
        EXPECT_EQ(without.out.find("dialogue"), std::string::npos) << without.out;
        // Without the dialogue only the two bytes of the offered species may differ, at the start
        // of trade 1's record.
        EXPECT_EQ(made.image.firstDifference(path, { { made.records[0], 2 } }), std::nullopt);

        // The ROM is written afresh because it already offers Pikachu by now, and the next set
        // would otherwise bring no change of species.
        ASSERT_TRUE(made.image.write(path));
        const auto with = run({ "set", path, "1", "--offered", "Pikachu" });
        ASSERT_EQ(with.exitCode, 0) << with.err;
        EXPECT_NE(with.out.find("dialogue text 67:"), std::string::npos);
        const auto again = run({ "set", path, "1", "--offered", "Abra", "--dry-run" });
        // What was written now names Pikachu, and would go back to Abra.
        EXPECT_NE(again.out.find("ABRA"), std::string::npos) << again.out;
    }

    // Bank 67 holds what the trader of trade 1 says, and it cannot be read:
    // a set, an import and an apply that change the species write nothing,
    // say which bank, and say how to change the trade without it.
    TEST_F(ScriptingTest, ASpeciesChangeWithADamagedDialogueBankWritesNothingAndSaysWhy)
    {
        const std::string path = dir_.path("damaged.nds");
        // Not const, because the damage is put into the image itself. All later comparisons are
        // thus against the damaged ROM, not the good one.
        auto made = GameRomFixture::make("ADAE");
        const auto& archive = made.image.files.at(std::string(made.game->namesArchive));
        // A NARC archive starts with a header of 16 bytes, then 12 bytes that open its file table,
        // then 8 bytes for each file: start and end. Bank 67's end is therefore at 16 + 12 + 536 +
        // 4 = 568. The bytes make it 0x0FFFFFFF, far outside the archive, while the other entries
        // stay as they were.
        made.image.put(archive.span.offset + 16 + 12 + 8 * 67 + 4, { 0xFF, 0xFF, 0xFF, 0x0F });
        ASSERT_TRUE(made.image.write(path));
        const std::string document = dir_.path("species.json");
        // Trade 2's ID has nothing to do with the dialogue. It is there to show that a refusal
        // holds back the whole document, and that it is written once the dialogue is left out.
        std::ofstream(document) << R"({"trades": [{"trade": 1, "offered_species": "Pikachu"},
            {"trade": 2, "id": 4321}]})";
        // The type is spelled out for each command because a loop over a braced list needs
        // elements of one type.
        for (const std::vector<std::string>& command :
            { std::vector<std::string> { "set", path, "1", "--offered", "Pikachu", "--id", "7" },
                std::vector<std::string> { "import", path, document },
                std::vector<std::string> { "apply", document, path } }) {
            SCOPED_TRACE(command[0]);
            const auto refused = run(command);
            EXPECT_EQ(refused.exitCode, 1) << refused.err;
            EXPECT_NE(refused.err.find("bank 67"), std::string::npos) << refused.err;
            EXPECT_NE(refused.err.find("Nothing was written"), std::string::npos) << refused.err;
            EXPECT_NE(refused.err.find("--no-dialogue"), std::string::npos) << refused.err;
            EXPECT_EQ(refused.err.find("Saved"), std::string::npos) << refused.err;
            // Checked after each command, so a write is put down to the command that made it.
            EXPECT_EQ(made.image.firstDifference(path), std::nullopt);
        }
        std::vector<std::string> without { "import", path, document, "--no-dialogue" };
        const auto saved = run(without);
        ASSERT_EQ(saved.exitCode, 0) << saved.err;
        // The listed stretches may differ, everything else must not: trade 1's offered species,
        // trade 2's ID at 0x20 of its record, and the file of the names.
        EXPECT_EQ(made.image.firstDifference(path,
                      { { made.records[0], 2 }, { made.records[1] + 0x20, 2 }, made.namesFile }),
            std::nullopt);
    }

} // namespace

} // namespace quendle
