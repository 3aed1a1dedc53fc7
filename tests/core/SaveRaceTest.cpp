// ours
#include "FakeView.h"
#include "FaultyFileSystem.h"
#include "RomFixture.h"
#include "ScratchDir.h"
#include "TradeEditor.h"

// std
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

        // The first save pauses between its checks and its write while the
        // second one starts. Under the lock the second cannot even read until
        // the first has closed the file.
        std::promise<void> secondAtLock;
        std::promise<void> secondRead;
        auto secondReadSeen = secondRead.get_future();
        bool secondReadWhileFirstHeld = false;
        std::future<bool> secondSaved;
        secondFiles.hookBefore(FileOp::Lock, 1, [&] { secondAtLock.set_value(); });
        secondFiles.hookBefore(FileOp::Read, 1, [&] { secondRead.set_value(); });
        files.hookBefore(FileOp::Write, 1, [&] {
            auto atLock = secondAtLock.get_future();
            secondSaved = std::async(std::launch::async, [&] { return second.saveRom(); });
            atLock.wait();
            // Not a measure of speed: a read that came now would have come
            // through a lock that does not hold.
            secondReadWhileFirstHeld = secondReadSeen.wait_for(std::chrono::milliseconds(200))
                == std::future_status::ready;
        });
        EXPECT_TRUE(editor.saveRom());
        ASSERT_TRUE(secondSaved.valid());
        EXPECT_TRUE(secondSaved.get());
        EXPECT_FALSE(secondReadWhileFirstHeld);

        // The last save's trade, whole.
        EXPECT_EQ(RomFixture::readField(rom, 2, TradeField::RequestedSpecies), 111);
        EXPECT_EQ(RomFixture::readField(rom, 2, TradeField::OfferedSpecies), 222);
        EXPECT_EQ(RomFixture::readField(rom, 2, TradeField::HeldItem), 333);
        EXPECT_EQ(RomFixture::readField(rom, 2, TradeField::IdNo), 444);
    }

} // namespace
} // namespace quendle
