// ours
#include "CartridgeFileSystem.h"
#include "FakeView.h"
#include "FaultyFileSystem.h"
#include "GameRomFixture.h"
#include "MemoryRomFile.h"
#include "MessageFile.h"
#include "NarcArchive.h"
#include "PosixFileSystem.h"
#include "RomFixture.h"
#include "RomHandle.h"
#include "ScratchDir.h"
#include "TextCodec.h"
#include "TradeEditor.h"

// std
#include <gtest/gtest.h>
#include <string>

namespace quendle {
namespace {

    using Bytes = std::vector<std::uint8_t>;

    // A species change keeps what the trader says in step, through the
    // window's Save and through a commit, on a ROM with the shipped banks.
    class TradeDialogueCommitTest : public ::testing::Test {
    protected:
        // The image stays in memory after it is written, so a test can later hold the file on disk
        // against it. A failed write here ends the test before its body runs.
        void SetUp() override
        {
            made = GameRomFixture::make("ADAE");
            ASSERT_TRUE(made.image.write(rom));
        }
        // The decoded texts of a message bank as the file holds it now.
        std::vector<std::string> bank(int number)
        {
            // The whole ROM is read, not only the archive, because the member offsets used below
            // count from the start of the file and index straight into these bytes.
            const Bytes bytes
                = RomFixture::readBytes(rom, 0, static_cast<std::size_t>(made.image.size()));
            MemoryRomFile file(bytes);
            CartridgeFileSystem table(file, static_cast<std::int64_t>(bytes.size()));
            const SpanLookup archive = table.find(made.game->namesArchive);
            EXPECT_EQ(archive.kind, SpanLookup::Kind::Found);
            NarcArchive narc(file, archive.span);
            EXPECT_EQ(narc.open().kind, SpanLookup::Kind::Found);
            const FileSpan member = narc.member(number).span;
            std::string problem;
            const auto message = MessageFile::decode(
                bytes.data() + member.offset, static_cast<std::size_t>(member.size), problem);
            EXPECT_TRUE(message) << problem;
            std::vector<std::string> texts;
            for (const auto& codes : message->texts())
                texts.push_back(TextCodec::decode(codes));
            return texts;
        }

        // Members are built in this order and the order matters: rom needs dir, and editor is
        // given view and files.
        ScratchDir dir;
        const std::string rom = dir.path("diamond.nds");
        GameRomFixture::Rom made;
        FakeView view;
        FaultyFileSystem files;
        TradeEditor editor { view, files };
    };

    TEST_F(TradeDialogueCommitTest, TheWindowsSaveChangesTheTradersWordsAndSaysSo)
    {
        const auto before = bank(67);
        ASSERT_NE(before[0].find("ABRA"), std::string::npos);
        editor.openRom(rom);
        editor.selectTrade(1);
        // The rows are requested species, offered species and held item, so index 1 is what the
        // trader gives away.
        view.rows[1] = 25; // Abra becomes Pikachu
        ASSERT_TRUE(editor.saveRom());
        EXPECT_TRUE(view.saw(TradeEditor::kSaved));
        // The notice about the trader's words has to come last, with at least one other message
        // before it.
        ASSERT_GE(view.messages.size(), 2u);
        EXPECT_NE(
            view.messages.back().text.find("What the trader says was changed"), std::string::npos);
        const auto after = bank(67);
        EXPECT_EQ(after[0].find("ABRA"), std::string::npos);
        EXPECT_NE(after[0].find("PIKACHU"), std::string::npos);
        // Every other text of the bank as it was; other banks untouched.
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (before[i].find("ABRA") == std::string::npos) {
                EXPECT_EQ(after[i], before[i]) << i;
            }
        }
    }

