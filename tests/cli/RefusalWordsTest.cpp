// ours
#include "ChangeReport.h"
#include "GameRomFixture.h"
#include "ProgramRun.h"
#include "RecordingView.h"
#include "RomFixture.h"
#include "ScratchDir.h"
#include "TradeEditor.h"
#include "WindowWords.h"

// std
#include <fstream>
#include <string>
#include <vector>

// GoogleTest
#include <gtest/gtest.h>

namespace quendle {

namespace {

    using Reason = CommitResult::Reason;

    // Both programs are held to this one list: the command line uses it after "not a ROM of" and
    // the window after "Open a ROM of", so a change in its wording is made once here.
    const char* const kAllGames = "Pokémon Diamond, Pearl, Platinum, HeartGold or SoulSilver";

    // The path is always "rom.nds", and the expected text for a lost game code starts with that
    // name.
    std::string cliWords(const CommitResult& result)
    {
        return ChangeReport::failure(result, "rom.nds");
    }

    // The game is fixed to IPKE, so wherever the window's text names a game the expected words say
    // Pokémon HeartGold.
    std::string windowWords(const CommitResult& result)
    {
        return WindowWords::refusal(result, GameRomFixture::game("IPKE"));
    }

    // Both programs word a refused commit from its values. A message that
    // is empty, or says something else entirely, changes nothing of what a
    // move or a lost game code is called; where the message is a refusal's
    // detail, it is shown once, and the outcome is the program's own.
    TEST(RefusalWordsTest, BothProgramsWordACommitFromItsValuesNotItsMessage)
    {
        // There is no message among the fields on purpose: the two texts have to come out the same
        // for each message the loop below tries.
        struct Case {
            Reason reason;
            const char* cli;
            const char* window;
        };
        // The two programs end differently even for the same reason: the command line tells the
        // user to run the command again, the window to choose the trade again. For a moved trade
        // file the first half differs as well, "since it was read" against "since the trade was
        // read".
        const Case fixed[] = {
            { Reason::NamesMoved,
                "Another program has rebuilt this ROM since it was read: its message archive has "
                "moved. Nothing was written; run the command again.",
                "Another program has rebuilt this ROM since it was read: its message archive has "
                "moved. Nothing was saved. Choose the trade again." },
            { Reason::TradesMoved,
                "Another program has rebuilt this ROM since it was read: its trade file has moved. "
                "Nothing was written; run the command again.",
                "Another program has rebuilt this ROM since the trade was read: its trade file has "
                "moved. Nothing was saved. Choose the trade again." },
            { Reason::NotAccepted,
                "rom.nds no longer holds the game code it was opened with. Nothing was written.",
                "The file no longer holds the game code of Pokémon HeartGold. Nothing was "
                "saved." },
        };
        // Two of these are the sentences of the two moves themselves. Each is also paired with the
        // other move's reason, so wording that searched the message for "trade file" or "message
        // archive" would name the wrong one and fail.
        const std::vector<std::string> messages { "",
            "Another program has rebuilt this ROM since it was read: its trade file has moved.",
            "Another program has rebuilt this ROM since it was read: its message archive has "
            "moved.",
            "Nothing was written." };
        for (const Case& c : fixed) {
            for (const std::string& message : messages) {
                SCOPED_TRACE(static_cast<int>(c.reason));
                SCOPED_TRACE(message);
                // A new result for each message, so that no value is carried over from the pair
                // before.
                CommitResult result;
                result.status = CommitResult::Status::Refused;
                result.reason = c.reason;
                result.message = message;
                // The whole text is compared, not a part of it, so a message that leaked in before
                // or after the fixed words would show.
                EXPECT_EQ(cliWords(result), c.cli);
                EXPECT_EQ(windowWords(result), c.window);
            }
        }

        // A refusal with a detail: the detail, then the outcome, once,
        // whatever the detail says.
        struct Detailed {
            Reason reason;
            // Unlike in the table above, this text is expected in the output: it stands in front
            // of the outcome in both programs.
            std::string message;
            std::string cli;
            std::string window;
        };
        // For a dialogue refusal the outcome sentence goes on to say how to save the trade without
        // the text. Each program names its own switch, an option here and a menu item below.
        const std::string dialogueCli = "Nothing was written; to change the trade and leave what "
                                        "its trader says as it is, run the command again with "
                                        "--no-dialogue.";
        const std::string dialogueWindow
            = "Nothing was saved. To save the trade and leave what its trader says as it is, "
              "turn off Trade > Also change what the trader says.";
        // The detail and the outcome are joined by one blank, as in "There is no trade 14."
        // followed by "Nothing was written." With an empty detail there is no leading blank, only
        // the outcome.
        const Detailed detailed[] = {
            { Reason::Value, "There is no trade 14.", "There is no trade 14. Nothing was written.",
                "There is no trade 14. Nothing was saved." },
            { Reason::NoJournal, "", "Nothing was written.", "Nothing was saved." },
            // The outcome is added even to a detail that seems to say it:
            // a detail never does, so nothing reads it.
            { Reason::NoRoom, "It cannot move. Nothing was written.",
                "It cannot move. Nothing was written. Nothing was written.",
                "It cannot move. Nothing was written. Nothing was saved." },
            { Reason::Dialogue, "Bank 562 is damaged.", "Bank 562 is damaged. " + dialogueCli,
                "Bank 562 is damaged. " + dialogueWindow },
        };
        for (const Detailed& c : detailed) {
            SCOPED_TRACE(c.message);
            CommitResult result;
            result.status = CommitResult::Status::Refused;
            result.reason = c.reason;
            result.message = c.message;
            EXPECT_EQ(cliWords(result), c.cli);
            EXPECT_EQ(windowWords(result), c.window);
        }
    }

