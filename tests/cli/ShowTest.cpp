// ours
#include "CliTest.h"
#include "GameTable.h"
#include "Personality.h"
#include "Version.h"

// std
#include <sstream>

// nlohmann
#include <nlohmann/json.hpp>

namespace quendle {

namespace {

    using json = nlohmann::json;
    using Layout = TradeRomLayouts::Layout;

    // The table row of a trade, whatever the column widths.
    std::vector<std::string> cellsOf(const std::string& out, const std::string& trade)
    {
        // Yields the cells of the first line that starts with the trade number, or an empty vector
        // when no line does. Callers compare it whole or check its size before they index it.
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            // The two spaces belong to the match: "1" finds "1  Oreburgh City" but would pass over
            // a line starting "10  ".
            if (line.rfind(trade + "  ", 0) != 0)
                continue;
            std::vector<std::string> cells;
            std::size_t at = 0;
            while (at < line.size()) {
                // Only a run of two or more spaces ends a cell, so "Oreburgh City" stays whole
                // while the padding after it splits. On the last cell end is npos, and end - at is
                // then a huge count that substr cuts off at the end of the line.
                const auto end = line.find("  ", at);
                cells.push_back(line.substr(at, end - at));
                if (end == std::string::npos)
                    break;
                // Skips the rest of the padding, whatever its width. If nothing but spaces
                // follows, at becomes npos and the loop condition ends the split without adding an
                // empty cell.
                at = line.find_first_not_of(' ', end);
            }
            return cells;
        }
        return {};
    }

    class ShowTest : public CliTest { };

    TEST_F(ShowTest, TableShowsTheShippedTradesByName)
    {
        const Rom rom = makeRom();
        const auto result = run({ "show", rom.path });
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_NE(result.out.find("Pokémon Diamond (ADAE)"), std::string::npos);
        // Cells run in column order: trade, place, requested species, offered species, held item,
        // ID number. The first cell is also the key the row is looked up by.
        const std::vector<std::vector<std::string>> expected {
            { "1", "Oreburgh City", "Machop", "Abra", "Oran Berry", "25643" },
            { "2", "Eterna City", "Buizel", "Chatot", "Leppa Berry", "44142" },
            { "3", "Snowpoint City", "Medicham", "Haunter", "Everstone", "19248" },
            { "4", "Route 226", "Finneon", "Magikarp", "Lum Berry", "53277" },
        };
        for (const auto& row : expected)
            EXPECT_EQ(cellsOf(result.out, row[0]), row);
        EXPECT_NE(result.out.find("Nickname:        \"Kazza\""), std::string::npos);
        // Showing is a read: the ROM has to be the same after the run as before it.
        EXPECT_TRUE(unchanged(rom));
    }