    TEST_F(TradeDialogueCommitTest, WithTheDialogueOffOnlyTheRecordChanges)
    {
        editor.openRom(rom);
        editor.selectTrade(1);
        editor.setDialogue(false);
        view.rows[1] = 25;
        ASSERT_TRUE(editor.saveRom());
        // Trades are numbered from 1 in the window but from 0 in records. The two bytes of the
        // offered species are exempt from the comparison; a difference anywhere else, the message
        // banks included, fails the test.
        const FileSpan offered { made.records[0], 2 };
        EXPECT_EQ(made.image.firstDifference(rom, { offered }), std::nullopt);
    }

    // Bank 67 cannot be read: the window saves nothing, says which bank, and
    // names the menu item that saves the trade without what its trader says.
    TEST_F(TradeDialogueCommitTest, TheWindowSavesNothingWhenTheTradersBankIsDamaged)
    {
        const auto& archive = made.image.files.at(std::string(made.game->namesArchive));
        // A NARC has a 16-byte header, then a 12-byte table header, then eight bytes for each
        // member: its start and its end. For member 67 that gives 16 + 12 + 536 + 4 = 568, the
        // place of its end, which becomes 0x0FFFFFFF, far outside the archive.
        made.image.put(archive.span.offset + 16 + 12 + 8 * 67 + 4, { 0xFF, 0xFF, 0xFF, 0x0F });
        // SetUp wrote the sound image, so the file is written again. The image in memory carries
        // the same damage and stays the reference for the comparisons below.
        ASSERT_TRUE(made.image.write(rom));
        editor.openRom(rom);
        editor.selectTrade(1);
        view.rows[1] = 25;
        // Cleared so that the count of one below covers only what the save itself says.
        view.messages.clear();
        EXPECT_FALSE(editor.saveRom());
        EXPECT_FALSE(view.saw(TradeEditor::kSaved));
        ASSERT_EQ(view.messages.size(), 1u);
        const std::string& said = view.messages[0].text;
        EXPECT_NE(said.find("bank 67"), std::string::npos) << said;
        EXPECT_NE(said.find("Nothing was saved"), std::string::npos) << said;
        EXPECT_NE(said.find("Trade > Also change what the trader says"), std::string::npos) << said;
        // No span is exempt here: the record must be untouched too, so the species may not be
        // written before the bank is found unreadable.
        EXPECT_EQ(made.image.firstDifference(rom), std::nullopt);

        // The refused save leaves the edit in the window, so the same change is saved now without
        // being entered again.
        editor.setDialogue(false);
        ASSERT_TRUE(editor.saveRom());
        EXPECT_EQ(made.image.firstDifference(rom, { { made.records[0], 2 } }), std::nullopt);
    }

    TEST_F(TradeDialogueCommitTest, ADryRunListsTheTextsAndAnotherTradesPosterIsLeft)
    {
        RomHandle::Opening opening;
        auto handle = RomHandle::open(
            PosixFileSystem::instance(), rom, RomHandle::Access::ReadWrite, opening);
        ASSERT_TRUE(handle);
        // Trade 4 offers MAGIKARP; bank 584 also has a poster that lists it.
        ChangeSet changes;
        changes.setField(4, RecordField::OfferedSpecies, 129 + 1); // Gyarados
        // The second argument asks for a dry run: the result lists each text with its planned
        // wording, and the file stays as it is.
        const CommitResult planned = handle->commit(changes, true);
        ASSERT_EQ(planned.status, CommitResult::Status::Planned) << planned.message;
        bool poster = false;
        bool own = false;
        for (const auto& text : planned.dialogue) {
            if (!text.own) {
                poster = true;
                // In a dry run, written tells what a real commit would store. The poster names the
                // species but is not this trade's own text, so it is listed and left out.
                EXPECT_FALSE(text.written);
            } else {
                own = own || text.written;
                EXPECT_NE(text.after.find("GYARADOS"), std::string::npos) << text.after;
            }
        }
        // Without these two flags, an empty list would pass the loop unchecked.
        EXPECT_TRUE(poster);
        EXPECT_TRUE(own);
        EXPECT_EQ(made.image.firstDifference(rom), std::nullopt);
    }

} // namespace
} // namespace quendle
