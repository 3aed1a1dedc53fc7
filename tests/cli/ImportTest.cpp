// ours
#include "CliTest.h"

// std
#include <fstream>

// nlohmann
#include <nlohmann/json.hpp>

namespace quendle {

namespace {

    using json = nlohmann::ordered_json;
    using Layout = TradeRomLayouts::Layout;

    // Runs the import command on generated ROMs and checks its exit code, its messages and the
    // bytes left on disk. The JSON is given either as a file in the scratch folder or on standard
    // input, with "-" in place of the path. Tests of a successful import read the changed fields
    // back and then check that no byte outside them moved; tests of a refused one check that the
    // whole ROM is as generated. The code is 0 for success, 1 for content that is refused and 3
    // for a file that cannot be read.
    class ImportTest : public CliTest {
    protected:
        std::string file(const std::string& name, const std::string& text)
        {
            const std::string path = dir_.path(name);
            // The temporary stream is closed at the end of this statement, so the text is on file
            // before the program is started with the returned path.
            std::ofstream(path, std::ios::binary) << text;
            return path;
        }
        json exported(const Rom& rom)
        {
            const auto result = run({ "export", rom.path });
            EXPECT_EQ(result.exitCode, 0) << result.err;
            // Output that is not JSON makes parse throw, which GoogleTest reports as a failure of
            // the calling test.
            return json::parse(result.out);
        }
    };

    TEST_F(ImportTest, AnEditedExportChangesOnlyTheEditedFields)
    {
        const Rom rom = makeRom();
        json doc = exported(rom);
        // The array counts from 0, so index 2 is trade 3. A bare name replaces the object with
        // value and name that the export gives for this field.
        doc["trades"][2]["offered_species"] = "Pikachu";
        doc["trades"][0]["iv_hp"] = 31;
        // A list of pairs that each start with a string becomes a JSON object, here {"value": 3,
        // "name": "French"}.
        doc["trades"][1]["language"] = { { "value", 3 }, { "name", "French" } };
        // Nicknames lie in the message file and not in the trade record, which is why the check
        // below allows the whole names span instead of a field's span.
        doc["trades"][3]["nickname"] = "Fops";
        const auto result = run({ "import", rom.path, file("edited.json", doc.dump()) });
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(record(rom, 3).value(RecordField::OfferedSpecies), 25u);
        EXPECT_EQ(record(rom, 1).value(RecordField::IvHp), 31u);
        EXPECT_EQ(record(rom, 2).value(RecordField::Language), 3u);
        EXPECT_EQ(names(rom)[3], "Fops");
        EXPECT_TRUE(onlyChanged(rom,
            { fieldSpan(rom, 3, RecordField::OfferedSpecies), fieldSpan(rom, 1, RecordField::IvHp),
                fieldSpan(rom, 2, RecordField::Language), namesSpan(rom) }));
        // What was imported is what is exported now.
        const json again = exported(rom);
        EXPECT_EQ(again["trades"][2]["offered_species"]["name"], "Pikachu");
        EXPECT_EQ(again["trades"][3]["nickname"], "Fops");
    }

    TEST_F(ImportTest, AnUnchangedExportWritesNothing)
    {
        const Rom rom = makeRom(Layout::Moved);
        // The export's text is passed on as it came, without being parsed and dumped again, so
        // this covers the exact form the program prints.
        const auto result
            = run({ "import", rom.path, file("same.json", run({ "export", rom.path }).out) });
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.err.find("Nothing to change"), std::string::npos);
        EXPECT_TRUE(unchanged(rom));
    }

    TEST_F(ImportTest, PartOfATradeFromStandardInput)
    {
        const Rom rom = makeRom();
        // Fields left out of the trade keep their values. The id of 100.5 is expected as 101
        // below: a half goes up, where cutting it off or rounding to even would give 100.
        const auto result = run({ "import", rom.path, "-" },
            R"({"trades": [{"trade": 2, "held_item": "Master Ball", "id": 100.5}]})");
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(record(rom, 2).value(RecordField::HeldItem), 1u);
        EXPECT_EQ(record(rom, 2).value(RecordField::Id), 101u);
        EXPECT_TRUE(onlyChanged(
            rom, { fieldSpan(rom, 2, RecordField::HeldItem), fieldSpan(rom, 2, RecordField::Id) }));
    }

