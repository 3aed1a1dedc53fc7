// ours
#include "CartridgeImage.h"
#include "Journal.h"
#include "MessageArchiveFixture.h"
#include "PowerCutDisk.h"
#include "RomHandle.h"
#include "TradeRomLayouts.h"

// std
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace quendle {
namespace {

    using Form = MessageArchiveFixture::Names;
    using Status = CommitResult::Status;

    const std::string kFolder = "/roms";
    const std::string kRom = kFolder + "/diamond.nds";

    struct Commit {
        const char* name;
        Form form;
        bool trimmed; // ends right after its last file, so a moved archive grows it
        std::function<ChangeSet()> changes;
        bool moves; // the message archive must move
        // The padding after the last file is zeros, then 0xFF: kept stretch by stretch.
        bool mixedPadding = false;
        // A growth before this one moved the archive past the last file: it
        // stands last and grows where it is, over its own old bytes.
        bool grownBefore = false;
    };

    // Test names in ctest's list, not bytes.
    void PrintTo(const Commit& c, std::ostream* os) { *os << c.name; }

    // A commit cut by a power failure before any one of its calls, with any
    // of the ways the unflushed part of it may be lost: after the reboot the
    // next open leaves the ROM exactly as before the commit or exactly as
    // after it, with no journal left and none set aside.
    class PowerCutTest : public ::testing::TestWithParam<Commit> {
    protected:
        static PowerCutDisk diskWith(const Commit& c)
        {
            CartridgeBuilder builder = TradeRomLayouts::builder(TradeRomLayouts::Layout::Shipped);
            MessageArchiveFixture::addTo(builder, c.form);
            const CartridgeImage image = builder.build();
            std::vector<std::uint8_t> bytes = image.toBytes();
            const std::int64_t lastUsed = image.lastUsed();
            if (c.trimmed)
                bytes.resize(static_cast<std::size_t>((lastUsed + 0x1FF) / 0x200 * 0x200));
            if (c.mixedPadding) {
                std::fill(bytes.begin() + lastUsed, bytes.begin() + lastUsed + 0x1037, 0x00);
                std::fill(bytes.begin() + lastUsed + 0x1037, bytes.end(), 0xFF);
            }
            PowerCutDisk disk;
            disk.put(kRom, bytes);
            if (c.grownBefore) {
                ChangeSet first;
                first.setName(0, "Alakazamzz");
                EXPECT_EQ(commit(disk, first).status, Status::Saved);
                PowerCutDisk::Loss none { "nothing lost", {}, std::nullopt };
                for (std::size_t i = 0; i < disk.pending(); ++i)
                    none.kept.push_back(i);
                disk = disk.reboot(none);
            }
            return disk;
        }
        static CommitResult commit(PowerCutDisk& disk, const Commit& c)
        {
            return commit(disk, c.changes());
        }
        static CommitResult commit(PowerCutDisk& disk, const ChangeSet& changes)
        {
            RomHandle::Opening opening;
            auto handle = RomHandle::open(disk, kRom, RomHandle::Access::ReadWrite, opening);
            if (handle)
                return handle->commit(changes);
            return CommitResult {};
        }
        // The open after a reboot: what was wrong with it, or nothing.
        static std::string reopen(PowerCutDisk& disk)
        {
            RomHandle::Opening opening;
            auto handle = RomHandle::open(disk, kRom, RomHandle::Access::Read, opening);
            std::string fault;
            if (!handle)
                fault = " the next open failed: " + opening.message;
            else if (!opening.warnings.empty())
                fault = " the next open warned: " + opening.warnings.front();
            handle.reset();
            if (!disk.exists(kRom))
                fault += " the ROM is gone;";
            if (disk.names(kFolder) != std::vector<std::string> { "diamond.nds" })
                fault += " files beside it: " + std::to_string(disk.names(kFolder).size());
            return fault;
        }
        // The commit's end, the copy its move left behind given back to
        // padding in full, in part or not yet: each of its bytes old or padding.
        static bool asAfterAReclaim(const DiskContent& now, const DiskContent& after,
            const DiskContent& before, const FileSpan& old)
        {
            if (now.size() != after.size())
                return false;
            const auto n = now.bytes();
            const auto a = after.bytes();
            const auto b = before.bytes();
            for (std::size_t i = 0; i < n.size(); ++i) {
                const bool inOld = static_cast<std::int64_t>(i) >= old.offset
                    && static_cast<std::int64_t>(i) < old.end();
                if (n[i] != a[i] && !(inOld && i < b.size() && n[i] == b[i]))
                    return false;
            }
            return true;
        }
        // The ROM as the commit's journal leaves it, before any of the old
        // copy is given back.
        static DiskContent committed(
            const DiskContent& after, const DiskContent& before, const CommitResult& saved)
        {
            if (!saved.archiveReclaimed)
                return after;
            auto bytes = after.bytes();
            const auto old = before.bytes();
            std::copy(old.begin() + saved.archiveFrom.offset, old.begin() + saved.archiveFrom.end(),
                bytes.begin() + saved.archiveFrom.offset);
            return DiskContent(bytes);
        }
        static void expectNone(const std::vector<std::string>& faults, int checked)
        {
            std::string shown;
            for (std::size_t i = 0; i < std::min<std::size_t>(faults.size(), 5); ++i)
                shown += "\n  " + faults[i];
            EXPECT_TRUE(faults.empty()) << faults.size() << " of " << checked << " cuts:" << shown;
        }
    };

    // Only the commits that keep a journal have a rollback to cut.
    class PowerCutRollbackTest : public PowerCutTest { };

    TEST_P(PowerCutTest, AfterAPowerCutAnywhereTheRomIsAsBeforeOrAsAfter)
    {
        const Commit& c = GetParam();
        const PowerCutDisk start = diskWith(c);
        const DiskContent before = *start.content(kRom);
        PowerCutDisk whole = start;
        const CommitResult saved = commit(whole, c);
        ASSERT_EQ(saved.status, Status::Saved) << saved.message;
        EXPECT_EQ(saved.archiveMoved, c.moves);
        const DiskContent after = *whole.content(kRom);
        ASSERT_NE(after, before);
        if (c.trimmed && !c.grownBefore) {
            ASSERT_GT(after.size(), before.size());
        }
        if (c.grownBefore) {
            EXPECT_EQ(saved.archiveTo.offset, saved.archiveFrom.offset); // in place
        }
        // A move gives its old copy back once it is on the disk.
        EXPECT_EQ(saved.archiveReclaimed, c.moves && !c.grownBefore);

        int asBefore = 0;
        int asAfter = 0;
        bool said = false; // that the commit under the cut was saved
        std::vector<std::string> faults;
        const int checked = PowerCutDisk::sweep(
            start, [&](PowerCutDisk& disk) { said = commit(disk, c).status == Status::Saved; },
            [&](PowerCutDisk& disk, const std::string& where) {
                std::string fault = reopen(disk);
                const auto now = disk.content(kRom);
                if (!now) {
                    faults.push_back(where + ":" + fault);
                    return;
                }
                if (*now == before && said)
                    fault += " the commit said it was saved, and the ROM is as before;";
                else if (*now == before)
                    ++asBefore;
                else if (*now == after
                    || (saved.archiveReclaimed
                        && asAfterAReclaim(*now, after, before, saved.archiveFrom)))
                    ++asAfter;
                else
                    fault += " the ROM is neither as before nor as after;";
                if (!fault.empty())
                    faults.push_back(where + ":" + fault);
            });
        expectNone(faults, checked);
        // Both ends were reached, so the cuts did span the commit.
        EXPECT_GT(asBefore, 0);
        EXPECT_GT(asAfter, 0);
    }

    // A second cut while the next open rolls back a commit whose every byte
    // was written and flushed (the growth of a trimmed ROM too): the open
    // after that finishes the rollback, and the ROM is as before.
    TEST_P(PowerCutRollbackTest, ACutDuringTheRollbackLeavesItToTheOpenAfter)
    {
        const Commit& c = GetParam();
        const PowerCutDisk start = diskWith(c);
        const DiskContent before = *start.content(kRom);
        PowerCutDisk whole = start;
        const CommitResult saved = commit(whole, c);
        ASSERT_TRUE(saved.journalled);
        // Every byte of the commit written, the old copy not yet given back.
        const DiskContent after = committed(*whole.content(kRom), before, saved);
        const std::string journal = Journal::pathFor(kRom);
        std::optional<PowerCutDisk> written;
        PowerCutDisk::sweep(
            start, [&](PowerCutDisk& disk) { commit(disk, c); },
            [&](PowerCutDisk& disk, const std::string&) {
                if (!written && disk.exists(journal) && disk.content(kRom) == after)
                    written = disk;
            });
        ASSERT_TRUE(written);

        std::vector<std::string> faults;
        const int checked = PowerCutDisk::sweep(
            *written, [&](PowerCutDisk& disk) { reopen(disk); },
            [&](PowerCutDisk& disk, const std::string& where) {
                std::string fault = reopen(disk);
                if (disk.content(kRom) != before)
                    fault += " the ROM is not as before;";
                if (!fault.empty())
                    faults.push_back(where + ":" + fault);
            });
        expectNone(faults, checked);
    }

    ChangeSet oneField()
    {
        ChangeSet changes;
        changes.setField(1, RecordField::Id, 77);
        return changes;
    }

    ChangeSet namesAndRecords()
    {
        ChangeSet changes;
        changes.setName(0, "Alakazam");
        changes.setName(5, "Rina");
        changes.setField(1, RecordField::Id, 77);
        changes.setField(3, RecordField::HeldItem, 1);
        return changes;
    }

    // After the first growth: more names at their full length.
    ChangeSet secondGrowth()
    {
        ChangeSet changes;
        changes.setName(1, "Charappppp");
        changes.setName(5, "Nortonn");
        changes.setField(3, RecordField::Id, 9);
        return changes;
    }

    ChangeSet fullLengthName()
    {
        ChangeSet changes;
        changes.setName(0, "Alakazamzz");
        changes.setName(4, "Hilarie");
        changes.setField(2, RecordField::Id, 5);
        return changes;
    }

    // Every commit that keeps a journal, so that a rollback may be cut too.
    std::vector<Commit> journalled()
    {
        return {
            Commit { "NamesAndRecords", Form::WithSpareRoom, false, namesAndRecords, false },
            Commit { "ArchiveMovesOnAPaddedRom", Form::NoSpareRoom, false, fullLengthName, true },
            Commit { "ArchiveMovesOverZerosThenFf", Form::NoSpareRoom, false, fullLengthName, true,
                true },
            Commit { "ArchiveGrowsATrimmedRom", Form::NoSpareRoom, true, fullLengthName, true },
            Commit { "ArchiveGrowsInPlaceOnAPaddedRom", Form::NoSpareRoom, false, secondGrowth,
                true, false, true },
            Commit { "ArchiveGrowsInPlaceOnATrimmedRom", Form::NoSpareRoom, true, secondGrowth,
                true, false, true },
        };
    }

    std::vector<Commit> everyCommit()
    {
        std::vector<Commit> all { Commit {
            "OneField", Form::WithSpareRoom, false, oneField, false } };
        for (const Commit& c : journalled())
            all.push_back(c);
        return all;
    }

    INSTANTIATE_TEST_SUITE_P(Commits, PowerCutTest, ::testing::ValuesIn(everyCommit()),
        [](const auto& info) { return std::string(info.param.name); });

    INSTANTIATE_TEST_SUITE_P(Commits, PowerCutRollbackTest, ::testing::ValuesIn(journalled()),
        [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quendle
