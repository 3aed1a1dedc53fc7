// ours
#include "InvariantChecker.h"
#include "RomFixture.h"
#include "ScratchDir.h"

// std
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace quendle {
namespace {

    bool toldOfFailure(const InvariantChecker& checker)
    {
        for (const auto& m : checker.view().messages()) {
            if (m.title.rfind("Error: ", 0) == 0 || m.icon == MessageIcon::Warning)
                return true;
        }
        return false;
    }

    // A whole working session: open, load every trade, edit and save some,
    // save one unchanged, open a second ROM and save into it.
    void workingSession(InvariantChecker& checker, const std::string& rom, const std::string& pearl)
    {
        checker.openRom(rom);
        checker.selectTrade(1);
        checker.selectRow(TradeList::RequestedSpecies, 25);
        checker.selectRow(TradeList::HeldItem, 1);
        checker.typeId("4321");
        checker.saveRom();
        checker.selectTrade(2);
        checker.saveRom();
        checker.selectTrade(3);
        checker.selectTrade(4);
        checker.selectRow(TradeList::OfferedSpecies, -1);
        checker.typeId("65535");
        checker.saveRom();
        checker.openRom(pearl);
        checker.saveRom();
    }

    // The N-th call of each file operation fails, for every N the session
    // reaches: whatever fails, nothing is lost, the user is told, and once the
    // fault is gone the next save goes through.
    TEST(FaultSweepTest, EveryFailingFileCallIsSurvivedAndTold)
    {
        ScratchDir dir(ScratchDir::memoryBase()); // hundreds of sessions: spare the disk
        const std::string rom = dir.path("diamond.nds");
        const std::string pearl = dir.path("pearl.nds");
        const std::int64_t tableEnd
            = TradeTable::kTableOffset + TradeTable::kRecordSize * TradeTable::kTradeCount;
        for (FileOp op : kFileOps) {
            int sessions = 0;
            for (int error : { EIO, ENOSPC, EACCES }) {
                for (int nth = 1;; ++nth) {
                    SCOPED_TRACE(std::string(fileOpName(op)) + " call " + std::to_string(nth)
                        + " fails with " + std::strerror(error));
                    ASSERT_TRUE(RomFixture::write(rom, "ADAE", RomFixture::shippedTrades()));
                    ASSERT_TRUE(
                        RomFixture::write(pearl, "APAE", RomFixture::shippedTrades(), tableEnd));
                    InvariantChecker checker;
                    checker.files().arm(op, nth, error);
                    workingSession(checker, rom, pearl);
                    const bool fired = checker.files().fired();
                    checker.files().reset();
                    if (!fired)
                        break;
                    ++sessions;
                    EXPECT_EQ(checker.faultsFired(), 1);
                    EXPECT_TRUE(toldOfFailure(checker));

                    // Recovery: the ROM in use takes the next save.
                    checker.selectTrade(3);
                    checker.selectRow(TradeList::HeldItem, 7);
                    checker.saveRom();
                    bool saved = false;
                    for (const auto& m : checker.lastMessages())
                        saved = saved || m.text == TradeEditor::kSaved;
                    EXPECT_TRUE(saved) << checker.report();
                    ASSERT_TRUE(checker.ok()) << checker.report();
                }
            }
            // A window session saves one trade at a time: one run, no journal,
            // no copy. The journal's and the copy's calls are swept where
            // commits of several runs and saves into a new file are.
            const bool journalOnly = op == FileOp::CreateFile || op == FileOp::RemoveFile
                || op == FileOp::RenameFile || op == FileOp::SyncFolder || op == FileOp::CopyFile
                || op == FileOp::ReplaceFile;
            if (!journalOnly) {
                EXPECT_GT(sessions, 0) << fileOpName(op) << " was never called";
            }
        }
    }

} // namespace
} // namespace quendle