    // Makes ROMs that carry a known game code but lack a readable file the programs need, then
    // puts them to the command line as a separate process and to the window's editor inside the
    // test. The built image stays in the fixture, so a test can prove afterwards that the file on
    // disk was not touched.
    class RefusalWordsRomTest : public ::testing::Test {
    protected:
        // A ROM of `code` whose trade file is missing, or at its own path but
        // no archive at all.
        std::string make(const char* code, bool damaged)
        {
            // The game's own entry supplies the path for the damaged file, so the pattern bytes
            // lie exactly where the programs look for the trade archive. The archive is left out
            // first in both variants; the damaged one then adds 0x200 bytes in its place.
            const GameInfo& game = GameRomFixture::game(code);
            GameRomFixture::Options options;
            options.withTradeArchive = false;
            CartridgeBuilder builder = GameRomFixture::builder(game, options);
            if (damaged)
                builder.addFile(
                    std::string(game.tradeArchive), CartridgeBuilder::pattern(0x200, 9));
            // Each call replaces the image, so a comparison has to be made before the next ROM is
            // built.
            image = builder.build();
            // The name depends on the code alone: the damaged ROM of a game overwrites the missing
            // one made before it.
            const std::string path = dir.path(std::string(code) + ".nds");
            // An ASSERT would not compile here, because it returns without a value and this
            // function returns a string.
            EXPECT_TRUE(image.write(path));
            return path;
        }

        static ProgramRun::Result run(const std::vector<std::string>& args)
        {
            return ProgramRun::run(args);
        }

        ScratchDir dir;
        // What the last call of make wrote, kept as the reference for firstDifference.
        CartridgeImage image;
    };

