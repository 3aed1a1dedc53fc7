// ours
#include "RomDiff.h"
#include "GameRomFixture.h"
#include "PosixFileSystem.h"
#include "ScratchDir.h"

// std
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quendle {
namespace {

    using Kind = RomDiff::Difference::Kind;

    // Checks that RomDiff::between reports exactly what one commit changed between two ROMs that
    // began alike. The test writes the same image twice, edits the second through a handle from
    // opened, then reopens both for reading and compares them. Each difference is flattened to a
    // line of text, so kind, trade, values and order are checked in one comparison.
    std::unique_ptr<RomHandle> opened(const std::string& path, RomHandle::Access access)
    {
        RomHandle::Opening opening;
        auto rom = RomHandle::open(PosixFileSystem::instance(), path, access, opening);
        // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
        EXPECT_TRUE(rom);
        return rom;
    }

    TEST(RomDiffTest, EveryFieldNameAndTextThatDiffersIsFoundOnce)
    {
        ScratchDir dir;
        const std::string a = dir.path("a.nds");
        const std::string b = dir.path("b.nds");
        for (const auto* path : { &a, &b })
            ASSERT_TRUE(GameRomFixture::make("ADAE").image.write(*path));
        {
            // This handle lives only in the inner block, so it is gone before the ROM is opened
            // again for reading.
            auto rom = opened(b, RomHandle::Access::ReadWrite);
            ChangeSet changes;
            // Trade 2 is set before trade 1 on purpose of order: the result must still list trade
            // 1 first.
            changes.setField(2, RecordField::HeldItem, 1);
            changes.setField(1, RecordField::OfferedSpecies, 25); // Abra becomes Pikachu
            changes.setName(4, "Hilarie"); // trade 1's trainer
            ASSERT_EQ(rom->commit(changes).status, CommitResult::Status::Saved);
        }
        auto left = opened(a, RomHandle::Access::Read);
        auto right = opened(b, RomHandle::Access::Read);
        const RomDiff::Result result = RomDiff::between(PosixFileSystem::instance(), *left, *right);
        ASSERT_FALSE(result.error);
        EXPECT_TRUE(result.unreadable.empty());
        std::vector<std::string> seen;
        for (const auto& d : result.differences) {
            switch (d.kind) {
            case Kind::Field:
                seen.push_back(std::to_string(d.trade) + " "
                    + std::string(TradeRecord::info(d.field).name) + " " + std::to_string(d.from)
                    + " " + std::to_string(d.to));
                break;
            case Kind::Nickname:
            case Kind::TrainerName:
                seen.push_back(std::to_string(d.trade) + " name " + d.fromText + " " + d.toText);
                break;
            case Kind::Text:
                // The direction matters: from is the first ROM passed to between, to the second.
                // The change set holds no text, so the commit itself put the new species into the
                // messages.
                EXPECT_EQ(d.fromText.find("PIKACHU"), std::string::npos);
                EXPECT_NE(d.toText.find("PIKACHU"), std::string::npos) << d.toText;
                seen.push_back(std::to_string(d.trade) + " text " + std::to_string(d.bank));
                break;
            }
        }
        // Trade by trade: the record, the names, the texts.
        const std::vector<std::string> expected { "1 offered_species 63 25",
            "1 name Hilary Hilarie", "1 text 67", "1 text 67", "2 held_item 154 1" };
        // Compares the whole list, so a missing, repeated or misplaced difference fails. Bank 67
        // stands twice because two of its texts differ.
        EXPECT_EQ(seen, expected);

        // A ROM against itself: nothing.
        auto again = opened(a, RomHandle::Access::Read);
        EXPECT_TRUE(
            RomDiff::between(PosixFileSystem::instance(), *left, *again).differences.empty());
    }

} // namespace
} // namespace quendle
