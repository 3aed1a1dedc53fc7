// ours
#include "TradeEditor.h"
#include "CartridgeHeader.h"
#include "FakeView.h"
#include "FaultyFileSystem.h"
#include "PosixFileSystem.h"
#include "RomFixture.h"
#include "RomPatch.h"
#include "ScratchDir.h"
#include "WindowWords.h"

// std
#include <cerrno>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// POSIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quendle {
namespace {

    using Bytes = std::vector<std::uint8_t>;
    constexpr std::int64_t kTableStart = TradeTable::kTableOffset;
    // Covers the records of all the trades laid end to end, from kTableStart on.
    constexpr std::size_t kTableBytes = TradeTable::kRecordSize * TradeTable::kTradeCount;

    class TradeEditorTest : public ::testing::Test {
    protected:
        // The ROM is written but not opened, so a test can still alter the file or arm a fault
        // before the first openRom.
        void SetUp() override { rom = makeRom("diamond.nds", "ADAE"); }

        // Writes a ROM with the shipped trades and the given game code. A smaller size gives a
        // file that ends early, which the tests use to cut it before or inside the trade table. A
        // repeated name writes to the same path again.
        std::string makeRom(const std::string& name, const std::string& code,
            std::int64_t size = RomFixture::kRomSize)
        {
            const std::string path = dir.path(name);
            EXPECT_TRUE(RomFixture::write(path, code, RomFixture::shippedTrades(), size));
            return path;
        }
        // The header and the whole trade table: every byte a command could reach.
        static Bytes snapshot(const std::string& path)
        {
            // Sixteen bytes reach past the game code, which the tests overwrite at offset 12.
            Bytes bytes = RomFixture::readBytes(path, 0, 16);
            // Sixteen extra bytes on both sides of the table make a write that runs over either
            // edge show up as a difference.
            const Bytes table = RomFixture::readBytes(path, kTableStart - 16, kTableBytes + 32);
            bytes.insert(bytes.end(), table.begin(), table.end());
            return bytes;
        }
        // Clears the messages after the open, so a test counts just what its own commands say. The
        // ASSERT leaves this helper alone, not the calling test, which goes on after a failure
        // here.
        void openAccepted(const std::string& path)
        {
            editor.openRom(path);
            ASSERT_EQ(editor.activeRomPath(), path);
            view.messages.clear();
        }
        // Stands in for the user's input: it changes the view and nothing else, and the editor
        // meets these values at the next save.
        void setRows(int requested, int offered, int item, const std::string& id)
        {
            view.rows = { requested, offered, item };
            view.id = id;
        }

        // Declaration order is construction order: editor takes view and files, so both come
        // before it and are destroyed after it.
        ScratchDir dir;
        std::string rom;
        FakeView view;
        FaultyFileSystem files;
        TradeEditor editor { view, files };
    };

    TEST_F(TradeEditorTest, OpensDiamondAndPearl)
    {
        editor.openRom(rom);
        EXPECT_EQ(view.gameName, "Pokémon Diamond");
        EXPECT_EQ(view.enableCount, 1);
        EXPECT_TRUE(editor.editingEnabled());
        EXPECT_EQ(editor.gameCode(), "ADAE");
        EXPECT_TRUE(view.messages.empty());

        editor.openRom(makeRom("pearl.nds", "APAE"));
        EXPECT_EQ(view.gameName, "Pokémon Pearl");
        // The count goes from 1 to 2, so a second accepted ROM enables the window again even
        // though it was enabled already.
        EXPECT_EQ(view.enableCount, 2);
    }

    TEST_F(TradeEditorTest, RefusedCodesLeaveTheWindowAsItWas)
    {
        // Near misses of valid codes: lower case, a wrong last letter, a space and zero bytes. The
        // explicit length of 4 is needed because a plain literal would end at the zero byte and
        // give a code of three characters.
        const std::vector<std::string> codes { "adae", "ADAX", "ADA ", std::string("ADA\0", 4),
            std::string(4, '\0'), "APAe" };
        for (const std::string& code : codes) {
            // A new view for each code starts with an enable count of 0 and an empty game name, so
            // the checks below show that the refusal left both alone.
            FakeView fresh;
            TradeEditor other(fresh);
            const std::string path = makeRom("refused.nds", code);
            const Bytes before = snapshot(path);
            other.openRom(path);
            EXPECT_TRUE(fresh.saw(TradeEditor::kUnsupportedRom));
            EXPECT_EQ(fresh.messages.at(0).icon, MessageIcon::Warning);
            EXPECT_EQ(fresh.messages.at(0).title, "");
            EXPECT_EQ(fresh.enableCount, 0);
            EXPECT_FALSE(other.editingEnabled());
            EXPECT_EQ(fresh.gameName, "");
            // A refused file must not be altered by the attempt to open it.
            EXPECT_EQ(snapshot(path), before);
        }
    }

    TEST_F(TradeEditorTest, EachTradeLoadsAsShipped)
    {
        openAccepted(rom);
        const char* places[] = { "Oreburgh City", "Eterna City", "Snowpoint City", "Route 226" };
        const auto trades = RomFixture::shippedTrades();
        for (int trade = 1; trade <= 4; ++trade) {
            editor.selectTrade(trade);
            // Trades are numbered from 1, the arrays from 0.
            const TradeValues& t = trades[static_cast<std::size_t>(trade - 1)];
            EXPECT_EQ(view.placeName, places[trade - 1]);
            EXPECT_EQ(editor.selectedTrade(), trade);
            EXPECT_EQ(view.rows[0], t.requestedSpecies);
            EXPECT_EQ(view.rows[1], t.offeredSpecies);
            EXPECT_EQ(view.rows[2], t.heldItem);
            EXPECT_EQ(view.id, std::to_string(t.idNo));
        }
        // Checked once after the loop, so it covers the loading of all four trades.
        EXPECT_TRUE(view.messages.empty());
    }

