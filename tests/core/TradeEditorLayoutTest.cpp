// ours
#include "FakeView.h"
#include "FaultyFileSystem.h"
#include "ScratchDir.h"
#include "TradeEditor.h"
#include "TradeRomLayouts.h"

// std
#include <gtest/gtest.h>
#include <string>

namespace quendle {
namespace {

    using Layout = TradeRomLayouts::Layout;

    // The editor on ROMs with a file table: the trades are where the table
    // says, and only there.
    class TradeEditorLayoutTest : public ::testing::Test {
    protected:
        // Writes the built image to rom, replacing an earlier one, since each call uses the same
        // path. The returned Rom keeps the image and the record offsets, so a test can later
        // compare the file with what was built.
        TradeRomLayouts::Rom make(Layout layout)
        {
            auto made = TradeRomLayouts::make(layout);
            EXPECT_TRUE(made.image.write(rom));
            return made;
        }
        // Reads the field straight from the file, without the editor, low byte first: bytes 0x19
        // 0x00 give 25. The at() calls throw if fewer than two bytes came back.
        std::uint16_t field(std::int64_t record, TradeField f) const
        {
            const auto bytes
                = RomFixture::readBytes(rom, record + TradeTable::fieldOffsetInRecord(f), 2);
            return static_cast<std::uint16_t>(bytes.at(0) | bytes.at(1) << 8);
        }

        // The order of these members matters: rom is named inside dir, and editor is constructed
        // from view and files, so those have to exist first.
        ScratchDir dir;
        const std::string rom = dir.path("rebuilt.nds");
        FakeView view;
        FaultyFileSystem files;
        TradeEditor editor { view, files };
    };

    TEST_F(TradeEditorLayoutTest, TheShippedLayoutIsTheFixedTable)
    {
        make(Layout::Shipped);
        editor.openRom(rom);
        ASSERT_EQ(editor.location().kind, TradeLocation::Kind::FileTable);
        // The location came from the file table, yet for this layout it has to agree with the
        // constant offsets for trades 1 to 4.
        for (int trade = 1; trade <= 4; ++trade)
            EXPECT_EQ(editor.location().recordOffset(trade),
                TradeTable::fieldOffset(trade, TradeField::OfferedSpecies));
    }

    TEST_F(TradeEditorLayoutTest, AMovedTradeFileIsReadAndWrittenWhereItMovedAndNowhereElse)
    {
        const auto made = make(Layout::Moved);
        editor.openRom(rom);
        editor.selectTrade(2);
        // Trade numbers start at 1 and the arrays at 0, so trade 2 is index 1 here and in
        // made.records.
        const auto shipped = RomFixture::shippedTrades()[1];
        EXPECT_EQ(view.rows,
            (std::array<int, 3> {
                shipped.requestedSpecies, shipped.offeredSpecies, shipped.heldItem }));
        EXPECT_EQ(view.id, std::to_string(shipped.idNo));

        view.rows = { 25, 26, 27 };
        view.id = "28";
        EXPECT_TRUE(editor.saveRom());
        const std::int64_t record = made.records[1];
        // Proves that the layout really moved the record; otherwise the checks below would also
        // pass for an editor that used the fixed offsets.
        EXPECT_EQ(record,
            TradeTable::fieldOffset(2, TradeField::OfferedSpecies) + TradeRomLayouts::kMovedBy);
        EXPECT_EQ(field(record, TradeField::RequestedSpecies), 25);
        EXPECT_EQ(field(record, TradeField::OfferedSpecies), 26);
        EXPECT_EQ(field(record, TradeField::HeldItem), 27);
        EXPECT_EQ(field(record, TradeField::IdNo), 28);
        // Not a byte outside the trade's record, the other file at the fixed
        // offsets included.
        EXPECT_EQ(made.image.firstDifference(rom, { FileSpan { record, 80 } }), std::nullopt);
    }

    TEST_F(TradeEditorLayoutTest, AMissingOrDamagedTradeFileIsSaidOnceAndNothingIsWritten)
    {
        for (Layout layout : TradeRomLayouts::all()) {
            // Filtering the full list, rather than naming the bad layouts, means a new unusable
            // layout is tested here without a change to the loop.
            if (TradeRomLayouts::usable(layout))
                continue;
            SCOPED_TRACE(TradeRomLayouts::name(layout));
            const auto made = make(layout);
            // A new view and editor for each layout keep messages and the shown trade of the last
            // round out of the counts below.
            FakeView fresh;
            TradeEditor other(fresh, files);
            other.openRom(rom);
            // The game code is accepted all the same.
            EXPECT_EQ(fresh.gameName, "Pokémon Diamond");
            EXPECT_TRUE(fresh.messages.empty());

            other.selectTrade(1);
            ASSERT_EQ(fresh.messages.size(), 1u);
            const std::string& said = fresh.messages[0].text;
            const std::string expected
                = std::string(
                      "The Pokémon Diamond trade file fielddata/pokemon_trade/fld_trade.narc ")
                + (layout == Layout::NoTradeFile ? "was not found" : "is damaged");
            EXPECT_EQ(said.substr(0, expected.size()), expected);
            // The last 30 characters are exactly this sentence with its leading full stop, so the
            // text between the prefix and the ending is left open.
            EXPECT_EQ(said.substr(said.size() - 30), ". Nothing was read or changed.");
            EXPECT_EQ(fresh.shownTrade, std::nullopt);
            // Cleared so that the count after the save covers the save alone. The rows and ID are
            // filled in to show that valid input does not get past the missing trade.
            fresh.messages.clear();
            fresh.rows = { 1, 2, 3 };
            fresh.id = "4";
            EXPECT_FALSE(other.saveRom());
            // Save says why there is no trade to save, not "choose one".
            ASSERT_EQ(fresh.messages.size(), 1u);
            EXPECT_EQ(fresh.messages[0].text.substr(0, expected.size()), expected);
            // No span is exempted here, so the whole file must still equal the image that was
            // built.
            EXPECT_EQ(made.image.firstDifference(rom), std::nullopt);
        }
    }

    TEST_F(TradeEditorLayoutTest, ARomRebuiltBetweenSelectAndSaveGetsNothing)
    {
        // The editor learns the shipped offsets here and selects trade 3 by them. The file is then
        // replaced under the same path without another openRom, so the save has to notice that the
        // trades are elsewhere.
        make(Layout::Shipped);
        editor.openRom(rom);
        editor.selectTrade(3);
        // Another tool rebuilds the ROM: the trade file moves.
        const auto rebuilt = make(Layout::Moved);
        view.rows = { 1, 2, 3 };
        view.id = "4";
        EXPECT_FALSE(editor.saveRom());
        ASSERT_EQ(view.messages.size(), 1u);
        EXPECT_EQ(view.messages[0].text, TradeEditor::kTradeFileMoved);
        EXPECT_EQ(rebuilt.image.firstDifference(rom), std::nullopt);
        // Chosen again, the trade is read from where it is now.
        EXPECT_EQ(editor.selectedTrade(), std::nullopt);
        editor.selectTrade(3);
        // Rows run requested species, offered species, held item, so index 1 is the offered
        // species, and trade 3 is index 2 of the shipped trades.
        EXPECT_EQ(view.rows[1], RomFixture::shippedTrades()[2].offeredSpecies);
        EXPECT_TRUE(editor.saveRom());
    }

} // namespace
} // namespace quendle