    TEST_F(ShowTest, JsonAndExportGiveEveryFieldWithNumbersAndNames)
    {
        const Rom rom = makeRom();
        const auto shown = run({ "show", "--json", rom.path });
        const auto exported = run({ "export", rom.path });
        ASSERT_EQ(shown.exitCode, 0) << shown.err;
        ASSERT_EQ(exported.exitCode, 0) << exported.err;
        // Both commands must print the same text, byte for byte. That is why parsing one of the
        // two outputs is enough for the rest of the test.
        EXPECT_EQ(shown.out, exported.out);
        const json doc = json::parse(exported.out);
        // The whole object is compared, so an extra key fails as surely as a wrong value, and
        // region has to be present as null rather than left out.
        EXPECT_EQ(doc["game"],
            (json { { "code", "ADAE" }, { "name", "Pokémon Diamond" }, { "language", "English" },
                { "region", nullptr } }));
        // Must be an ASSERT, since the loop below indexes trades 0 to 3.
        ASSERT_EQ(doc["trades"].size(), 4u);
        const auto shipped = RomFixture::shippedTrades();
        const auto names = MessageArchiveFixture::shippedNames();
        for (int trade = 1; trade <= 4; ++trade) {
            SCOPED_TRACE(trade);
            // Trades are numbered from 1 and the array from 0, so trade 4 is element 3. The
            // document is const, so this look-up cannot insert a null for a missing key; the key
            // has to be there.
            const json& t = doc["trades"][trade - 1];
            const auto& values = shipped[static_cast<std::size_t>(trade - 1)];
            const TradeRecord stored = record(rom, trade);
            EXPECT_EQ(t["trade"], trade);
            EXPECT_EQ(t["requested_species"]["value"], values.requestedSpecies);
            EXPECT_EQ(t["offered_species"]["value"], values.offeredSpecies);
            EXPECT_EQ(t["held_item"]["value"], values.heldItem);
            EXPECT_EQ(t["id"], values.idNo);
            // Nothing in the record is hidden, the unread fields included.
            for (const auto& info : TradeRecord::fields()) {
                const json& item = t[std::string(info.name)];
                // A field is written either as a bare number or as an object with value and name.
                // Taking value from the objects lets one comparison serve both forms.
                EXPECT_EQ(item.is_object() ? item["value"] : item, stored.value(info.field))
                    << info.name;
            }
            const auto personality = stored.value(RecordField::Personality);
            // The nature is not taken from a field of its own here but derived as the remainder by
            // 25: a personality of 52 would give nature 2.
            EXPECT_EQ(t["nature"]["value"], personality % 25);
            // Shininess depends on the personality together with both ID numbers, so it is worked
            // out again from the stored record. The casts narrow the field values to the 16 bits
            // the check takes.
            EXPECT_EQ(t["shiny"],
                Personality::isShiny(personality,
                    static_cast<std::uint16_t>(stored.value(RecordField::Id)),
                    static_cast<std::uint16_t>(stored.value(RecordField::SecretId))));
            // The names list holds the four nicknames first and the four trainer names after them:
            // trade 1 uses entries 0 and 4, trade 4 uses entries 3 and 7.
            EXPECT_EQ(t["nickname"], names[static_cast<std::size_t>(trade - 1)]);
            EXPECT_EQ(t["trainer_name"], names[static_cast<std::size_t>(trade + 3)]);
        }
        EXPECT_EQ(doc["trades"][0]["requested_species"]["name"], "Machop");
        EXPECT_EQ(doc["trades"][0]["held_item"]["name"], "Oran Berry");
        EXPECT_TRUE(unchanged(rom));
    }

    TEST_F(ShowTest, AValueWithNoRowIsShownAsItsNumber)
    {
        auto trades = RomFixture::shippedTrades();
        // Element 1 is trade 2, the row looked up below. Both numbers must stay outside the name
        // tables, or the test would no longer reach the case without a name.
        trades[1].offeredSpecies = 600;
        trades[1].heldItem = 465;
        const Rom rom
            = makeRom(Layout::Shipped, MessageArchiveFixture::Names::WithSpareRoom, "APAE", trades);
        const auto table = run({ "show", rom.path });
        ASSERT_EQ(table.exitCode, 0) << table.err;
        const auto cells = cellsOf(table.out, "2");
        // A row that was not found comes back empty, so the size is asserted before cells 3 and 4
        // are read. "600 (no row)" has single spaces only and therefore stays one cell.
        ASSERT_EQ(cells.size(), 6u);
        EXPECT_EQ(cells[3], "600 (no row)");
        EXPECT_EQ(cells[4], "465 (no row)");
        const json doc = json::parse(run({ "export", rom.path }).out);
        EXPECT_EQ(doc["game"]["name"], "Pokémon Pearl");
        // In JSON the missing name is null and the number stays a number; the "(no row)" text
        // belongs to the table alone.
        EXPECT_EQ(
            doc["trades"][1]["offered_species"], (json { { "value", 600 }, { "name", nullptr } }));
    }