    TEST_F(TradeEditorTest, ValuesTravelBothWaysUnchanged)
    {
        // One pair of stored bytes together with the three ways it is seen: as a list row, as ID
        // text and as a signed 16-bit number.
        struct Case {
            Bytes stored;
            int row; // as selected in a species list, −1 none
            const char* id; // as shown in the ID box
            std::int16_t idValue;
        };
        // Bytes are stored low first: 0x23 0x01 is 0x0123, which is 291. 0xFF 0xFF shows as 65535
        // in the ID box but is -1 as a signed 16-bit value, and 0x00 0x80 shows as 32768 and is
        // -32768. Row 493 is still in the list while 494 has no row.
        const Case cases[] = {
            { { 0x23, 0x01 }, 291, "291", 291 }, { { 0xFF, 0xFF }, -1, "65535", -1 },
            { { 0x00, 0x80 }, -1, "32768", -32768 }, { { 0x39, 0x30 }, -1, "12345", 12345 },
            { { 0xED, 0x01 }, 493, "493", 493 },
            { { 0xEE, 0x01 }, -1, "494", 494 }, // no such species
        };
        openAccepted(rom);
        for (const Case& c : cases) {
            // The same bytes go into a species field and the ID field, so one case tests both the
            // list and the text box.
            ASSERT_TRUE(RomFixture::writeBytes(
                rom, TradeTable::fieldOffset(2, TradeField::RequestedSpecies), c.stored));
            ASSERT_TRUE(RomFixture::writeBytes(
                rom, TradeTable::fieldOffset(2, TradeField::IdNo), c.stored));
            const Bytes before = snapshot(rom);
            editor.selectTrade(2);
            EXPECT_EQ(view.rows[0], c.row);
            EXPECT_EQ(view.id, c.id);
            EXPECT_EQ(editor.tradeIdValue(), c.idValue);

            // Saved untouched, every byte goes back as it was, even without a row.
            editor.saveRom();
            EXPECT_TRUE(view.saw(TradeEditor::kSaved))
                << c.id << ": " << (view.messages.empty() ? "" : view.messages.back().text);
            // With row -1 the view no longer holds the stored number, for example 12345, so the
            // save must keep the bytes of a field without a row instead of writing -1.
            EXPECT_EQ(snapshot(rom), before) << c.id;
            view.messages.clear();
        }
    }

    TEST_F(TradeEditorTest, SaveWritesTheChosenValuesAndNothingElse)
    {
        openAccepted(rom);
        editor.selectTrade(3);
        const Bytes before = snapshot(rom);
        // Row 0 is a real choice and is stored as 0, unlike -1, which means no row. The ID text
        // 12.6 is rounded and stored as 13.
        setRows(25, 0, 464, "12.6");
        editor.saveRom();
        ASSERT_TRUE(view.saw(TradeEditor::kSaved));
        EXPECT_EQ(view.messages.back().icon, MessageIcon::Information);
        EXPECT_EQ(RomFixture::readField(rom, 3, TradeField::RequestedSpecies), 25);
        EXPECT_EQ(RomFixture::readField(rom, 3, TradeField::OfferedSpecies), 0);
        EXPECT_EQ(RomFixture::readField(rom, 3, TradeField::HeldItem), 464);
        EXPECT_EQ(RomFixture::readField(rom, 3, TradeField::IdNo), 13);

        // Put the four fields back: then the table must equal the snapshot.
        const auto t = RomFixture::shippedTrades()[2];
        // Restoring the four fields cancels the intended change. Whatever else the first save had
        // touched in the header or table would remain and break the comparison.
        setRows(t.requestedSpecies, t.offeredSpecies, t.heldItem, std::to_string(t.idNo));
        editor.saveRom();
        EXPECT_EQ(snapshot(rom), before);
        // Both saves write in place, so the file may neither grow nor shrink.
        EXPECT_EQ(RomFixture::fileSize(rom), RomFixture::kRomSize);
    }

    TEST_F(TradeEditorTest, IdTextDecidesWhatIsWritten)
    {
        // Pairs the text typed into the ID box with the number expected in the file.
        struct Case {
            const char* text;
            int stored; // −1: refused, nothing written
        };
        // 65535 is the largest value two bytes can hold, so 65536 is refused. Fractions round to
        // the nearest number, with 12.5 going up to 13, and spaces around the number are ignored.
        // A comma is not taken as a decimal point, so 1,5 is refused rather than read as 1.
        const Case cases[] = { { "65535", 65535 }, { "0", 0 }, { "12.4", 12 }, { "12.6", 13 },
            { "12.5", 13 }, { " 77 ", 77 }, { "65536", -1 }, { "-1", -1 }, { "", -1 },
            { "abc", -1 }, { "1,5", -1 } };
        openAccepted(rom);
        editor.selectTrade(1);
        for (const Case& c : cases) {
            view.messages.clear();
            // These bytes read as 0xA55A, or 42330, which no case expects, so a save that wrote
            // nothing cannot pass as a correct one. The trade is selected again afterwards so that
            // the editor knows the new bytes.
            ASSERT_TRUE(RomFixture::writeBytes(
                rom, TradeTable::fieldOffset(1, TradeField::IdNo), { 0x5A, 0xA5 }));
            editor.selectTrade(1);
            const Bytes before = snapshot(rom);
            // The rows are valid in each case, so the ID text alone decides between saving and
            // refusing.
            setRows(1, 2, 3, c.text);
            editor.saveRom();
            if (c.stored < 0) {
                ASSERT_EQ(view.messages.size(), 1u) << c.text;
                EXPECT_EQ(view.messages[0].text, TradeEditor::kIdOutOfRange);
                EXPECT_EQ(view.messages[0].icon, MessageIcon::Warning);
                // The rows were changed too, so this also shows that a bad ID holds back the three
                // other fields.
                EXPECT_EQ(snapshot(rom), before) << c.text;
            } else {
                EXPECT_TRUE(view.saw(TradeEditor::kSaved)) << c.text;
                EXPECT_EQ(RomFixture::readField(rom, 1, TradeField::IdNo), c.stored) << c.text;
            }
        }
    }