    // A name beside its value is read as a name typed on the command line.
    TEST_F(ImportTest, ANameSpelledOtherwiseAgreesWithItsValue)
    {
        const Rom rom = makeRom();
        // Case, spaces and punctuation do not count: "mr mime" matches species 122 and "POKEBALL"
        // matches item 4, so neither pair is refused as a contradiction.
        const auto result = run({ "import", rom.path, "-" },
            R"({"trades": [{"trade": 2, "offered_species": {"value": 122, "name": "mr mime"},
                "held_item": {"value": 4, "name": "POKEBALL"}}]})");
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(record(rom, 2).value(RecordField::OfferedSpecies), 122u);
        EXPECT_EQ(record(rom, 2).value(RecordField::HeldItem), 4u);
        EXPECT_TRUE(onlyChanged(rom,
            { fieldSpan(rom, 2, RecordField::OfferedSpecies),
                fieldSpan(rom, 2, RecordField::HeldItem) }));
    }

    TEST_F(ImportTest, DryRunPrintsTheChangesAndWritesNothing)
    {
        const Rom rom = makeRom();
        // Here the option stands before the path; the bad-file tests put it last, so both places
        // have to work.
        const auto result = run({ "import", "--dry-run", rom.path, "-" },
            R"({"trades": [{"trade": 4, "cool": 10}, {"trade": 1, "offered_species": 25}]})");
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // Only the start of the line is matched, which leaves the old and new values of cool
        // unchecked. The next check covers a whole line, with the names beside both numbers.
        EXPECT_NE(result.out.find("trade 4: cool "), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("trade 1: offered_species 63 (Abra) -> 25 (Pikachu)"),
            std::string::npos);
        EXPECT_TRUE(unchanged(rom));
    }

    // name becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores. says is a part of the message expected on standard error.
    struct BadFile {
        const char* name;
        const char* text;
        const char* says;
    };

    // Test names in ctest's list, not bytes.
    void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

    class BadImportTest : public ImportTest, public ::testing::WithParamInterface<BadFile> { };

    // Each file holds a good change too, so a partial write would show.
    TEST_P(BadImportTest, WritesNothingAndSaysWhy)
    {
        const BadFile& c = GetParam();
        const Rom rom = makeRom();
        // The real import goes first and the dry run uses the same ROM, so the one check after the
        // loop covers both. Both must give the same code and reason.
        for (const char* dryRun : { "", "--dry-run" }) {
            // An empty option is left out altogether, as it would otherwise reach the program as
            // an empty argument.
            std::vector<std::string> args { "import", rom.path, file("bad.json", c.text) };
            if (*dryRun)
                args.push_back(dryRun);
            const auto result = run(args);
            EXPECT_EQ(result.exitCode, 1) << result.err;
            EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
            EXPECT_NE(result.err.find("nothing was written"), std::string::npos) << result.err;
        }
        EXPECT_TRUE(unchanged(rom));
    }

    // Some cases fix which problem is reported. With the keys cool, id, id, cool, the message
    // names id, because its repeat is met first although cool was seen earlier. A repeated key
    // followed by a missing closing brace is reported as not being JSON, so a syntax error wins.
    // Among the values, 256 is one past the limit of 255, and "mr mime" beside 439 shows that
    // loose spelling still does not make it Mime Jr.
    INSTANTIATE_TEST_SUITE_P(Cases, BadImportTest,
        ::testing::Values(
            BadFile { "OutOfRange",
                R"({"trades": [{"trade": 1, "offered_species": 25}, {"trade": 2, "cool": 256}]})",
                "trade 2: cool: Cool condition must be between 0 and 255" },
            BadFile { "UnknownField", R"({"trades": [{"trade": 1, "id": 5, "colour": 1}]})",
                "trade 1: colour: no such field" },
            BadFile { "UnknownTopKey", R"({"trades": [{"trade": 1, "id": 5}], "extra": 1})",
                "unknown key \"extra\"" },
            BadFile { "ReadOnlyChanged", R"({"trades": [{"trade": 1, "id": 5, "unused_44": 0}]})",
                "unused_44: is read-only" },
            BadFile { "NatureDisagrees",
                R"({"trades": [{"trade": 1, "id": 5, "nature": "Hardy"}]})",
                "nature: is derived from the personality value" },
            BadFile { "AmbiguousItem", R"({"trades": [{"trade": 1, "id": 5, "held_item": "???"}]})",
                "names 24 rows" },
            BadFile { "ValueAndNameDisagree",
                R"({"trades": [{"trade": 1, "offered_species": {"value": 25, "name": "Abra"}}]})",
                "the value 25 is Pikachu but the name says \"Abra\"" },
            BadFile { "ValueAndNameDisagreeAsSqueezed",
                R"({"trades": [{"trade": 1, "offered_species": {"value": 439, "name": "mr mime"}}]})",
                "the value 439 is Mime Jr. but the name says \"mr mime\"" },
            BadFile { "NoSuchTrade", R"({"trades": [{"trade": 1, "id": 5}, {"trade": 5}]})",
                "Pokémon Diamond has trades 1 to 4 only" },
            BadFile { "TradeTwice", R"({"trades": [{"trade": 1, "id": 5}, {"trade": 1}]})",
                "appears more than once" },
            BadFile { "LanguageSix", R"({"trades": [{"trade": 1, "id": 5, "language": 6}]})",
                "Language must be one of" },
            BadFile { "NicknameTooLong",
                R"({"trades": [{"trade": 1, "id": 5, "nickname": "Abcdefghijk"}]})", "at most 10" },
            BadFile { "KeyTwice", R"({"trades": [{"trade": 1, "id": 5, "id": 6}]})",
                "gives the key \"id\" twice" },
            BadFile { "KeyTwiceInAValueObject",
                R"({"trades": [{"trade": 1, "offered_species": {"value": 25, "value": 26}}]})",
                "gives the key \"value\" twice" },
            BadFile { "TopKeyTwice",
                R"({"trades": [{"trade": 1, "id": 5}], "format": 1, "trades": []})",
                "gives the key \"trades\" twice" },
            BadFile { "TheFirstKeyTwiceIsNamed",
                R"({"trades": [{"trade": 1, "cool": 1, "id": 5, "id": 6, "cool": 2}]})",
                "gives the key \"id\" twice" },
            BadFile { "NotJsonAfterAKeyTwice", R"({"trades": [{"trade": 1, "id": 5, "id": 6}])",
                "is not JSON" },
            BadFile { "NotJson", R"({"trades": [{"trade": 1, "id": 5})", "is not JSON" }),
        [](const auto& info) { return std::string(info.param.name); });

    // The id of trade 1 could be written by itself; it must stay unwritten because the trainer
    // name in the same import cannot be stored.
    TEST_F(ImportTest, NamesWithoutRoomLeaveEveryTradeUnwrittenWhereTheArchiveCannotMove)
    {
        Rom rom = makeRom(Layout::Shipped, MessageArchiveFixture::Names::NoSpareRoom);
        // A byte that is not filler, 16 bytes past the last used one, occupies the space behind
        // the files, so the archive cannot be moved there to grow.
        rom.image.put(lastUsedEnd(rom) + 0x10, { 0xA5 });
        // Written again so that the file holds the extra byte too; unchanged() below compares
        // against the edited image.
        ASSERT_TRUE(rom.image.write(rom.path));
        const auto result = run({ "import", rom.path, "-" },
            R"({"trades": [{"trade": 1, "id": 5}, {"trade": 3, "trainer_name": "Mindyyy"}]})");
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_TRUE(unchanged(rom));
    }

    TEST_F(ImportTest, AnUnreadableFileIsAnIoFailure)
    {
        const Rom rom = makeRom();
        // The file is never created. The code is 3 and not 1 because the import failed on reading,
        // before there was content to refuse.
        const auto result = run({ "import", rom.path, dir_.path("missing.json") });
        EXPECT_EQ(result.exitCode, 3);
        EXPECT_NE(result.err.find("No such file or directory"), std::string::npos) << result.err;
        EXPECT_TRUE(unchanged(rom));
    }

} // namespace

} // namespace quendle