    // Each game's trade file is named at its own path, with its own game,
    // by the command line (show, set, apply) and by the window.
    TEST_F(RefusalWordsRomTest, ATradeFileThatCannotBeReadIsNamedAtItsOwnGamesPath)
    {
        struct Case {
            const char* code;
            const char* says; // the game and its trade file's path
        };
        // HeartGold and SoulSilver share a path, so there only the game's name tells the two
        // sentences apart. The Pearl row is a ROM whose path has "ger" in it, which shows that the
        // path follows the code and not just the game.
        const Case cases[] = {
            { "ADAE", "the Pokémon Diamond trade file fielddata/pokemon_trade/fld_trade.narc" },
            { "APAD", "the Pokémon Pearl trade file resource/ger/pokemon_trade/fld_trade.narc" },
            { "CPUE", "the Pokémon Platinum trade file fielddata/pokemon_trade/fld_trade.narc" },
            { "IPKE", "the Pokémon HeartGold trade file a/1/1/2" },
            { "IPGJ", "the Pokémon SoulSilver trade file a/1/1/2" },
        };
        const std::string changes = dir.path("changes.json");
        // The stream is a temporary, closed at the end of this statement, so the document is
        // complete on disk before another process reads it. The change itself is an ordinary one,
        // which leaves the trade file as the reason for the refusal.
        std::ofstream(changes) << R"({"format": 1, "trades": [{"trade": 1, "id": 4242}]})";
        for (const Case& c : cases) {
            for (const bool damaged : { false, true }) {
                SCOPED_TRACE(std::string(c.code) + (damaged ? " damaged" : " missing"));
                const std::string path = make(c.code, damaged);
                const std::string state = damaged ? " is damaged" : " was not found";
                for (const auto& args : std::vector<std::vector<std::string>> {
                         { "show", path }, { "set", path, "1", "--id", "7" } }) {
                    const auto result = run(args);
                    EXPECT_EQ(result.exitCode, 1) << result.err;
                    // Searching backwards from position 0 can only match at the start, so this
                    // asks for a prefix: program, path, then the sentence.
                    EXPECT_EQ(
                        result.err.rfind("quendle-trades: " + path + ": " + c.says + state, 0), 0u)
                        << result.err;
                    EXPECT_NE(
                        result.err.find(". Nothing was read or changed.\n"), std::string::npos)
                        << result.err;
                }
                const auto applied = run({ "apply", changes, path });
                EXPECT_EQ(applied.exitCode, 1) << applied.err;
                // The sentence is only looked for somewhere in the text, because apply puts its
                // own words for each ROM around it.
                EXPECT_NE(applied.err.find(c.says + state), std::string::npos) << applied.err;

                // The same file goes through the window's editor, with a view that keeps the
                // messages it is given.
                RecordingView view;
                TradeEditor editor(view);
                editor.openRom(path);
                // The game is recognized from its code even though its trades cannot be read.
                EXPECT_EQ(view.gameName(), GameRomFixture::game(c.code).displayName);
                editor.selectTrade(1);
                // Opening and selecting together must give exactly one message. The check stops
                // the test on failure because the next line reads the first element.
                ASSERT_EQ(view.messages().size(), 1u);
                const std::string& said = view.messages()[0].text;
                std::string sentence = c.says;
                // The table's text starts with a small "the" for use inside the command line's
                // sentence; in the window it opens the sentence.
                sentence[0] = 'T';
                EXPECT_EQ(said.rfind(sentence + state, 0), 0u) << said;
                // 30 is the length of the expected ending, so the two must be changed together.
                EXPECT_EQ(said.substr(said.size() - 30), ". Nothing was read or changed.");
                // Compared once after show, set, apply and the window have all had the file, so a
                // write by any of them would be seen.
                EXPECT_EQ(image.firstDifference(path), std::nullopt);
            }
        }
    }