    TEST_F(TradeEditorTest, AFailedWriteWritesNoFieldAndIsNotConfirmed)
    {
        openAccepted(rom);
        editor.selectTrade(4);
        const Bytes before = snapshot(rom);
        setRows(7, 8, 9, "10");
        // The fault hits the first write made from here on, which is the one that would store the
        // trade.
        files.arm(FileOp::Write, 1, EIO);
        EXPECT_FALSE(editor.saveRom());
        // Confirms that the fault was really reached; without this the test could pass because the
        // save stopped earlier for another reason.
        EXPECT_TRUE(files.fired());
        EXPECT_FALSE(view.saw(TradeEditor::kSaved));
        ASSERT_EQ(view.messages.size(), 1u);
        EXPECT_EQ(view.messages[0].title, "Error: 57");
        // The trade is one write: no field of it went in, and the failed write
        // is followed only by the one that puts the old bytes back.
        EXPECT_EQ(snapshot(rom), before);
        // One failed write and one restoring write make two. A higher count would mean that the
        // fields were written separately or that the save was tried again.
        EXPECT_EQ(files.calls(FileOp::Write), 2);
    }

    TEST_F(TradeEditorTest, AFailedFlushOrCloseIsNoSave)
    {
        // Both faults come at a step other than the write itself, so a write that succeeded is not
        // enough for the save to be confirmed.
        for (FileOp op : { FileOp::Flush, FileOp::Close }) {
            // Opening and selecting again gives the second round a fresh start and clears the
            // message left by the first, which the count of one depends on.
            openAccepted(rom);
            editor.selectTrade(1);
            setRows(1, 2, 3, "4");
            files.arm(op, 1, EIO);
            EXPECT_FALSE(editor.saveRom()) << fileOpName(op);
            EXPECT_TRUE(files.fired());
            EXPECT_FALSE(view.saw(TradeEditor::kSaved));
            ASSERT_EQ(view.messages.size(), 1u) << fileOpName(op);
            EXPECT_EQ(view.messages[0].title, "Error: 57");
        }
    }

    TEST_F(TradeEditorTest, RefusedOrCancelledOpenKeepsTheAcceptedRomInUse)
    {
        openAccepted(rom);
        editor.selectTrade(1);
        const std::string refused = makeRom("refused.nds", "AXXE");
        const Bytes refusedBefore = snapshot(refused);
        // The empty path is what a cancelled file dialog hands over. Both cases must leave the
        // accepted ROM in use.
        for (const std::string& next : { refused, std::string() }) {
            editor.openRom(next);
            // Two paths are kept apart here: romPath follows the last request, even a refused or
            // empty one, while activeRomPath names the ROM that commands work on.
            EXPECT_EQ(editor.romPath(), next);
            EXPECT_EQ(editor.activeRomPath(), rom);
            EXPECT_EQ(view.gameName, "Pokémon Diamond");
            editor.selectTrade(2);
            // Read from the accepted ROM.
            EXPECT_EQ(view.rows[1], RomFixture::readField(rom, 2, TradeField::OfferedSpecies));
            setRows(5, 6, 7, "8");
            editor.saveRom();
            EXPECT_EQ(RomFixture::readField(rom, 2, TradeField::OfferedSpecies), 6);
        }
        // The saves in the loop went to the accepted ROM, so the refused file must hold the same
        // bytes as before.
        EXPECT_EQ(snapshot(refused), refusedBefore);
    }

    TEST_F(TradeEditorTest, AnotherAcceptedRomShowsItsOwnTrade)
    {
        openAccepted(rom);
        editor.selectTrade(2);
        auto other = RomFixture::shippedTrades();
        // The values stand in the order requested species, offered species, held item and ID, and
        // index 1 is trade 2.
        other[1] = { 0xFFFF, 7, 8, 9 }; // a requested species with no row
        const std::string pearl = dir.path("pearl.nds");
        ASSERT_TRUE(RomFixture::write(pearl, "APAE", other));

        editor.openRom(pearl);
        // The selection carries over to the new ROM, and its values are loaded by openRom itself;
        // no selectTrade call is needed in between.
        EXPECT_EQ(editor.selectedTrade(), 2);
        EXPECT_EQ(view.rows, (std::array<int, 3> { -1, 7, 8 }));
        EXPECT_EQ(view.id, "9");
        // Loading fills the view with values that differ from the first ROM's, and that must not
        // count as an edit by the user.
        EXPECT_FALSE(editor.hasUnsavedEdits());

        // What is saved is what the second ROM held and the user changed.
        view.rows[2] = 100;
        EXPECT_TRUE(editor.saveRom());
        // The requested species was shown as row -1 and was not touched, so its stored 0xFFFF has
        // to survive the save.
        EXPECT_EQ(RomFixture::readField(pearl, 2, TradeField::RequestedSpecies), 0xFFFF);
        EXPECT_EQ(RomFixture::readField(pearl, 2, TradeField::OfferedSpecies), 7);
        EXPECT_EQ(RomFixture::readField(pearl, 2, TradeField::HeldItem), 100);
        EXPECT_EQ(RomFixture::readField(pearl, 2, TradeField::IdNo), 9);
    }

