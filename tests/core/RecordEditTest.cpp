// ours
#include "FakeView.h"
#include "FaultyFileSystem.h"
#include "RomFixture.h"
#include "ScratchDir.h"
#include "TradeEditor.h"

// std
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace quendle {
namespace {

    using Bytes = std::vector<std::uint8_t>;

    // The fields beyond the main window's four, kept as unsaved edits of the
    // selected trade and written by Save ROM at their own width.
    class RecordEditTest : public ::testing::Test {
    protected:
        // Every test starts with trade 3 selected and nothing reported. The ASSERT on the messages
        // keeps a failed open from surfacing later as a puzzling mismatch.
        void SetUp() override
        {
            ASSERT_TRUE(RomFixture::write(rom, "ADAE", RomFixture::shippedTrades()));
            editor.openRom(rom);
            editor.selectTrade(3);
            ASSERT_TRUE(view.messages.empty());
        }

        // Reads the record from the ROM file on disk, not from the editor, so the tests see what
        // was really written.
        Bytes record(int trade = 3) const
        {
            return RomFixture::readBytes(rom,
                TradeTable::fieldOffset(trade, TradeField::OfferedSpecies),
                TradeTable::kRecordSize);
        }

        // The order of these members matters: rom is built from dir, and editor is built from view
        // and files, so each must be declared after what it uses.
        ScratchDir dir;
        const std::string rom = dir.path("diamond.nds");
        FakeView view;
        FaultyFileSystem files;
        TradeEditor editor { view, files };
    };

    // Goes through the field table, so a field added there is tested without a change here. Edits
    // pile up in the file from one round to the next, and each round therefore compares with a
    // record read just before it.
    TEST_F(RecordEditTest, EachFieldIsWrittenAtItsOffsetAndWidthOnly)
    {
        for (const auto& info : TradeRecord::fields()) {
            if (!info.editable() || TradeEditor::isWindowField(info.field))
                continue;
            SCOPED_TRACE(std::string(info.name));
            const Bytes before = record();
            TradeRecord values = editor.record();
            // A value in range that differs from what the fixture holds.
            std::uint32_t value = info.maximum;
            // The maximum serves for ordinary numbers. Gender and language are picked to differ
            // from the present value, because a field set to what it already holds doesn't count
            // as an edit.
            if (info.values == TradeRecord::Values::Gender)
                value = values.value(info.field) == 1 ? 0 : 1;
            else if (info.values == TradeRecord::Values::Language)
                value = values.value(info.field) == 8 ? 7 : 8;
            ASSERT_TRUE(values.setValue(info.field, value));
            // No value returned means the edits were accepted; otherwise the result is a message
            // saying why not.
            ASSERT_EQ(editor.setRecordEdits(values, { info.field }), std::nullopt);
            EXPECT_TRUE(editor.hasUnsavedEdits());
            view.messages.clear();
            ASSERT_TRUE(editor.saveRom());
            EXPECT_FALSE(editor.hasUnsavedEdits());

            const Bytes after = record();
            for (std::size_t i = 0; i < after.size(); ++i) {
                // The field covers offset up to, but not including, offset + width. A write that
                // is too wide would change a neighbouring byte and be caught here.
                const bool inside = i >= info.offset && i < info.offset + info.width;
                if (!inside) {
                    EXPECT_EQ(after[i], before[i]) << "byte " << i;
                }
            }
            // Decoding the saved bytes again checks the field's full width and byte order, which
            // the loop above leaves out.
            TradeRecord::Bytes raw {};
            std::copy(after.begin(), after.end(), raw.begin());
            EXPECT_EQ(TradeRecord(raw).value(info.field), value);
        }
    }

    TEST_F(RecordEditTest, UnchangedFieldsAreNotEditsAndUnreadFieldsAreNeverWritten)
    {
        TradeRecord values = editor.record();
        EXPECT_EQ(editor.setRecordEdits(values, { RecordField::Personality }), std::nullopt);
        EXPECT_FALSE(editor.hasUnsavedEdits()); // the same value is no edit

        // These fields are turned down by setRecordEdits whatever the window does, each with a
        // message and without leaving an edit behind.
        for (RecordField field : { RecordField::Unused1C, RecordField::Unused44,
                 RecordField::HeldItemHigh, RecordField::OfferedSpecies, RecordField::Id }) {
            // Taken afresh for each field, so the change made for the one before isn't carried
            // along.
            values = editor.record();
            values.setValue(field, 1);
            EXPECT_NE(editor.setRecordEdits(values, { field }), std::nullopt);
            EXPECT_FALSE(editor.hasUnsavedEdits());
        }
    }

    // The numbers lie just past their limits: 32 after 31, 256 after 255, 2 after 1. Language 6 is
    // refused by a list of allowed values instead of a range.
    TEST_F(RecordEditTest, AValueOutOfRangeIsRefusedAndNothingKept)
    {
        const Bytes before = record();
        struct Case {
            RecordField field;
            std::uint32_t value;
            const char* mentions;
        };
        const Case cases[] = { { RecordField::IvSpeed, 32, "between 0 and 31" },
            { RecordField::Cool, 256, "between 0 and 255" },
            { RecordField::TrainerGender, 2, "0 (male) or 1 (female)" },
            { RecordField::Language, 6, "one of" } };
        for (const Case& c : cases) {
            TradeRecord values = editor.record();
            // TradeRecord itself accepts the value, so the range check belongs to setRecordEdits
            // and callers can't rely on setValue for it.
            ASSERT_TRUE(values.setValue(c.field, c.value));
            const auto refused = editor.setRecordEdits(values, { c.field });
            ASSERT_TRUE(refused.has_value());
            // The message must name the allowed values, so that the user learns what to enter.
            EXPECT_NE(refused->find(c.mentions), std::string::npos) << *refused;
            EXPECT_FALSE(editor.hasUnsavedEdits());
        }
        // Saving after the refusals shows that no rejected value was kept somewhere and written
        // after all.
        editor.saveRom();
        EXPECT_EQ(record(), before);
    }

    TEST_F(RecordEditTest, EditsBelongToTheirTradeAndGoWhenAnotherIsRead)
    {
        TradeRecord values = editor.record();
        values.setValue(RecordField::IvHp, 31);
        ASSERT_EQ(editor.setRecordEdits(values, { RecordField::IvHp }), std::nullopt);
        // Both records are read before the switch, so a write to either trade, the old or the new,
        // would show.
        const Bytes trade3 = record(3);
        const Bytes trade4 = record(4);
        // Selecting another trade drops the pending edit without writing it. The save that follows
        // succeeds and leaves both records as they were.
        editor.selectTrade(4);
        EXPECT_FALSE(editor.hasUnsavedEdits());
        EXPECT_TRUE(editor.saveRom());
        EXPECT_EQ(record(3), trade3);
        EXPECT_EQ(record(4), trade4);
    }

    // Edits may be forgotten only once they are on disk. After a failed save they must still be
    // there, so that the user can try again.
    TEST_F(RecordEditTest, AFailedSaveKeepsTheEdits)
    {
        TradeRecord values = editor.record();
        values.setValue(RecordField::Personality, 0xDEADBEEF);
        ASSERT_EQ(editor.setRecordEdits(values, { RecordField::Personality }), std::nullopt);
        const Bytes before = record();
        // Armed after the edit was accepted, so the failure falls on the save.
        files.arm(FileOp::Write, 1, 5 /* EIO */);
        EXPECT_FALSE(editor.saveRom());
        // The file must hold the old bytes, with no part of the new value in it.
        EXPECT_EQ(record(), before);
        EXPECT_TRUE(editor.hasUnsavedEdits());
        // The pending value itself is checked too, since the flag alone wouldn't show that it had
        // been lost or reset.
        EXPECT_EQ(editor.editedRecord().value(RecordField::Personality), 0xDEADBEEFu);
    }

} // namespace
} // namespace quendle