    // Names without their message archive: refused, naming the game and the
    // archive's path in that game.
    TEST_F(RefusalWordsRomTest, NamesWithoutTheirArchiveNameTheGameAndItsPath)
    {
        struct Case {
            const char* code;
            const char* says;
        };
        for (const Case& c :
            { Case { "IPKE",
                  "This Pokémon HeartGold ROM has no trade names to edit: its message "
                  "archive a/0/2/7 was not found" },
                Case { "CPUE",
                    "This Pokémon Platinum ROM has no trade names to edit: its "
                    "message archive msgdata/pl_msg.narc was not found" } }) {
            SCOPED_TRACE(c.code);
            GameRomFixture::Options options;
            options.withMessageArchive = false;
            // This is the fixture library's make, which keeps the trade archive. The make of this
            // test class would leave it out, and the refusal would then be about the trades.
            const auto made = GameRomFixture::make(c.code, options);
            const std::string path = dir.path(std::string(c.code) + ".nds");
            ASSERT_TRUE(made.image.write(path));
            // A nickname is stored in the message archive and not in the trade record, so this set
            // cannot go ahead without the archive.
            const auto set = run({ "set", path, "1", "--nickname", "Bob" });
            EXPECT_EQ(set.exitCode, 1) << set.err;
            EXPECT_NE(set.err.find(c.says), std::string::npos) << set.err;
            EXPECT_EQ(made.image.firstDifference(path), std::nullopt);
        }
    }

    // A file of no game in the table is told which games the programs edit;
    // the window keeps its own fixed word for it.
    TEST_F(RefusalWordsRomTest, AFileOfNoGameInTheTableIsToldWhichGamesAreEdited)
    {
        const std::string other = make("IPKE", false);
        // The game code of a DS ROM is the four bytes at offset 12 of its header. IPKE becomes
        // IPKX here. The ROM has no trade file either, but the code is what must be reported.
        ASSERT_TRUE(RomFixture::writeBytes(other, 12, { 'I', 'P', 'K', 'X' }));
        const std::string tiny = dir.path("tiny.nds");
        // Five bytes end before offset 12, so there is no code to quote and the reason given is a
        // different one.
        std::ofstream(tiny) << "short";
        const std::string changes = dir.path("changes.json");
        std::ofstream(changes) << R"({"format": 1, "trades": [{"trade": 1, "id": 4242}]})";
        struct Case {
            std::string path;
            std::string why;
        };
        for (const Case& c : { Case { other, "its game code is \"IPKX\", which none of them has" },
                 Case { tiny, "it holds no game code" } }) {
            SCOPED_TRACE(c.path);
            // The three commands share this clause and differ around it: show ends with "Nothing
            // was read.", set with "Nothing was read or written.", and apply puts "refused: "
            // before it and adds no outcome.
            const std::string notARom = std::string("not a ROM of ") + kAllGames + ": " + c.why;
            const auto shown = run({ "show", c.path });
            EXPECT_EQ(shown.exitCode, 1);
            EXPECT_EQ(shown.err,
                "quendle-trades: " + c.path + " is " + notARom + ". Nothing was read.\n");
            const auto set = run({ "set", c.path, "1", "--id", "7" });
            EXPECT_EQ(set.err,
                "quendle-trades: " + c.path + " is " + notARom
                    + ". Nothing was read or written.\n");
            const auto applied = run({ "apply", changes, c.path });
            EXPECT_EQ(applied.err, "quendle-trades: " + c.path + ": refused: " + notARom + "\n");

            RecordingView view;
            TradeEditor editor(view);
            editor.openRom(c.path);
            ASSERT_EQ(view.messages().size(), 1u);
            // Both files get the same text in the window, which does not go into the reason as the
            // command line does.
            EXPECT_EQ(view.messages()[0].text, TradeEditor::kUnsupportedRom);
        }
        // Before any ROM, the window names the same games.
        RecordingView view;
        TradeEditor editor(view);
        // No ROM has been opened in this editor, so selecting a trade has nothing to read and must
        // ask for a ROM.
        editor.selectTrade(1);
        ASSERT_EQ(view.messages().size(), 1u);
        EXPECT_EQ(view.messages()[0].text, std::string("Open a ROM of ") + kAllGames + " first.");
    }

} // namespace

} // namespace quendle