    TEST_F(TradeEditorTest, AnotherRomWhoseTradeCannotBeReadShowsNothingToSave)
    {
        openAccepted(rom);
        editor.selectTrade(3);
        // Accepted, but it ends before the trades.
        const std::string cut = makeRom("cut.nds", "ADAE", TradeTable::kTableOffset);
        // The file is exactly as long as the table's offset, so its header is complete but not a
        // single byte of a trade is present. Trade 3 is still selected, which makes this open try
        // to read it.
        editor.openRom(cut);
        EXPECT_TRUE(view.sawTitle("Error: 62"));
        // The values of trade 3 from the first ROM must be gone; left on show, they could be saved
        // into the wrong file.
        EXPECT_EQ(view.rows, (std::array<int, 3> { -1, -1, -1 }));
        EXPECT_EQ(view.id, "");
        view.messages.clear();
        EXPECT_FALSE(editor.saveRom());
        // A write past the end would lengthen the file, so an unchanged size shows that the
        // refused save did not extend it.
        EXPECT_EQ(RomFixture::fileSize(cut), TradeTable::kTableOffset);
    }

    TEST_F(TradeEditorTest, RefusedReopenShowsNoTradeChosenAndALaterOpenSavesNothingUnchosen)
    {
        openAccepted(rom);
        editor.selectTrade(3);
        EXPECT_EQ(view.shownTrade, 3);
        // Offset 12 is where the game code stands, so the ROM in use stops being a supported one
        // while the editor still has it selected.
        ASSERT_TRUE(RomFixture::writeBytes(rom, 12, { 'X', 'X', 'X', 'X' }));
        editor.openRom(rom);
        EXPECT_EQ(view.shownTrade, std::nullopt);
        EXPECT_EQ(editor.selectedTrade(), std::nullopt);

        const std::string pearl = makeRom("pearl.nds", "APAE");
        const Bytes before = snapshot(pearl);
        // Pearl is accepted, but the refused open before it dropped the selection, so there is no
        // trade 3 left to carry over.
        editor.openRom(pearl);
        view.messages.clear();
        // Valid input is on show, so the missing selection is the one thing that can stop this
        // save.
        setRows(1, 2, 3, "4");
        EXPECT_FALSE(editor.saveRom());
        ASSERT_EQ(view.messages.size(), 1u);
        EXPECT_EQ(view.messages[0].text, TradeEditor::kChooseTrade);
        EXPECT_EQ(snapshot(pearl), before);
    }

    TEST_F(TradeEditorTest, ACommandThatFailsShowsOneBox)
    {
        openAccepted(rom);
        // The file can vanish between commands because selectTrade and saveRom open it again by
        // its path, and both then report it missing.
        ASSERT_EQ(::unlink(rom.c_str()), 0); // the ROM vanished
        editor.selectTrade(1);
        ASSERT_EQ(view.messages.size(), 1u);
        EXPECT_EQ(view.messages[0].title, "Error: 53") << view.messages[0].text;
        view.messages.clear();
        // A changed row gives the save something to write, and the answer must still be the one
        // box about the missing file.
        view.rows[0] = 5;
        editor.saveRom();
        ASSERT_EQ(view.messages.size(), 1u);
        EXPECT_EQ(view.messages[0].title, "Error: 53");
    }

    TEST_F(TradeEditorTest, RefusedReopenOfTheRomInUseEndsItsUse)
    {
        openAccepted(rom);
        editor.selectTrade(1);
        ASSERT_TRUE(RomFixture::writeBytes(rom, 12, { 'X', 'X', 'X', 'X' }));
        const std::string link = dir.path("link.nds");
        // The link has another path but leads to the same file. Comparing path strings would take
        // it for a different ROM and keep the old one in use, although its game code is now
        // invalid.
        ASSERT_EQ(::symlink(rom.c_str(), link.c_str()), 0);
        editor.openRom(link); // the same file by another name
        EXPECT_EQ(editor.activeRomPath(), "");
        EXPECT_EQ(view.gameName, "");
        const Bytes before = snapshot(rom);
        view.messages.clear();
        // Sets the call counts back to zero, so the count of opens below covers just the select
        // and the save.
        files.reset();
        editor.selectTrade(2);
        setRows(1, 2, 3, "4");
        editor.saveRom();
        // Without a ROM in use both commands stop before they touch the disk, and each gives its
        // own message, which makes two.
        EXPECT_EQ(files.calls(FileOp::Open), 0);
        ASSERT_EQ(view.messages.size(), 2u);
        EXPECT_EQ(view.messages[0].text, WindowWords::openRomFirst());
        EXPECT_EQ(view.messages[1].text, WindowWords::openRomFirst());
        EXPECT_EQ(snapshot(rom), before);
    }

