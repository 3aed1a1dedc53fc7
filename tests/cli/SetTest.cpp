// ours
#include "CliTest.h"
#include "GameList.h"
#include "Personality.h"

// std
#include <algorithm>

namespace quendle {

namespace {

    using Layout = TradeRomLayouts::Layout;

    // Holds the tests that need steps of their own. Tests that repeat the same steps over a table
    // use the two parameterized classes instead, and all of them take the ROM and the program from
    // CliTest.
    class SetTest : public CliTest { };

    // One option, or one spelling of a value, together with the number that must end up in the
    // record.
    struct SetCase {
        // Becomes part of the GoogleTest name, so it must be unique in its table and made of
        // letters and digits.
        const char* name;
        std::vector<std::string> options;
        // Used twice: to read the value back and to find the only bytes that may change.
        RecordField field;
        std::uint32_t expected;
    };

    // Test names in ctest's list, not bytes.
    void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }

    // Derives from CliTest for the ROM and from the interface for the row, since TEST_P needs both
    // in one class.
    class SetFieldTest : public CliTest, public ::testing::WithParamInterface<SetCase> { };

    // Only the field's own bytes may change, and they must.
    TEST_P(SetFieldTest, WritesTheFieldAndNothingElse)
    {
        const SetCase& c = GetParam();
        // Each row starts from a new ROM, so rows do not depend on each other or on their order.
        const Rom rom = makeRom();
        std::vector<std::string> args { "set", rom.path, "2" };
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto result = run(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // One line for the change, on standard output as for a dry run.
        EXPECT_EQ(result.out.rfind("trade 2: ", 0), 0u) << result.out;
        // A second line would mean that the program reported a change nobody asked for.
        EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
        EXPECT_EQ(record(rom, 2).value(c.field), c.expected);
        // This passes on a ROM where nothing changed at all, so the next line asks for a change as
        // well. A new row therefore needs a value that trade 2 does not already hold.
        EXPECT_TRUE(onlyChanged(rom, { fieldSpan(rom, 2, c.field) }));
        EXPECT_FALSE(unchanged(rom));
    }

    // Finds the row whose text is exactly the one given, blanks and accents included, and returns
    // the first if there are several. The program's own matching is looser; the expected value
    // must not depend on it.
    int rowNamed(const GameList& list, std::string_view text)
    {
        for (int row = 0; row < list.rowCount(); ++row) {
            if (list.row(row) == text)
                return row;
        }
        // As an expected value this turns into 4294967295, which no list row can equal, so a text
        // missing from the list makes the test fail instead of passing by accident.
        return -1;
    }

    // The rows cover how a value may be spelled and where its range ends. "pokeball" and "POKÉ
    // BALL" both reach item 4, and "Nidoran" with the female sign reaches species 29. A half
    // rounds up, so 12.5 is stored as 13. The tops are 65535 for the IDs, also when given as
    // 0xFFFF, 4294967295 for the personality and 255 for a contest condition.
    INSTANTIATE_TEST_SUITE_P(Cases, SetFieldTest,
        ::testing::Values(
            SetCase { "OfferedByNumber", { "--offered", "25" }, RecordField::OfferedSpecies, 25 },
            SetCase {
                "OfferedByName", { "--offered", "pikachu" }, RecordField::OfferedSpecies, 25 },
            // The list's row is "Turtwig " with a trailing blank.
            SetCase { "NameWithTrailingBlankInList", { "--offered", "TURTWIG" },
                RecordField::OfferedSpecies,
                static_cast<std::uint32_t>(rowNamed(GameList::species(), "Turtwig ")) },
            // Spelled without the list's dot, run together, with the sign of sex.
            SetCase { "OfferedWithoutTheDot", { "--offered", "mr mime" },
                RecordField::OfferedSpecies, 122 },
            SetCase { "ItemRunTogether", { "--item", "pokeball" }, RecordField::HeldItem, 4 },
            SetCase { "RequestedWithTheSignOfSex", { "--requested", "Nidoran\u2640" },
                RecordField::RequestedSpecies, 29 },
            SetCase { "RequestedPlaceholderByNumber", { "--requested", "0" },
                RecordField::RequestedSpecies, 0 },
            SetCase { "ItemInAnyCase", { "--item", "lum BERRY" }, RecordField::HeldItem, 157 },
            SetCase {
                "ItemWithoutRegardToAccents", { "--item", "POKÉ BALL" }, RecordField::HeldItem, 4 },
            SetCase { "ItemWithPlainApostrophe", { "--held-item", "king's rock" },
                RecordField::HeldItem,
                static_cast<std::uint32_t>(rowNamed(GameList::items(), "King\u2019s Rock")) },
            SetCase { "IdHalfRoundsUp", { "--id", "12.5" }, RecordField::Id, 13 },
            SetCase { "IdTop", { "--id", "65535" }, RecordField::Id, 65535 },
            SetCase { "IdJoinedByEquals", { "--id=77" }, RecordField::Id, 77 },
            SetCase { "SecretIdInHex", { "--secret-id", "0xFFFF" }, RecordField::SecretId, 65535 },
            SetCase { "PersonalityTop", { "--personality", "4294967295" }, RecordField::Personality,
                4294967295u },
            SetCase { "Contest", { "--cool", "255" }, RecordField::Cool, 255 },
            SetCase { "OneIv", { "--iv-spdef", "0" }, RecordField::IvSpDef, 0 },
            SetCase {
                "GenderByWord", { "--trainer-gender", "female" }, RecordField::TrainerGender, 1 },
            SetCase { "LanguageByName", { "--language", "german" }, RecordField::Language, 5 },
            SetCase { "LanguageByNumber", { "--language", "8" }, RecordField::Language, 8 }),
        [](const auto& info) { return std::string(info.param.name); });

    TEST_F(SetTest, IvsSetsAllSixInTheRecordsOrder)
    {
        const Rom rom = makeRom();
        // Six different numbers, so that any two fields swapped would show. The fourth is Speed,
        // which stands before the two special values and not at the end.
        const auto result = run({ "set", rom.path, "4", "--ivs", "1,2,3,4,5,31" });
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const TradeRecord stored = record(rom, 4);
        EXPECT_EQ(stored.value(RecordField::IvHp), 1u);
        EXPECT_EQ(stored.value(RecordField::IvAttack), 2u);
        EXPECT_EQ(stored.value(RecordField::IvDefense), 3u);
        EXPECT_EQ(stored.value(RecordField::IvSpeed), 4u);
        EXPECT_EQ(stored.value(RecordField::IvSpAtk), 5u);
        EXPECT_EQ(stored.value(RecordField::IvSpDef), 31u);
        // Trade 4 is the record at index 3. Its six values lie together from 0x04 and take four
        // bytes each, 24 in all.
        EXPECT_TRUE(onlyChanged(rom, { { rom.records[3] + 0x04, 24 } }));
    }

    TEST_F(SetTest, SeveralFieldsInOneRunAndTheOthersLeftAlone)
    {
        const Rom rom = makeRom();
        const auto result = run(
            { "set", rom.path, "1", "--offered", "Onix", "--id", "7", "--language", "French" });
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const TradeRecord stored = record(rom, 1);
        EXPECT_EQ(stored.value(RecordField::OfferedSpecies), 95u);
        EXPECT_EQ(stored.value(RecordField::Id), 7u);
        EXPECT_EQ(stored.value(RecordField::Language), 3u);
        // 66 is what the ROM was built with. The requested species stands near the offered one by
        // name and is the likeliest to be hit by mistake.
        EXPECT_EQ(stored.value(RecordField::RequestedSpecies), 66u);
        EXPECT_TRUE(onlyChanged(rom,
            { fieldSpan(rom, 1, RecordField::OfferedSpecies), fieldSpan(rom, 1, RecordField::Id),
                fieldSpan(rom, 1, RecordField::Language) }));
    }

    TEST_F(SetTest, ValuesTheTradeAlreadyHoldsWriteNothing)
    {
        const Rom rom = makeRom();
        // Trade 1 already offers Abra and has the ID 25643. The name is given in small letters, so
        // it has to be turned into its row before the comparison with what is stored.
        const auto result = run({ "set", rom.path, "1", "--offered", "abra", "--id", "25643" });
        EXPECT_EQ(result.exitCode, 0) << result.err;
        // Having nothing to do is a success with exit code 0, and the remark goes to standard
        // error because there is no change to print.
        EXPECT_NE(result.err.find("Nothing to change"), std::string::npos) << result.err;
        EXPECT_TRUE(unchanged(rom));
    }

    TEST_F(SetTest, NaturePicksTheNextValueWithItAndTheSameShininess)
    {
        const Rom rom = makeRom();
        const TradeRecord before = record(rom, 3);
        const auto personality = before.value(RecordField::Personality);
        // The record hands out 32 bits for each field, while shininess is worked out from the ID
        // and the secret ID as 16-bit numbers.
        const auto id = static_cast<std::uint16_t>(before.value(RecordField::Id));
        const auto secret = static_cast<std::uint16_t>(before.value(RecordField::SecretId));
        const int quiet = 17;
        // If the trade had this nature from the start, the command would change nothing and the
        // checks below would hold without any work done.
        ASSERT_NE(Personality::nature(personality), quiet);
        const auto result = run({ "set", rom.path, "3", "--nature", "quiet" });
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const auto after = record(rom, 3).value(RecordField::Personality);
        // Compared with the function itself first, then with the properties the user counts on:
        // the nature asked for, a value not below the old one, and the same shininess. An error
        // inside withNature would pass the first check but not the others.
        EXPECT_EQ(after, Personality::withNature(personality, id, secret, quiet));
        EXPECT_EQ(Personality::nature(after), quiet);
        EXPECT_GE(after, personality);
        EXPECT_EQ(
            Personality::isShiny(after, id, secret), Personality::isShiny(personality, id, secret));
        EXPECT_TRUE(onlyChanged(rom, { fieldSpan(rom, 3, RecordField::Personality) }));
    }

    TEST_F(SetTest, ShinyKeepsTheNatureAndNotShinyUndoesIt)
    {
        const Rom rom = makeRom();
        const TradeRecord before = record(rom, 1);
        const auto personality = before.value(RecordField::Personality);
        const auto id = static_cast<std::uint16_t>(before.value(RecordField::Id));
        const auto secret = static_cast<std::uint16_t>(before.value(RecordField::SecretId));
        // The trade must start out plain, or the first command would have nothing to do.
        ASSERT_FALSE(Personality::isShiny(personality, id, secret));
        ASSERT_EQ(run({ "set", rom.path, "1", "--shiny" }).exitCode, 0);
        const auto shiny = record(rom, 1).value(RecordField::Personality);
        // Checked with the ID and secret ID read at the start; neither command may change them.
        EXPECT_TRUE(Personality::isShiny(shiny, id, secret));
        EXPECT_EQ(Personality::nature(shiny), Personality::nature(personality));
        EXPECT_EQ(shiny, Personality::withShininess(personality, id, secret, true));
        // Starts from the shiny value the first command stored, not from the original one.
        ASSERT_EQ(run({ "set", rom.path, "1", "--not-shiny" }).exitCode, 0);
        const auto plain = record(rom, 1).value(RecordField::Personality);
        EXPECT_FALSE(Personality::isShiny(plain, id, secret));
        // Only the nature and the missing shininess are required. The value need not be the one
        // the trade had at first.
        EXPECT_EQ(Personality::nature(plain), Personality::nature(personality));
        // Covers both commands, since the ROM was not written back between them.
        EXPECT_TRUE(onlyChanged(rom, { fieldSpan(rom, 1, RecordField::Personality) }));
    }

    // One bad input and a piece of the message it must bring.
    struct Refused {
        const char* name;
        std::vector<std::string> options;
        // Looked for anywhere in standard error, so it holds just the part that tells this refusal
        // from the others.
        const char* says;
    };

    // Test names in ctest's list, not bytes.
    void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

    // Kept apart from SetFieldTest because its rows have another type and its ROM must come out
    // untouched.
    class SetRefusalTest : public CliTest, public ::testing::WithParamInterface<Refused> { };

    TEST_P(SetRefusalTest, ExitsWithOneNamingTheProblemAndWritesNothing)
    {
        const Refused& c = GetParam();
        const Rom rom = makeRom();
        std::vector<std::string> args { "set", rom.path, "1" };
        args.insert(args.end(), c.options.begin(), c.options.end());
        // The real run must be first. The list of arguments lives outside the loop and keeps what
        // is added, so in the other order the real run would carry --dry-run too and no longer
        // prove anything.
        for (const bool dryRun : { false, true }) {
            if (dryRun)
                args.push_back("--dry-run");
            const auto result = run(args);
            EXPECT_EQ(result.exitCode, 1) << result.err;
            EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
            // Changes are printed on standard output, so a script reading them must get nothing
            // from a refused run, not even the good half of it.
            EXPECT_EQ(result.out, "");
        }
        EXPECT_TRUE(unchanged(rom));
    }

    // A name that fits several rows is refused with the rows and their numbers. "Pikach" is part
    // of a row's name and gets the rows that contain it; "Pikachuu" is part of none and gets the
    // nearest. 65535.5 is refused because rounding up would give 65536, one above the top. The
    // sixth value of --ivs is reported as Sp. Def, following the record's order. "Abcdefghijk" has
    // 11 letters, one too many. The last row puts a good value before a bad one, and the good one
    // must not be written.
    INSTANTIATE_TEST_SUITE_P(Cases, SetRefusalTest,
        ::testing::Values(Refused { "AmbiguousName", { "--item", "???" },
                              "\"???\" names 24 rows of the held item list: 0 ???, 112 ???" },
            Refused { "NoSuchName", { "--offered", "Pikach" }, "rows that contain it: 25 Pikachu" },
            Refused { "NameOfTwo", { "--offered", "nidoran" },
                "rows that contain it: 29 Nidoran-F, 32 Nidoran-M" },
            Refused { "NearestRows", { "--offered", "Pikachuu" }, "the nearest: 25 Pikachu." },
            Refused { "NoSuchRow", { "--offered", "494" }, "has no row 494" },
            Refused {
                "IvTooHigh", { "--iv-hp", "32" }, "HP individual value must be between 0 and 31" },
            Refused { "IvsOneTooHigh", { "--ivs", "31,31,31,31,31,32" },
                "Sp. Def individual value must be between 0 and 31" },
            Refused { "IvsFive", { "--ivs", "1,2,3,4,5" }, "six numbers" },
            Refused { "ContestTooHigh", { "--tough", "256" },
                "Tough condition must be between 0 and 255" },
            Refused {
                "ContestNegative", { "--cool", "-1" }, "Cool condition must be between 0 and 255" },
            Refused { "SecretIdTooHigh", { "--secret-id", "65536" },
                "Secret ID must be between 0 and 65535" },
            Refused { "PersonalityTooHigh", { "--personality", "4294967296" },
                "Personality value must be between 0 and 4294967295" },
            Refused { "Gender", { "--trainer-gender", "2" }, "must be 0 (male) or 1 (female)" },
            Refused { "LanguageSix", { "--language", "6" }, "Language must be one of" },
            Refused { "IdAboveRange", { "--id", "65535.5" }, "ID No. must be" },
            Refused { "IdNoNumber", { "--id", "12a" }, "ID No. must be" },
            Refused { "UnknownNature", { "--nature", "Grumpy" }, "no nature is named" },
            Refused { "NicknameTooLong", { "--nickname", "Abcdefghijk" }, "at most 10" },
            Refused { "OneBadAmongGood", { "--offered", "25", "--beauty", "999" },
                "Beauty condition must be between 0 and 255" }),
        [](const auto& info) { return std::string(info.param.name); });

    TEST_F(SetTest, NamesAreSavedInTheMessageArchiveWithTheRecord)
    {
        const Rom rom = makeRom();
        const auto result = run(
            { "set", rom.path, "2", "--nickname", "Pika", "--trainer", "Ash", "--offered", "25" });
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // The nicknames of the four trades come first and the trainers after them, so trade 2 has
        // index 1 and 4 + 1 = 5. Comparing the whole list also proves that the other six names
        // stayed.
        auto expected = MessageArchiveFixture::shippedNames();
        expected[1] = "Pika";
        expected[5] = "Ash";
        EXPECT_EQ(names(rom), expected);
        EXPECT_EQ(record(rom, 2).value(RecordField::OfferedSpecies), 25u);
        // The two names and the species lie in different files of the ROM, and one run has to
        // write to both.
        EXPECT_TRUE(
            onlyChanged(rom, { namesSpan(rom), fieldSpan(rom, 2, RecordField::OfferedSpecies) }));
    }

    // Names that need more room than their file has move the message archive
    // into free space; a ROM with no free space leaves the whole trade
    // unwritten.
    TEST_F(SetTest, NamesWithoutRoomLeaveTheWholeTradeUnwrittenWhereTheArchiveCannotMove)
    {
        // Not const, because the image is changed below before it is used.
        Rom rom = makeRom(Layout::Shipped, MessageArchiveFixture::Names::NoSpareRoom);
        // A byte that is no padding right after the last file: no room to move to.
        rom.image.put(lastUsedEnd(rom) + 0x10, { 0xA5 });
        // The extra byte is only in memory until this write. The image keeps it too, so the
        // comparison at the end does not take it for a change.
        ASSERT_TRUE(rom.image.write(rom.path));
        // An empty entry stands for the real run. It is not passed on, since an empty text would
        // count as one more argument.
        for (const char* dryRun : { "--dry-run", "" }) {
            // "Kazzazazaz" has ten letters, the most a nickname may have, against five in "Kazza",
            // so the names outgrow their file. Leaving the dialogue out makes the names the only
            // text to be written.
            std::vector<std::string> args { "set", rom.path, "1", "--offered", "25", "--nickname",
                "Kazzazazaz", "--no-dialogue" };
            if (*dryRun)
                args.push_back(dryRun);
            const auto result = run(args);
            EXPECT_EQ(result.exitCode, 1) << result.err;
            EXPECT_NE(result.err.find("cannot move"), std::string::npos) << result.err;
        }
        // The species would have fitted on its own. It is held back because a trade is saved as a
        // whole or not at all.
        EXPECT_TRUE(unchanged(rom));
    }

    // A tool pads with zeros up to its alignment, the user with 0xFF after:
    // both are padding, and the moved archive goes over them; a kill's
    // rollback would put back each stretch as it was.
    TEST_F(SetTest, ATailOfZerosThenFfTakesAMovedArchive)
    {
        Rom rom = makeRom(Layout::Shipped, MessageArchiveFixture::Names::NoSpareRoom);
        // Taken before the padding is put in, and used for both stretches, so the second starts
        // exactly where the first ends.
        const std::int64_t used = lastUsedEnd(rom);
        rom.image.put(used, std::vector<std::uint8_t>(0x1000 + 0x37, 0x00));
        // 0x1000 + 0x37 is 0x1037, so no other byte lies between the zeros and the 0xFF bytes.
        rom.image.put(used + 0x1037, std::vector<std::uint8_t>(0x40000, 0xFF));
        ASSERT_TRUE(rom.image.write(rom.path));
        const auto result = run({ "set", rom.path, "1", "--nickname", "Kazzazazaz" });
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // The move is announced among the changes on standard output.
        EXPECT_NE(result.out.find("moves"), std::string::npos) << result.out;
        EXPECT_EQ(names(rom)[0], "Kazzazazaz");
        // Opens the ROM afresh in another run, which has to find the archive at its new place.
        const auto show = run({ "show", rom.path });
        EXPECT_EQ(show.exitCode, 0) << show.err;
    }

    TEST_F(SetTest, NamesOfARomWithoutMessageArchiveAreRefused)
    {
        // The empty optional leaves the message archive out of the ROM, while the trade file is
        // there as usual.
        const Rom rom = makeRom(Layout::Shipped, std::nullopt);
        // The ID could be written without the archive. It is given to show that the refused name
        // holds it back too.
        const auto result = run({ "set", rom.path, "1", "--trainer", "Ash", "--id", "1" });
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_NE(result.err.find("msgdata/msg.narc"), std::string::npos) << result.err;
        EXPECT_TRUE(unchanged(rom));
    }

    // Every way of spelling the copy's option reaches it, alone or in a
    // cluster of short flags.
    TEST_F(SetTest, OutputIsTakenInEverySpellingTheParserAccepts)
    {
        const Rom rom = makeRom();
        // All the spellings write to the same path, so from the second run on the copy already
        // exists and is replaced.
        const std::string copy = dir_.path("copy.nds");
        // The last one joins the flag for quiet with the option for the copy, whose value then
        // follows as the next argument.
        const std::vector<std::vector<std::string>> spellings {
            { "--output", copy },
            { "--output=" + copy },
            { "-o", copy },
            { "-o" + copy },
            { "-qo", copy },
        };
        // Raised before each run, giving 101 to 105. A run that failed to write would leave the
        // number of the run before in the copy, and the comparison would notice.
        std::uint32_t id = 100;
        for (const auto& spelling : spellings) {
            std::vector<std::string> args { "set", rom.path, "1", "--id", std::to_string(++id) };
            args.insert(args.end(), spelling.begin(), spelling.end());
            const auto result = run(args);
            ASSERT_EQ(result.exitCode, 0) << spelling[0] << ": " << result.err;
            // With a copy asked for, the ROM that was read must not be written.
            EXPECT_TRUE(unchanged(rom)) << spelling[0];
            // Describes the copy by the original's layout with the path alone replaced, which lets
            // record read from it.
            Rom copied = rom;
            copied.path = copy;
            EXPECT_EQ(record(copied, 1).value(RecordField::Id), id) << spelling[0];
        }
    }

    TEST_F(SetTest, DryRunPrintsTheChangesAndWritesNothing)
    {
        const Rom rom = makeRom();
        const auto result
            = run({ "set", rom.path, "1", "--offered", "25", "--nickname", "Pika", "--dry-run" });
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // The whole output is compared. The nickname comes first although --offered was given
        // first, so the order is not that of the arguments. A name is shown in quotes, a list
        // value as its number with the row's text.
        EXPECT_EQ(result.out,
            "trade 1: nickname \"Kazza\" -> \"Pika\"\n"
            "trade 1: offered_species 63 (Abra) -> 25 (Pikachu)\n");
        EXPECT_NE(result.err.find("nothing was written"), std::string::npos);
        EXPECT_TRUE(unchanged(rom));
    }

    TEST_F(SetTest, AMovedTradeFileIsWrittenWhereTheFileTableSays)
    {
        // In this layout the trade file is not at its usual place, so an offset fixed in the
        // program would hit the wrong bytes.
        const Rom rom = makeRom(Layout::Moved);
        const auto result = run({ "set", rom.path, "3", "--offered", "25", "--cute", "9" });
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(record(rom, 3).value(RecordField::OfferedSpecies), 25u);
        EXPECT_EQ(record(rom, 3).value(RecordField::Cute), 9u);
        // The bytes at the fixed offsets belong to another file now.
        EXPECT_TRUE(onlyChanged(rom,
            { fieldSpan(rom, 3, RecordField::OfferedSpecies),
                fieldSpan(rom, 3, RecordField::Cute) }));
    }

    TEST_F(SetTest, ARomOfAnotherGameOrWithoutTradeFileIsRefused)
    {
        // Two different reasons to refuse: a game code that is not supported, and a supported game
        // whose trade file is not there.
        for (const Rom& rom :
            { makeRom(Layout::Shipped, MessageArchiveFixture::Names::WithSpareRoom, "AXYE"),
                makeRom(Layout::NoTradeFile) }) {
            const auto result = run({ "set", rom.path, "1", "--offered", "25" });
            EXPECT_EQ(result.exitCode, 1) << result.err;
            // Each ROM is compared with its own image, inside the loop that made the run.
            EXPECT_TRUE(unchanged(rom));
        }
    }

    // A run builds only the options its line names, as CLI11 finds them, and
    // parses again with all of them when that fails: wherever an option
    // stands, and whatever looks like one, the outcome is the full parse's.
    TEST_F(SetTest, AnOptionIsParsedWhereverItStandsAndAValueIsNoOption)
    {
        // One ROM serves all the cases. Those that succeed are dry runs and the others fail, so
        // each one starts from the ID 25643.
        const Rom rom = makeRom();
        struct Case {
            std::vector<std::string> args;
            // 2 stands for a command line that cannot be parsed. A value that parses but is out of
            // range gives 1, as in the refusal tests above.
            int exitCode;
            const char* out; // found in standard output; "" for none at all
            const char* err; // found in standard error, or null
        };
        const std::string& path = rom.path;
        // After --nickname the next word is its value even when it looks like an option:
        // "--nickname --id 5" takes "--id" as the name and leaves 5 over, which is the error
        // expected. A word after "--" is never an option, so "--id" there is one argument too
        // many. The cases with --id before the ROM or between the ROM and the trade must give the
        // same line as any other order.
        const std::vector<Case> cases {
            { { "set", "--id", "77", path, "1", "--dry-run" }, 0, "trade 1: id 25643 -> 77\n",
                nullptr },
            { { "set", path, "--id=77", "1", "--dry-run" }, 0, "trade 1: id 25643 -> 77\n",
                nullptr },
            { { "set", path, "1", "--nickname=--id", "--dry-run" }, 0,
                "trade 1: nickname \"Kazza\" -> \"--id\"\n", nullptr },
            { { "set", path, "1", "--nickname", "--id", "5" }, 2, "",
                "not expected: 5 (see \"quendle-trades set --help\")" },
            { { "set", path, "--dry-run", "1", "--trainer-gender", "female", "--item", "5" }, 0,
                "-> 1 (female)\n", nullptr },
            { { "set", path, "1", "--shiny", "--not-shiny" }, 2, "",
                "--shiny excludes --not-shiny" },
            { { "set", path, "1", "--iv-hp", "3", "--ivs", "1,2,3,4,5,6" }, 2, "", "excludes" },
            { { "set", path, "1", "--idd", "5" }, 2, "", "did you mean --id?" },
            { { "set", path, "--id", "5" }, 2, "", "TRADE is required" },
            { { "set", path, "1", "--", "--id" }, 2, "", "not expected: --id" },
        };
        for (const auto& [args, exitCode, out, err] : cases) {
            // Names the whole command in a failure, since the cases have no names of their own.
            SCOPED_TRACE(::testing::PrintToString(args));
            const auto result = run(args);
            EXPECT_EQ(result.exitCode, exitCode) << result.err;
            // An empty text needs its own branch: a search for it succeeds in any output, so it
            // would not prove that nothing was printed.
            if (*out == '\0') {
                EXPECT_EQ(result.out, "");
            } else {
                EXPECT_NE(result.out.find(out), std::string::npos) << result.out;
            }
            // The cases with null are the successful ones, where standard error is left unchecked.
            if (err) {
                EXPECT_NE(result.err.find(err), std::string::npos) << result.err;
            }
        }
        // Checked once for all the cases above.
        EXPECT_TRUE(unchanged(rom));
        // Help lists every option, those no run named too.
        const auto help = run({ "set", path, "1", "--id", "5", "--help" });
        // Asking for help is a success even beside a complete set command.
        EXPECT_EQ(help.exitCode, 0);
        // None of these was named on the line, so a help text built from the named options alone
        // would lack them. The blank after "--trainer" matters: without it "--trainer-gender"
        // would satisfy the search.
        for (const char* option : { "--requested,--requested-species", "--iv-spdef", "--ivs",
                 "--nature", "--not-shiny", "--trainer ", "--include-text", "-o,--output" })
            EXPECT_NE(help.out.find(option), std::string::npos) << option << "\n" << help.out;
    }

} // namespace

} // namespace quendle
