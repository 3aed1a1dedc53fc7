// ours
#include "PokemonWords.h"
#include "CartridgeFileSystem.h"
#include "GameRomFixture.h"
#include "MemoryRomFile.h"
#include "MessageFile.h"
#include "NarcArchive.h"
#include "PosixFileSystem.h"
#include "RomFixture.h"
#include "RomHandle.h"
#include "ScratchDir.h"
#include "ShippedFiles.h"
#include "TextCodec.h"

// std
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace quendle {
namespace {

    using Bytes = std::vector<std::uint8_t>;
    using Codes = MessageFile::Codes;

    // A text that cannot be encoded marks the test as failed and yields no codes, so the caller
    // goes on with an empty entry instead of stopping here.
    Codes encoded(const std::string& text)
    {
        std::string problem;
        const auto codes = TextCodec::encode(text, problem);
        EXPECT_TRUE(codes) << problem;
        return codes.value_or(Codes {});
    }

    // The position in the list becomes the entry number: texts[0] is entry 0. In a species bank
    // that number is the species, in a dialogue bank the line.
    Bytes bankOf(const std::vector<std::string>& texts)
    {
        std::vector<Codes> codes;
        for (const std::string& text : texts)
            codes.push_back(encoded(text));
        return MessageFile::encode(codes, 0x1234);
    }

    // The family's English species bank with some entries in other words.
    Bytes speciesBank(GameFamily family, const std::map<int, std::string>& words)
    {
        // One English game stands for its family and supplies the number of the species bank. Any
        // family other than the two tested for takes the last code.
        const GameInfo& english = GameRomFixture::game(family == GameFamily::DiamondPearl ? "ADAE"
                : family == GameFamily::Platinum                                          ? "CPUE"
                                                                                          : "IPKE");
        const Bytes shipped = ShippedFiles::messageBank(family, english.speciesBank);
        std::string problem;
        auto file = MessageFile::decode(shipped.data(), shipped.size(), problem);
        EXPECT_TRUE(file) << problem;
        std::vector<Codes> texts = file->texts();
        // The keys are species numbers used directly as entry indexes, so each must lie inside the
        // shipped bank. Entries without a key keep the shipped text, and an empty map gives the
        // English names unchanged.
        for (const auto& [species, word] : words)
            texts[static_cast<std::size_t>(species)] = encoded(word);
        return MessageFile::encode(texts, 0x782C);
    }

    TEST(PokemonWordsTest, TheBanksNamesAreUpperCasedAsTheGamesWriteThem)
    {
        struct Case {
            const char* inBank;
            const char* word;
        };
        // Upper-casing has to reach beyond ASCII: full-width small letters become full-width
        // capitals, not plain ones, while digits, kana, spaces and points pass through as they
        // are.
        const Case cases[] = {
            { "Machollo", "MACHOLLO" },
            { "Évoli", "ÉVOLI" },
            { "Mr. Mime", "MR. MIME" },
            { "ワンリキー", "ワンリキー" }, // kana have no case
            { "ＰＯＲＹＧＯＮ２", "ＰＯＲＹＧＯＮ２" },
            { "ｐｏｒｙ", "ＰＯＲＹ" },
        };
        // Entry 0 takes the place of no species, which pushes the cases up by one: cases[0] is
        // species 1 and cases[5] is species 6.
        std::vector<std::string> texts { "-----" };
        for (const Case& c : cases)
            texts.push_back(c.inBank);
        std::string problem;
        const auto words = PokemonWords::read(bankOf(texts), problem);
        ASSERT_TRUE(words) << problem;
        for (std::size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(words->word(static_cast<int>(i + 1)), cases[i].word) << cases[i].inBank;
        // The bank does hold text at 0, the dashes, yet no word is given for it, so dashes in a
        // dialogue can never be taken for a species.
        EXPECT_EQ(words->word(0), "");
        // Seven entries are numbered 0 to 6, so 7 is the first number past the end. It gives an
        // empty word, not a failure.
        EXPECT_EQ(words->word(static_cast<int>(texts.size())), "");
        // Bytes too short to be a bank give no value at all, which a caller can tell apart from a
        // bank whose word is empty.
        EXPECT_FALSE(PokemonWords::read({ 1, 2, 3 }, problem));
    }

    TEST(PokemonWordsTest, TheShippedBanksSpellEverySpeciesAsTheGameDoes)
    {
        for (const GameFamily family :
            { GameFamily::DiamondPearl, GameFamily::Platinum, GameFamily::HeartGoldSoulSilver }) {
            std::string problem;
            const auto words = PokemonWords::read(speciesBank(family, {}), problem);
            ASSERT_TRUE(words) << problem;
            // Most of these names carry something that upper-casing must leave alone: a sign, an
            // apostrophe, a point, a hyphen or a digit. The last two pairs ask for no species and
            // for a negative number, and both must give an empty word.
            const std::pair<int, const char*> cases[] = { { 63, "ABRA" }, { 29, "NIDORAN♀" },
                { 32, "NIDORAN♂" }, { 83, "FARFETCH’D" }, { 122, "MR. MIME" }, { 233, "PORYGON2" },
                { 250, "HO-OH" }, { 372, "SHELGON" }, { 418, "BUIZEL" }, { 439, "MIME JR." },
                { 474, "PORYGON-Z" }, { 493, "ARCEUS" }, { 0, "" }, { -1, "" } };
            for (const auto& [species, word] : cases)
                EXPECT_EQ(words->word(species), word) << species;
        }
    }

    // A species change on a ROM whose own words are not the English ones:
    // the dialogue takes the words of the ROM's species-name bank, and a text
    // in another language's words is left alone.
    class PokemonWordsCommitTest : public ::testing::Test {
    protected:
        // The image stays in memory as it was built, so after a commit it serves as the "before"
        // against which the file on disk is compared.
        struct Made {
            GameRomFixture::Rom rom;
            int dialogueBank = 0;
        };
        Made make(const char* code, const std::map<int, std::string>& words,
            const std::vector<std::string>& dialogue)
        {
            const GameInfo& game = GameRomFixture::game(code);
            GameRomFixture::Options options;
            options.messageMembers[game.speciesBank] = speciesBank(game.family, words);
            // Index 0 here and the 1 given to setField mean the same trade: the record that
            // changes is records[0].
            const int bank = game.dialogueOf(0).banks[0];
            options.messageMembers[bank] = bankOf(dialogue);
            Made made { GameRomFixture::make(game, options), bank };
            // This has to come before commit() and texts(), which both work on the file at this
            // path and not on the image in memory.
            EXPECT_TRUE(made.rom.image.write(path));
            return made;
        }
        // Zero means "leave this side of the trade as it is": commit(0, 1) changes only the
        // requested species, commit(25, 0) only the offered one. The handle is closed on return,
        // so what texts() reads afterwards is what the commit left on disk.
        CommitResult commit(int offered, int requested)
        {
            RomHandle::Opening opening;
            auto handle = RomHandle::open(
                PosixFileSystem::instance(), path, RomHandle::Access::ReadWrite, opening);
            EXPECT_TRUE(handle);
            ChangeSet changes;
            if (offered)
                changes.setField(
                    1, RecordField::OfferedSpecies, static_cast<std::uint32_t>(offered));
            if (requested)
                changes.setField(
                    1, RecordField::RequestedSpecies, static_cast<std::uint32_t>(requested));
            return handle->commit(changes);
        }
        // The member's span and decoded texts as the file holds them now.
        std::vector<std::string> texts(const Made& made, int member, FileSpan* where = nullptr)
        {
            // The file is read again from disk, past the handle that wrote it. The length is that
            // of the built image, so the tests here count on commits that keep the ROM's size.
            const Bytes bytes
                = RomFixture::readBytes(path, 0, static_cast<std::size_t>(made.rom.image.size()));
            MemoryRomFile file(bytes);
            CartridgeFileSystem table(file, static_cast<std::int64_t>(bytes.size()));
            const SpanLookup archive = table.find(made.rom.game->namesArchive);
            NarcArchive narc(file, archive.span);
            EXPECT_EQ(narc.open().kind, SpanLookup::Kind::Found);
            // The span counts from the start of the ROM, not of the archive. That is why it can
            // index the bytes below and be passed on to firstDifference as it stands.
            const FileSpan span = narc.member(member).span;
            if (where)
                *where = span;
            std::string problem;
            const auto message = MessageFile::decode(
                bytes.data() + span.offset, static_cast<std::size_t>(span.size), problem);
            std::vector<std::string> out;
            if (!message) {
                ADD_FAILURE() << problem;
                return out;
            }
            for (const Codes& codes : message->texts())
                out.push_back(TextCodec::decode(codes));
            return out;
        }

        ScratchDir dir;
        // Members are initialised in the order they are declared, so the folder must stand above
        // the path that is made from it.
        const std::string path = dir.path("rom.nds");
    };

    TEST_F(PokemonWordsCommitTest, AGermanRomsTraderSpeaksItsOwnWords)
    {
        // Trade 1 offers Abra (63) and asks for Machop (66).
        const Made made = make("ADAD", { { 66, "Machollo" }, { 1, "Bisasam" } },
            { "Hast du ein MACHOLLO? Dann tausche!", "MACHOP", "Danke!" });
        // The requested species goes from 66 to 1, so MACHOLLO, the upper-cased entry 66, gives
        // way to BISASAM. The second line keeps MACHOP: that is the English word for 66, and this
        // ROM's bank no longer holds it.
        const CommitResult result = commit(0, 1);
        ASSERT_EQ(result.status, CommitResult::Status::Saved) << result.message;
        FileSpan bank;
        EXPECT_EQ(texts(made, made.dialogueBank, &bank),
            (std::vector<std::string> {
                "Hast du ein BISASAM? Dann tausche!", "MACHOP", "Danke!" }));
        // Only the 84 bytes of the trade's record and the dialogue bank may differ from the built
        // image. A changed byte anywhere else in the ROM, the species bank included, fails here.
        EXPECT_EQ(made.rom.image.firstDifference(path, { { made.rom.records[0], 84 }, bank }),
            std::nullopt);
    }

    TEST_F(PokemonWordsCommitTest, AJapaneseRomsDialogueChangesWithItsOwnKana)
    {
        const Made made
            = make("ADAJ", { { 63, "ケーシィ" }, { 66, "ワンリキー" }, { 25, "ピカチュウ" } },
                { "ワンリキーを　もってたら　ケーシィと　こうかん　しない？",
                    "ずっと　ながい　ぎょうの　テキストが　ここに　ひとつ　あります" });
        // Only the offered species changes, from 63 to 25. The new word has five characters where
        // the old had four, so the line grows by one, and the requested species' word before it
        // must stay.
        const CommitResult result = commit(25, 0);
        ASSERT_EQ(result.status, CommitResult::Status::Saved) << result.message;
        EXPECT_EQ(texts(made, made.dialogueBank).at(0),
            "ワンリキーを　もってたら　ピカチュウと　こうかん　しない？");
    }

    TEST_F(PokemonWordsCommitTest, ShelgonIsSpelledAsTheBankSpellsIt)
    {
        // With no words replaced, the shipped English bank supplies them all: ABRA, the offered
        // 63, becomes SHELGON, and MACHOP stays because the requested side is not touched.
        const Made made = make("ADAE", {}, { "Trade your MACHOP for my ABRA?" });
        const CommitResult result = commit(372, 0);
        ASSERT_EQ(result.status, CommitResult::Status::Saved) << result.message;
        EXPECT_EQ(texts(made, made.dialogueBank).at(0), "Trade your MACHOP for my SHELGON?");
    }

    // Without the ROM's own words the dialogue cannot follow: the species
    // change is refused whole, and the bank is named.
    TEST_F(PokemonWordsCommitTest, AnUnreadableSpeciesBankRefusesTheChangeWhole)
    {
        // The ROM is put together by hand because make() always puts a readable species bank in.
        // The dialogue banks stay as the fixture has them.
        const GameInfo& game = GameRomFixture::game("ADAE");
        GameRomFixture::Options options;
        options.messageMembers[game.speciesBank] = { 0xFF, 0xFF, 0x00, 0x00, 1, 2, 3 };
        const GameRomFixture::Rom rom = GameRomFixture::make(game, options);
        ASSERT_TRUE(rom.image.write(path));
        const CommitResult result = commit(25, 0);
        EXPECT_EQ(result.status, CommitResult::Status::Refused);
        // The reason is the dialogue although the broken bank is the species one: what cannot be
        // done is rewriting the lines.
        EXPECT_EQ(result.reason, CommitResult::Reason::Dialogue);
        EXPECT_NE(result.message.find("bank 362"), std::string::npos) << result.message;
        // No span is excepted this time, so the whole file must equal the built image. The species
        // field, which could have been written without any words, must not have been.
        EXPECT_EQ(rom.image.firstDifference(path), std::nullopt);
    }

} // namespace
} // namespace quendle