    TEST_F(TradeEditorTest, SaveChecksTheGameCodeAgain)
    {
        const std::string kNoLongerDiamond
            = "The file no longer holds the game code of Pokémon Diamond. Nothing was saved.";
        openAccepted(rom);
        editor.selectTrade(1);
        // The code changes after the trade was selected, so the check made at opening is out of
        // date and the save has to read the header again.
        ASSERT_TRUE(RomFixture::writeBytes(rom, 12, { 'N', 'O', 'P', 'E' }));
        const Bytes before = snapshot(rom);
        setRows(1, 1, 1, "1");
        editor.saveRom();
        EXPECT_TRUE(view.saw(kNoLongerDiamond));
        EXPECT_FALSE(view.saw(TradeEditor::kSaved));
        EXPECT_EQ(snapshot(rom), before);

        // Replaced by a file too short to hold a code: refused the same way.
        ASSERT_EQ(::truncate(rom.c_str(), 10), 0);
        view.messages.clear();
        editor.saveRom();
        EXPECT_TRUE(view.saw(kNoLongerDiamond));
        EXPECT_EQ(RomFixture::fileSize(rom), 10);
    }

    TEST_F(TradeEditorTest, ShortAndIrregularFilesAreUnsupported)
    {
        openAccepted(rom);
        const std::string fifo = dir.path("pipe.nds");
        // An ordinary open of a pipe for reading waits until a writer appears, and there is none
        // here, so an editor that opened it that way would hang this test.
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        const std::string shortFile = dir.path("short.nds");
        // Holds the code but ends before the header would.
        std::ofstream(shortFile, std::ios::binary)
            << std::string(CartridgeHeader::kGameCodeOffset, 'x') << "ADA";
        for (const std::string& path : { shortFile, fifo, dir.path("") }) {
            view.messages.clear();
            editor.openRom(path);
            EXPECT_TRUE(view.saw(TradeEditor::kUnsupportedRom)) << path;
            // The game code describes the last file asked for and is emptied by the refusal, while
            // the active path still names the ROM accepted earlier.
            EXPECT_EQ(editor.gameCode(), "") << path;
            EXPECT_EQ(editor.activeRomPath(), rom);
        }
        // Twelve filler bytes and three letters make 15, one byte short of a full four-letter
        // code, and the refusal leaves them as they are.
        EXPECT_EQ(RomFixture::fileSize(shortFile), 15);
    }

    TEST_F(TradeEditorTest, MissingFileShowsTheFileError)
    {
        editor.openRom(dir.path("gone.nds"));
        EXPECT_TRUE(view.sawTitle("Error: 53"));
        EXPECT_FALSE(editor.editingEnabled());
        // A size of -1 stands for a file that is not there, so the failed open did not create one.
        EXPECT_EQ(RomFixture::fileSize(dir.path("gone.nds")), -1);
    }

    TEST_F(TradeEditorTest, RomEndingBeforeTheTableKeepsItsSize)
    {
        // Accepted by its code, but it ends inside trade 2's record.
        const std::int64_t size = TradeTable::fieldOffset(2, TradeField::IdNo) + 1;
        // The size takes in the first of the two ID bytes of trade 2 and leaves out the second, so
        // the record is cut in the middle of a field.
        const std::string truncated = makeRom("truncated.nds", "ADAE", size);
        openAccepted(truncated);

        editor.selectTrade(2);
        // The record is cut short, so no part of it is shown, not even the fields that lie before
        // the cut.
        EXPECT_TRUE(view.sawTitle("Error: 62"));
        EXPECT_EQ(view.rows[0], -1);
        EXPECT_EQ(view.id, "");

        // The last 200 bytes are compared later, so a save that wrote the part of the record that
        // fits would be noticed.
        const Bytes before = RomFixture::readBytes(truncated, size - 200, 200);
        view.messages.clear();
        setRows(1, 2, 3, "4");
        editor.saveRom();
        // Saving past the end has its own error number, 64, where reading past the end gave 62.
        EXPECT_TRUE(view.sawTitle("Error: 64"));
        EXPECT_FALSE(view.saw(TradeEditor::kSaved));
        EXPECT_EQ(RomFixture::fileSize(truncated), size);
        EXPECT_EQ(RomFixture::readBytes(truncated, size - 200, 200), before);

        // Trade 1 lies wholly inside the file and saves as usual.
        editor.selectTrade(1);
        view.messages.clear();
        setRows(1, 2, 3, "4");
        editor.saveRom();
        EXPECT_TRUE(view.saw(TradeEditor::kSaved));
        // Saving trade 1 must not fill the file up to its proper length either.
        EXPECT_EQ(RomFixture::fileSize(truncated), size);
    }

    TEST_F(TradeEditorTest, UnreadFieldsAreWrittenOnlyWhenTheUserSetsThem)
    {
        openAccepted(rom);
        // The count starts here, so the reads made by openAccepted do not use up the fault.
        files.arm(FileOp::Read, 2, EIO); // the trade's record, after the header
        editor.selectTrade(1);
        ASSERT_EQ(view.messages.size(), 1u);
        EXPECT_EQ(view.messages[0].title, "Error: 57");
        // After a failed read the rows and the ID are blank, which is how the save can later tell
        // the fields the user has set from those that were not read.
        EXPECT_EQ(view.rows, (std::array<int, 3> { -1, -1, -1 }));
        EXPECT_EQ(view.id, "");

        // Nothing read and nothing set: nothing to save.
        const Bytes before = snapshot(rom);
        view.messages.clear();
        // A trade is selected, but with all four fields blank the save has no value to write and
        // says so instead of confirming.
        EXPECT_FALSE(editor.saveRom());
        ASSERT_EQ(view.messages.size(), 1u);
        EXPECT_EQ(view.messages[0].text, TradeEditor::kNothingToSave);
        EXPECT_EQ(snapshot(rom), before);

        // Another program changes a field meanwhile; only what the user set
        // is written, and that field keeps its new bytes.
        ASSERT_TRUE(RomFixture::writeBytes(
            rom, TradeTable::fieldOffset(1, TradeField::HeldItem), { 0x34, 0x12 }));
        // This is the one field the user sets. The other two rows stay at -1 and the ID stays
        // empty.
        view.rows[1] = 150;
        EXPECT_TRUE(editor.saveRom());
        EXPECT_EQ(RomFixture::readField(rom, 1, TradeField::OfferedSpecies), 150);
        // The bytes 0x34 0x12 read low first as 0x1234. They came from the other program after the
        // failed read, so writing back a remembered value here would have destroyed them.
        EXPECT_EQ(RomFixture::readField(rom, 1, TradeField::HeldItem), 0x1234);
        // The ID and the requested species still have their shipped values, 25643 and 66, although
        // the view showed them as blank.
        EXPECT_EQ(RomFixture::readField(rom, 1, TradeField::IdNo), 25643);
        EXPECT_EQ(RomFixture::readField(rom, 1, TradeField::RequestedSpecies), 66);

        // A field that was not read can also be set later: the ID goes from blank to 99 and is
        // then written like the species before it.
        view.id = "99";
        EXPECT_TRUE(editor.saveRom());
        EXPECT_EQ(RomFixture::readField(rom, 1, TradeField::IdNo), 99);
    }

