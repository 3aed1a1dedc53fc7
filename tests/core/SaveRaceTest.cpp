// ours
#include "FakeView.h"
#include "FaultyFileSystem.h"
#include "RomFixture.h"
#include "ScratchDir.h"
#include "TradeEditor.h"

// std
#include <array>
#include <chrono>
#include <cstdio>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

// POSIX
#include <unistd.h>

namespace quendle {
namespace {

    using Bytes = std::vector<std::uint8_t>;

    // Another program acts at one exact point of a save, through a hook of the
    // file system, so that each race happens every time instead of by chance.
    class SaveRaceTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(RomFixture::write(rom, "ADAE", RomFixture::shippedTrades()));
            editor.openRom(rom);
            editor.selectTrade(2);
            ASSERT_TRUE(view.messages.empty());
            view.rows = { 10, 20, 30 };
            view.id = "40";
        }

        static Bytes trade(const std::string& path, int n)
        {
            return RomFixture::readBytes(path,
                TradeTable::fieldOffset(n, TradeField::OfferedSpecies), TradeTable::kRecordSize);
        }

        ScratchDir dir;
        const std::string rom = dir.path("diamond.nds");
        FakeView view;
        FaultyFileSystem files;
        TradeEditor editor { view, files };
    };

    TEST_F(SaveRaceTest, AFileRenamedOverTheRomAfterTheCheckGetsNothing)
    {
        const std::string checked = dir.path("checked.nds");
        ASSERT_EQ(::link(rom.c_str(), checked.c_str()), 0);
        const std::string other = dir.path("other.nds");
        ASSERT_TRUE(RomFixture::write(other, "ADAE", RomFixture::shippedTrades()));
        const Bytes otherBefore = trade(other, 2);

        files.hookBefore(
            FileOp::Write, 1, [&] { ASSERT_EQ(std::rename(other.c_str(), rom.c_str()), 0); });
        editor.saveRom();

        // The path now names the other file: not one byte of it changed.
        EXPECT_EQ(trade(rom, 2), otherBefore);
        // The trade went to the file that was checked.
        EXPECT_EQ(RomFixture::readField(checked, 2, TradeField::OfferedSpecies), 20);
        EXPECT_EQ(RomFixture::readField(checked, 2, TradeField::IdNo), 40);
    }

    TEST_F(SaveRaceTest, ATruncationDuringTheSaveIsReportedAndNotConfirmed)
    {
        for (FileOp at : { FileOp::Write, FileOp::Flush }) {
            SCOPED_TRACE(fileOpName(at));
            ASSERT_TRUE(RomFixture::write(rom, "ADAE", RomFixture::shippedTrades()));
            view.messages.clear();
            const std::int64_t cut = TradeTable::kTableOffset;
            files.hookBefore(at, 1, [&] { ASSERT_EQ(::truncate(rom.c_str(), cut), 0); });
            EXPECT_FALSE(editor.saveRom());
            EXPECT_FALSE(view.saw(TradeEditor::kSaved));
            ASSERT_EQ(view.messages.size(), 1u);
            EXPECT_EQ(view.messages[0].text, TradeEditor::kSizeChanged);
        }
    }

    TEST_F(SaveRaceTest, TwoSavesOfOneRomRunOneAfterTheOther)
    {
        FakeView secondView;
        FaultyFileSystem secondFiles;
        TradeEditor second(secondView, secondFiles);
        second.openRom(rom);
        second.selectTrade(2);
        secondView.rows = { 111, 222, 333 };
        secondView.id = "444";
        // The second window showed the trade before the first saved it: its
        // user is asked, and chooses to overwrite.
        secondView.outsideAnswer = OutsideChangeAnswer::Overwrite;

        // The first save pauses between its checks and its write while the
        // second one starts. Under the lock the second cannot write until the
        // first has closed the file.
        std::promise<void> secondAtLock;
        std::promise<void> secondWrite;
        auto secondWriteSeen = secondWrite.get_future();
        bool secondWroteWhileFirstHeld = false;
        std::future<bool> secondSaved;
        secondFiles.hookBefore(FileOp::Lock, 1, [&] { secondAtLock.set_value(); });
        secondFiles.hookBefore(FileOp::Write, 1, [&] { secondWrite.set_value(); });
        files.hookBefore(FileOp::Write, 1, [&] {
            auto atLock = secondAtLock.get_future();
            secondSaved = std::async(std::launch::async, [&] { return second.saveRom(); });
            atLock.wait();
            // Not a measure of speed: a write that came now would have come
            // through a lock that does not hold.
            secondWroteWhileFirstHeld = secondWriteSeen.wait_for(std::chrono::milliseconds(200))
                == std::future_status::ready;
        });
        EXPECT_TRUE(editor.saveRom());
        ASSERT_TRUE(secondSaved.valid());
        EXPECT_TRUE(secondSaved.get());
        EXPECT_FALSE(secondWroteWhileFirstHeld);
        ASSERT_EQ(secondView.outsideQuestions.size(), 1u);
        EXPECT_NE(secondView.outsideQuestions[0].find(
                      "Offered species: 441 shown here, 20 in the file now"),
            std::string::npos)
            << secondView.outsideQuestions[0];

        // The last save's trade, whole.
        EXPECT_EQ(RomFixture::readField(rom, 2, TradeField::RequestedSpecies), 111);
        EXPECT_EQ(RomFixture::readField(rom, 2, TradeField::OfferedSpecies), 222);
        EXPECT_EQ(RomFixture::readField(rom, 2, TradeField::HeldItem), 333);
        EXPECT_EQ(RomFixture::readField(rom, 2, TradeField::IdNo), 444);
    }

    // Another program changes what the window shows between the read and the
    // Save: nothing is written until the user says what to do.
    TEST_F(SaveRaceTest, AStaleSaveWritesNothingAndAsks)
    {
        const auto idAt = TradeTable::fieldOffset(2, TradeField::IdNo);
        ASSERT_TRUE(RomFixture::writeBytes(rom, idAt, { 0x09, 0x03 })); // 777
        const Bytes changed = RomFixture::readBytes(rom, 0, RomFixture::kRomSize);

        view.outsideAnswer = OutsideChangeAnswer::Cancel;
        EXPECT_FALSE(editor.saveRom());
        ASSERT_EQ(view.outsideQuestions.size(), 1u);
        EXPECT_NE(view.outsideQuestions[0].find("777 in the file now"), std::string::npos)
            << view.outsideQuestions[0];
        EXPECT_EQ(RomFixture::readBytes(rom, 0, RomFixture::kRomSize), changed);
        EXPECT_FALSE(view.saw(TradeEditor::kSaved));

        // Shown as it is now: the user's changes stay, the rest is the file's.
        view.rows = { 10, 20, 30 };
        view.id = RomFixture::shippedTrades()[1].idNo == 0
            ? "1"
            : std::to_string(RomFixture::shippedTrades()[1].idNo);
        view.outsideAnswer = OutsideChangeAnswer::ShowCurrent;
        EXPECT_FALSE(editor.saveRom());
        EXPECT_EQ(view.id, "777");
        EXPECT_EQ(view.rows, (std::array<int, 3> { 10, 20, 30 }));
        EXPECT_EQ(RomFixture::readBytes(rom, 0, RomFixture::kRomSize), changed);
        // Saved now, it keeps the other program's ID.
        EXPECT_TRUE(editor.saveRom());
        EXPECT_EQ(RomFixture::readField(rom, 2, TradeField::IdNo), 777);
        EXPECT_EQ(RomFixture::readField(rom, 2, TradeField::OfferedSpecies), 20);

        // Overwrite puts back what the window shows.
        ASSERT_TRUE(RomFixture::writeBytes(rom, idAt, { 0x0A, 0x03 }));
        view.outsideAnswer = OutsideChangeAnswer::Overwrite;
        EXPECT_TRUE(editor.saveRom());
        EXPECT_EQ(RomFixture::readField(rom, 2, TradeField::IdNo), 777);
    }

} // namespace
} // namespace quendle