    TEST_F(ShowTest, ARomWithoutMessageArchiveShowsTheNamesAsUnavailable)
    {
        // With nullopt the ROM is built without its names. Both commands must still succeed: the
        // table says so in words, and the document gives null names plus a reason that mentions
        // the absent file.
        const Rom rom = makeRom(Layout::Shipped, std::nullopt);
        const auto table = run({ "show", rom.path });
        ASSERT_EQ(table.exitCode, 0) << table.err;
        EXPECT_NE(table.out.find("Names unavailable"), std::string::npos);
        const auto exported = run({ "export", rom.path });
        ASSERT_EQ(exported.exitCode, 0) << exported.err;
        const json doc = json::parse(exported.out);
        EXPECT_TRUE(doc["trades"][0]["nickname"].is_null());
        EXPECT_TRUE(doc["trades"][3]["trainer_name"].is_null());
        EXPECT_NE(doc["names_unavailable"].get<std::string>().find("msgdata/msg.narc"),
            std::string::npos);
    }

    TEST_F(ShowTest, AMovedTradeFileIsReadWhereTheFileTableSays)
    {
        const Rom rom = makeRom(Layout::Moved);
        const auto result = run({ "export", rom.path });
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const json doc = json::parse(result.out);
        // The same values as in the shipped layout, where trade 3 offers Haunter, number 93.
        // Reading at the shipped position instead of the one in the file table would not find
        // them.
        EXPECT_EQ(doc["trades"][2]["offered_species"]["value"], 93);
        EXPECT_EQ(doc["trades"][3]["id"], 53277);
    }

    // One ROM that must be refused. The name becomes the test's suffix, and says is a piece of the
    // error text, not the whole message.
    struct Refusal {
        const char* name;
        Layout layout;
        const char* gameCode;
        int exitCode;
        const char* says;
    };

    // Test names in ctest's list, not bytes.
    void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

    // CliTest is already a test fixture, so the parameter comes in through WithParamInterface;
    // TestWithParam would bring in a second Test base.
    class ShowRefusalTest : public CliTest, public ::testing::WithParamInterface<Refusal> { };

    TEST_P(ShowRefusalTest, RefusesWithItsExitCodeAndReadsNothingElse)
    {
        const Refusal& c = GetParam();
        const Rom rom = makeRom(c.layout, MessageArchiveFixture::Names::WithSpareRoom, c.gameCode);
        for (const char* command : { "show", "export" }) {
            const auto result = run({ command, rom.path });
            EXPECT_EQ(result.exitCode, c.exitCode) << command << ": " << result.err;
            // Nothing may reach standard output before the refusal, so that whoever reads the
            // export never gets half a document.
            EXPECT_EQ(result.out, "");
            EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        }
        EXPECT_TRUE(unchanged(rom));
    }

    // GoogleTest needs these names to be unique and free of spaces and punctuation, so a new case
    // needs a plain one-word name.
    INSTANTIATE_TEST_SUITE_P(Cases, ShowRefusalTest,
        ::testing::Values(
            Refusal { "OtherGame", Layout::Shipped, "ADAX", 1, "game code is \"ADAX\"" },
            Refusal { "NoTradeFile", Layout::NoTradeFile, "ADAE", 1,
                "fielddata/pokemon_trade/fld_trade.narc was not found" },
            Refusal { "ArchiveCut", Layout::ArchiveCut, "APAE", 1, "is damaged" },
            Refusal { "TooFewTrades", Layout::TooFewTrades, "ADAE", 1, "is damaged" }),
        [](const auto& info) { return std::string(info.param.name); });