    TEST_F(TradeEditorTest, SaveBeforeAnyTradeWritesNothing)
    {
        openAccepted(rom);
        const Bytes before = snapshot(rom);
        // An ID alone is typed, with no trade selected, so there is no record it could belong to.
        view.id = "123";
        editor.saveRom();
        ASSERT_EQ(view.messages.size(), 1u);
        EXPECT_EQ(view.messages[0].text, TradeEditor::kChooseTrade);
        EXPECT_EQ(snapshot(rom), before);
    }

    TEST_F(TradeEditorTest, OpenMakesTheRomWritable)
    {
        // Takes away write permission for everyone, so that a changed mode after the open must
        // come from openRom.
        ASSERT_EQ(::chmod(rom.c_str(), 0444), 0);
        editor.openRom(rom);
        struct stat st;
        ASSERT_EQ(::stat(rom.c_str(), &st), 0);
        // The mask drops the file type from the mode and keeps the permission bits: 0444 becomes
        // 0644, which gives write access to the owner alone.
        EXPECT_EQ(st.st_mode & 07777, 0644u);
    }

    TEST_F(TradeEditorTest, FailedAttributeResetIsToldAndChangesNothing)
    {
        const Bytes before = snapshot(rom);
        // The ROM's own permissions are fine here. The fault makes just the reset of the
        // attributes fail, with the error for an operation that is not permitted.
        files.arm(FileOp::ResetAttributes, 1, EPERM);
        editor.openRom(rom);
        EXPECT_TRUE(view.sawTitle("Error: 70"));
        // The failure is reported, but the ROM is accepted and can be edited all the same.
        EXPECT_TRUE(editor.editingEnabled());
        EXPECT_EQ(files.calls(FileOp::Write), 0);
        EXPECT_EQ(snapshot(rom), before);
    }

    TEST_F(TradeEditorTest, EachCommandOpensTheRomOnceAndSavesWithOneWriteAndOneFlush)
    {
        editor.openRom(rom);
        EXPECT_EQ(files.calls(FileOp::Open), 1);
        EXPECT_EQ(files.calls(FileOp::Write), 0);
        // Counts are cleared before each command, so the numbers that follow belong to that
        // command alone.
        files.reset();
        editor.selectTrade(1);
        EXPECT_EQ(files.calls(FileOp::Open), 1);
        // The header's two small blocks, then the whole record.
        EXPECT_EQ(files.calls(FileOp::Read), 3);
        EXPECT_EQ(files.calls(FileOp::ReadFile), 1); // whether a journal was left
        // Selecting a trade reads and must not write, even though it looks for a journal.
        EXPECT_EQ(files.calls(FileOp::Write), 0);
        files.reset();
        setRows(1, 2, 3, "4");
        EXPECT_TRUE(editor.saveRom());
        EXPECT_EQ(files.calls(FileOp::Open), 1);
        // The shared hold while the tables are read, the commit's, the record's.
        EXPECT_EQ(files.calls(FileOp::Lock), 3);
        // Four fields were changed, yet there is one write, because the record goes out as a
        // single block.
        EXPECT_EQ(files.calls(FileOp::Write), 1);
        EXPECT_EQ(files.calls(FileOp::CreateFile), 0); // one run needs no journal
        EXPECT_EQ(files.calls(FileOp::Flush), 1);
        EXPECT_EQ(files.calls(FileOp::Close), 1);
    }

} // namespace
// Changes trade 2 in the view, saves it under a new name, and then saves once more to see which
// file that second save reaches. The original is compared byte for byte after both.
TEST_F(TradeEditorTest, SaveAsWritesTheShownTradeIntoANewFileThatBecomesTheRomInUse)
{
    openAccepted(rom);
    editor.selectTrade(2);
    // The whole file is kept, not just the snapshot, because a copy could damage the original at
    // places outside the header and the table.
    const Bytes before = RomFixture::readBytes(rom, 0, RomFixture::kRomSize);
    setRows(25, 150, 1, "4321");
    const std::string copy = dir.path("copy.nds");
    ASSERT_TRUE(editor.saveRomAs(copy));
    EXPECT_TRUE(view.saw(TradeEditor::kSaved));
    // The original only read; the copy holds the trade.
    EXPECT_EQ(RomFixture::readBytes(rom, 0, RomFixture::kRomSize), before);
    EXPECT_EQ(RomFixture::readField(copy, 2, TradeField::OfferedSpecies), 150);
    EXPECT_EQ(RomFixture::readField(copy, 2, TradeField::IdNo), 4321);
    EXPECT_EQ(RomFixture::fileSize(copy), RomFixture::kRomSize);
    // access returns -1 when the name does not exist, so the temporary file used while copying
    // must be gone.
    EXPECT_EQ(::access((copy + ".quendle-part").c_str(), F_OK), -1);
    EXPECT_EQ(editor.activeRomPath(), copy);
    // The next Save goes to the new file.
    setRows(25, 151, 1, "4321");
    ASSERT_TRUE(editor.saveRom());
    EXPECT_EQ(RomFixture::readField(copy, 2, TradeField::OfferedSpecies), 151);
    // The second save stored 151 in the copy; the original still has the bytes it had before the
    // first.
    EXPECT_EQ(RomFixture::readBytes(rom, 0, RomFixture::kRomSize), before);
}

// Save as Patch: the patch holds what a Save As would have written, and the
// ROM, the ROM in use and the unsaved edits stay as they were.
TEST_F(TradeEditorTest, SaveAsPatchWritesWhatASaveWouldAndLeavesTheRomAndTheEdits)
{
    openAccepted(rom);
    editor.selectTrade(2);
    const Bytes before = RomFixture::readBytes(rom, 0, RomFixture::kRomSize);
    setRows(25, 150, 1, "4321");
    const std::string patch = dir.path("hack.bps");
    ASSERT_TRUE(editor.saveRomAsPatch(patch));
    // The usual confirmation would suggest that the ROM itself had been saved, so a patch gets a
    // message of its own.
    EXPECT_FALSE(view.saw(TradeEditor::kSaved));
    EXPECT_NE(view.messages.back().text.find("saved as a patch"), std::string::npos);
    EXPECT_EQ(RomFixture::readBytes(rom, 0, RomFixture::kRomSize), before);
    EXPECT_EQ(editor.activeRomPath(), rom);
    // The edits are still unsaved as far as the ROM goes, and the Save further down relies on
    // them.
    EXPECT_TRUE(editor.hasUnsavedEdits());
    // The four changed fields take up a few bytes, so a small patch shows that it holds the
    // differences and not a copy of the ROM.
    EXPECT_LT(RomFixture::fileSize(patch), 256);
    // Making the patch may use an edited copy of the ROM and part files under these names, and
    // none of them may stay behind.
    for (const std::string& left : { patch + ".quendle-part", patch + ".quendle-edited",
             patch + ".quendle-edited.quendle-part" })
        EXPECT_EQ(::access(left.c_str(), F_OK), -1) << left;

    // Applied, it gives the bytes the Save then writes into the ROM.
    const std::string patched = dir.path("patched.nds");
    // The patch has to be applied before the Save below, because it was made against the ROM as it
    // is now and saveRom changes that file.
    ASSERT_EQ(RomPatch::apply(PosixFileSystem::instance(), rom, patch, patched).status,
        RomPatch::Status::Done);
    ASSERT_TRUE(editor.saveRom());
    // Compares two separate routes to the same result, patching and saving in place, over the
    // whole length of the ROM.
    EXPECT_EQ(RomFixture::readBytes(patched, 0, RomFixture::kRomSize),
        RomFixture::readBytes(rom, 0, RomFixture::kRomSize));
}

// Covers two failures in a row: a target that is the ROM in use, and a new target whose first
// write finds the disk full.
TEST_F(TradeEditorTest, SaveAsRefusesTheRomItselfAndAFailedCopyLeavesNothing)
{
    openAccepted(rom);
    editor.selectTrade(1);
    setRows(1, 2, 3, "4");
    const Bytes before = snapshot(rom);
    // Copying a ROM onto itself could destroy the source while it is being read, so this is
    // refused and the snapshot must not change.
    EXPECT_FALSE(editor.saveRomAs(rom));
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_NE(view.messages[0].text.find("is the ROM itself"), std::string::npos);
    EXPECT_EQ(snapshot(rom), before);

    const std::string copy = dir.path("copy.nds");
    // The count starts at this call, so the fault hits the first write that the second saveRomAs
    // makes.
    files.arm(FileOp::Write, 1, ENOSPC);
    EXPECT_FALSE(editor.saveRomAs(copy));
    EXPECT_EQ(::access(copy.c_str(), F_OK), -1);
    // Neither the final name nor the part file may exist after the failure, as either could be
    // mistaken for a usable ROM.
    EXPECT_EQ(::access((copy + ".quendle-part").c_str(), F_OK), -1);
    EXPECT_EQ(snapshot(rom), before);
    EXPECT_EQ(editor.activeRomPath(), rom);
}