    // Tells two exit codes apart: 3 when the path cannot be opened, 1 when it exists but is not a
    // ROM.
    TEST_F(ShowTest, AMissingRomIsAnIoFailureAndAFolderIsNoRom)
    {
        const auto missing = run({ "show", dir_.path("none.nds") });
        EXPECT_EQ(missing.exitCode, 3);
        EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos) << missing.err;
        const auto folder = run({ "show", dir_.path() });
        EXPECT_EQ(folder.exitCode, 1) << folder.err;
    }

    TEST_F(ShowTest, DataThatCannotBeWrittenIsAnIoFailureToldOnce)
    {
        const Rom rom = makeRom();
        for (const char* command : { "show", "export" }) {
            // Calls ProgramRun directly to send standard output to /dev/full, a Linux device on
            // which every write fails for lack of space.
            const auto result = ProgramRun::run({ command, rom.path }, {}, "/dev/full");
            EXPECT_EQ(result.exitCode, 3) << command;
            // Compared whole rather than searched, because a second copy of the message, say one
            // from a write and one from the final flush, has to fail.
            EXPECT_EQ(result.err,
                "quendle-trades: cannot write to standard output: No space left on device\n")
                << command;
        }
    }

    TEST_F(ShowTest, HelpOnEveryCommandAndVersion)
    {
        for (const char* command : { "show", "export", "set", "import", "read", "write" }) {
            const auto result = run({ command, "--help" });
            EXPECT_EQ(result.exitCode, 0) << command;
            EXPECT_NE(result.out.find(std::string("quendle-trades ") + command), std::string::npos)
                << result.out;
            EXPECT_NE(result.out.find("Exit status"), std::string::npos);
        }
        // Only the named command's options are built for a run; the overview
        // still lists them all.
        const auto overview = run({ "--help" });
        EXPECT_EQ(overview.exitCode, 0);
        // The line break, the indent and the space behind it pin the match to a command's own line
        // in the list, so the word "read" in running text does not count.
        for (const char* command : { "show", "export", "set", "import", "apply", "read", "write" })
            EXPECT_NE(overview.out.find(std::string("\n  ") + command + " "), std::string::npos)
                << command << "\n"
                << overview.out;
        // It names every game the table holds, and no fewer.
        const std::string summary = overview.out.substr(0, overview.out.find('\n'));
        for (const GameInfo* game = GameTable::begin(); game != GameTable::end(); ++game) {
            const std::string name(game->displayName);
            // Drops the first word of the name, so "Pokémon Diamond" is looked for as "Diamond". A
            // name without a space is searched whole, since npos + 1 wraps to 0.
            EXPECT_NE(summary.find(name.substr(name.find(' ') + 1)), std::string::npos)
                << name << ": " << summary;
        }
        // The first element spells out its type so that the list's element type can be deduced;
        // the bare braces after it cannot supply one.
        for (const std::vector<std::string>& command :
            { std::vector<std::string> { "--help" }, { "show", "-h" }, { "export", "-h" },
                { "set", "-h" }, { "import", "-h" }, { "apply", "-h" } }) {
            const auto help = run(command);
            for (const char* stale : { "Diamond or Pearl", "four trades", "Diamond/Pearl ROM" })
                EXPECT_EQ(help.out.find(stale), std::string::npos) << command[0] << ": " << stale;
        }
        const auto version = run({ "--version" });
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_EQ(version.out, std::string("quendle-trades ") + kVersion + "\n");
    }

    TEST_F(ShowTest, UsageErrorsExitWithTwo)
    {
        const Rom rom = makeRom();
        // Covers no command, an unknown one, missing arguments, an unknown option, a trade outside
        // 1 to 4 or not a number, a set with nothing to change, and options that contradict or
        // overlap each other.
        const std::vector<std::vector<std::string>> cases {
            {},
            { "frobnicate", rom.path },
            { "show" },
            { "show", rom.path, "--colour" },
            { "set", rom.path, "5", "--id", "1" },
            { "set", rom.path, "one", "--id", "1" },
            { "set", rom.path, "1" },
            { "set", rom.path, "1", "--shiny", "--not-shiny" },
            { "set", rom.path, "1", "--ivs", "1,2,3,4,5,6", "--iv-hp", "3" },
            { "read", rom.path, "-1", "4" },
            { "write", rom.path, "0x4000" },
        };
        for (const auto& args : cases) {
            const auto result = run(args);
            EXPECT_EQ(result.exitCode, 2) << ::testing::PrintToString(args) << result.err;
            EXPECT_NE(result.err, "");
        }
        // Several cases name a real ROM with a writing command, so this shows that bad arguments
        // are turned down before anything is written.
        EXPECT_TRUE(unchanged(rom));
    }

} // namespace

} // namespace quendle