// "Trade Data Saved" is said of the new file: once it has its name, with
// no part file beside it.
TEST_F(TradeEditorTest, SaveAsSaysSavedOnlyOnceTheNewFileHasItsName)
{
    // Looks at the disk at the very moment a message is shown. A check made after saveRomAs
    // returns could not tell whether the confirmation came before or after the file took its name.
    struct WatchingView : FakeView {
        std::string target;
        std::vector<bool> inPlaceWhenSaved;
        void showMessage(
            const std::string& text, MessageIcon icon, const std::string& title) override
        {
            // Records true when the target exists and its part file does not. Other messages are
            // passed on without being recorded.
            if (text == TradeEditor::kSaved)
                inPlaceWhenSaved.push_back(::access(target.c_str(), F_OK) == 0
                    && ::access((target + ".quendle-part").c_str(), F_OK) != 0);
            FakeView::showMessage(text, icon, title);
        }
    } watching;
    // The fixture's own editor reports to the plain view, so a second one is built around the
    // watching view.
    TradeEditor watched { watching, files };
    watched.openRom(rom);
    const std::string copy = dir.path("copy.nds");
    watching.target = copy;
    // With no trade chosen the copy is all there is to save.
    ASSERT_TRUE(watched.saveRomAs(copy));
    watched.selectTrade(2);
    watching.rows = { 25, 150, 1 };
    watching.id = "4321";
    const std::string second = dir.path("second.nds");
    // The target has to be set before the save, because showMessage reads it while saveRomAs is
    // still running.
    watching.target = second;
    ASSERT_TRUE(watched.saveRomAs(second));
    // Two entries mean that the confirmation came exactly once for each Save As, and both being
    // true means that the file was in place each time.
    EXPECT_EQ(watching.inPlaceWhenSaved, (std::vector<bool> { true, true }));
    EXPECT_EQ(RomFixture::readField(second, 2, TradeField::IdNo), 4321);
}

// The copy's commit went well, but it never took the new name: nothing is
// said to be saved, the ROM in use stays, and its edits stay unsaved.
TEST_F(TradeEditorTest, SaveAsWhoseCopyTakesNoNameKeepsTheEditsUnsaved)
{
    openAccepted(rom);
    editor.selectTrade(2);
    setRows(25, 150, 1, "4321");
    const Bytes before = snapshot(rom);
    const std::string copy = dir.path("copy.nds");
    // The copy is written in full under its part name, and the fault then hits the step that gives
    // it the final name.
    files.arm(FileOp::ReplaceFile, 1, EIO);
    EXPECT_FALSE(editor.saveRomAs(copy));
    EXPECT_FALSE(view.saw(TradeEditor::kSaved));
    ASSERT_FALSE(view.messages.empty());
    EXPECT_NE(view.messages.back().text.find(copy + " was not written."), std::string::npos)
        << view.messages.back().text;
    EXPECT_EQ(::access(copy.c_str(), F_OK), -1);
    EXPECT_EQ(::access((copy + ".quendle-part").c_str(), F_OK), -1);
    // Switching to the copy or marking the edits as saved before the rename succeeded would lose
    // the user's changes, so both must wait for it.
    EXPECT_EQ(editor.activeRomPath(), rom);
    EXPECT_TRUE(editor.hasUnsavedEdits());
    EXPECT_EQ(snapshot(rom), before);

    // Asked again, it saves them.
    files.reset();
    view.messages.clear();
    // The trade is neither selected nor filled in again, so this save depends on the selection and
    // the edits having survived the failure.
    ASSERT_TRUE(editor.saveRomAs(copy));
    EXPECT_TRUE(view.saw(TradeEditor::kSaved));
    EXPECT_FALSE(editor.hasUnsavedEdits());
    EXPECT_EQ(RomFixture::readField(copy, 2, TradeField::OfferedSpecies), 150);
}

// Another program is in the middle of a commit when the copy would begin:
// past the wait, Save As says so and leaves nothing behind.
TEST_F(TradeEditorTest, SaveAsDuringAnotherProgramsCommitCopiesNothing)
{
    RomHandle::Options options;
    // The other lock is held until saveRomAs has returned, so waiting longer could not help; 50
    // milliseconds keeps the test short.
    options.lockWait = std::chrono::milliseconds(50);
    TradeEditor waiting { view, files, options };
    waiting.openRom(rom);
    waiting.selectTrade(1);
    view.messages.clear();
    // Taken before the other program's lock exists, for comparison with the ROM once the refused
    // copy is over.
    const Bytes before = snapshot(rom);
    int other = -1;
    // Once the ROM was opened and let go of, before the copy.
    files.hookBefore(FileOp::Close, 1, [&] {
        // A separate open of the same file plays the other program. The lock set below belongs to
        // this open file and not to the process, so it conflicts with the editor's locks although
        // both run in one process. An ordinary POSIX record lock would not do that.
        other = ::open(rom.c_str(), O_RDWR | O_CLOEXEC);
        // The empty braces set the remaining members to zero, which this kind of lock requires of
        // l_pid.
        struct flock hold { };
        hold.l_type = F_WRLCK;
        hold.l_whence = SEEK_SET;
        // The lock covers just the bytes of the game code and not the whole file, and it is
        // exclusive, so even a shared lock on those bytes has to wait.
        hold.l_start = CartridgeHeader::kGameCodeOffset;
        hold.l_len = static_cast<off_t>(CartridgeHeader::kGameCodeLength);
        // If this lock could not be set, there would be nothing to wait for and the refusal below
        // would not be tested.
        EXPECT_EQ(::fcntl(other, F_OFD_SETLK, &hold), 0);
    });
    const std::string copy = dir.path("copy.nds");
    EXPECT_FALSE(waiting.saveRomAs(copy));
    ::close(other);
    EXPECT_FALSE(view.saw(TradeEditor::kSaved));
    // The wait ends in one message that names the cause, with no second one about the copy that
    // was not made.
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_NE(view.messages[0].text.find("Another program is saving this ROM"), std::string::npos)
        << view.messages[0].text;
    EXPECT_EQ(::access(copy.c_str(), F_OK), -1);
    EXPECT_EQ(::access((copy + ".quendle-part").c_str(), F_OK), -1);
    // The refused Save As leaves the original ROM in use, and no byte of its header or table has
    // changed.
    EXPECT_EQ(waiting.activeRomPath(), rom);
    EXPECT_EQ(snapshot(rom), before);
}

} // namespace quendle
