// ours
#include "RollbackCheck.h"
#include "MemoryRomFile.h"

// std
#include <functional>
#include <gtest/gtest.h>

namespace quendle {
namespace {

    using Bytes = std::vector<std::uint8_t>;
    using Verdict = RollbackCheck::Verdict;

    // Builds in memory the states a half-finished commit can leave and checks what
    // RollbackCheck::decide makes of each. Commit makes the old bytes, the new bytes and the
    // journal that links them; a case turns these into the file's present content. That content
    // goes into a MemoryRomFile, and decide returns a verdict, the spans to put back and perhaps a
    // size to cut to. The second test keeps the file fixed and bends the identity or the journal
    // instead.
    constexpr std::int64_t kSize = 4096;
    const FileIdentity kRom { 8, 42, 1 };

    // A ROM of 4 KiB and a commit of two runs: 16 bytes inside one sector,
    // and 40 bytes across the boundary of sectors 2 and 3; on a grown ROM, a
    // third run past the old end.
    struct Commit {
        // The fill differs from every value the runs write, so each byte of a run tells old from
        // new.
        Bytes before = Bytes(kSize, 0xA5);
        Bytes after;
        Journal journal;

        // Pass 0 or more than 8 for grow: the third run starts 8 bytes past the old end and takes
        // the rest. With 512 it covers 4104 to 4607, and 4096 to 4103 stay an unwritten gap of
        // zeros.
        explicit Commit(std::int64_t grow = 0)
        {
            journal.file = kRom;
            journal.sizeBefore = kSize;
            journal.sizeAfter = kSize + grow;
            after = before;
            // Must come before the add calls, which copy into after in place and do not lengthen
            // it.
            after.resize(static_cast<std::size_t>(kSize + grow), 0);
            add(100, 16, 0x11);
            add(1024 - 20, 40, 0x22);
            if (grow > 0)
                add(kSize + 8, static_cast<std::size_t>(grow - 8), 0x33);
        }
        // Records one write on both sides: the old bytes go into the run, the new ones into after.
        // A run past the old end keeps no old bytes, as there were none.
        void add(std::int64_t offset, std::size_t count, std::uint8_t value)
        {
            Journal::Run run;
            run.offset = offset;
            const auto from = before.begin() + offset;
            if (offset < kSize)
                run.bytes.assign(from, from + static_cast<std::ptrdiff_t>(count));
            Bytes written(count, value);
            std::copy(written.begin(), written.end(), after.begin() + offset);
            // The run holds no copy of the new bytes; this call is the only place where it learns
            // of them.
            run.describeWrite(written.data(), written.size());
            journal.runs.push_back(std::move(run));
        }
    };

    // Each state a cut-short commit can leave is put back whole; each that
    // another program's write could make leaves everything as it is.
    TEST(RollbackCheckTest, OnlyTheStatesACutCommitLeavesAreRolledBack)
    {
        // restore lists just the spans that still hold new bytes, so Apply with an empty list
        // means there is nothing to put back.
        const struct {
            const char* what;
            std::int64_t grow;
            std::function<Bytes(const Commit&)> state;
            Verdict verdict;
            std::vector<FileSpan> restore;
        } cases[] = {
            { "before every write", 0, [](const Commit& c) { return c.before; }, Verdict::Apply,
                {} },
            { "after every write", 0, [](const Commit& c) { return c.after; }, Verdict::Apply,
                { { 100, 16 }, { 1004, 40 } } },
            { "torn at the sector boundary", 0,
                [](const Commit& c) {
                    // The second run covers 1004 to 1043. Here its first 20 bytes are old and the
                    // 20 from 1024 on are new, so only the latter go back.
                    Bytes b = c.before;
                    std::copy(c.after.begin() + 1024, c.after.begin() + 1044, b.begin() + 1024);
                    return b;
                },
                Verdict::Apply, { { 1024, 20 } } },
            { "torn inside a sector", 0,
                [](const Commit& c) {
                    // Byte 1030 is old while the rest of its sector's share of the run is new.
                    // That share matches neither side as a whole.
                    Bytes b = c.after;
                    b[1030] = c.before[1030];
                    return b;
                },
                Verdict::Changed, {} },
            { "a third value in a run", 0,
                [](const Commit& c) {
                    Bytes b = c.before;
                    b[105] = 0x77;
                    return b;
                },
                Verdict::Changed, {} },
            { "another write beside the runs", 0,
                [](const Commit& c) {
                    // Byte 3000 lies in no run, so it neither blocks the rollback nor appears in
                    // restore.
                    Bytes b = c.after;
                    b[3000] = 0x77;
                    return b;
                },
                Verdict::Apply, { { 100, 16 }, { 1004, 40 } } },
            { "a byte appended", 0,
                [](const Commit& c) {
                    // 4097 bytes is neither the size before nor the size after, though every run
                    // matches.
                    Bytes b = c.after;
                    b.push_back(0);
                    return b;
                },
                Verdict::Changed, {} },
            { "cut short by another program", 0,
                [](const Commit& c) { return Bytes(c.before.begin(), c.before.begin() + 2048); },
                Verdict::Changed, {} },
            { "grown and written", 512, [](const Commit& c) { return c.after; }, Verdict::Apply,
                { { 100, 16 }, { 1004, 40 } } },
            { "grown, nothing written past the old end yet", 512,
                [](const Commit& c) {
                    // No run needs restoring, yet the file is 4608 bytes long and must still be
                    // cut back to 4096.
                    Bytes b = c.before;
                    b.resize(c.after.size(), 0);
                    return b;
                },
                Verdict::Apply, {} },
            { "grown, and the unwritten gap written by another", 512,
                [](const Commit& c) {
                    // Byte 4098 is in the gap, where the commit leaves zero. Cutting the file back
                    // would lose the other program's byte.
                    Bytes b = c.after;
                    b[kSize + 2] = 0x55;
                    return b;
                },
                Verdict::Changed, {} },
            { "grown, then cut back to the old size", 512,
                [](const Commit& c) { return Bytes(c.after.begin(), c.after.begin() + kSize); },
                Verdict::Apply, { { 100, 16 }, { 1004, 40 } } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const Commit commit(c.grow);
            MemoryRomFile file(c.state(commit));
            const Bytes was = file.bytes();
            const RollbackCheck check = RollbackCheck::decide(commit.journal, kRom, file);
            EXPECT_EQ(check.verdict, c.verdict) << check.reason;
            EXPECT_EQ(file.bytes(), was) << "deciding wrote";
            if (c.verdict == Verdict::Changed) {
                EXPECT_FALSE(check.reason.empty());
            }
            // An assert, since the loop below indexes both lists by the same i.
            ASSERT_EQ(check.restore.size(), c.restore.size());
            for (std::size_t i = 0; i < c.restore.size(); ++i) {
                EXPECT_EQ(check.restore[i], c.restore[i]) << i;
                // A span can be narrower than its run: for 1024 to 1043, oldBytes has to pick the
                // last 20 of the 40 bytes saved.
                EXPECT_EQ(RollbackCheck::oldBytes(commit.journal, check.restore[i]),
                    Bytes(commit.before.begin() + check.restore[i].offset,
                        commit.before.begin() + check.restore[i].end()));
            }
            // The appended byte also makes the file longer than 4096, but a Changed verdict must
            // not ask for a cut.
            const bool truncates = c.verdict == Verdict::Apply && was.size() > kSize;
            EXPECT_EQ(check.truncateTo.has_value(), truncates);
        }
    }

    TEST(RollbackCheckTest, AJournalOfAnotherFileOrOfNoOneSaveIsNeverApplied)
    {
        Commit commit;
        // The table above shows this content is applied with the right identity, so only the
        // identity or the bent journal can turn the verdict.
        MemoryRomFile file(commit.after);
        EXPECT_EQ(
            RollbackCheck::decide(commit.journal, { 8, 43, 1 }, file).verdict, Verdict::OtherFile);
        EXPECT_EQ(
            RollbackCheck::decide(commit.journal, { 9, 42, 1 }, file).verdict, Verdict::OtherFile);
        // Runs out of order, over each other, or past the sizes they claim.
        for (const auto& change : std::vector<std::function<void(Journal&)>> {
                 [](Journal& j) { std::swap(j.runs[0], j.runs[1]); },
                 [](Journal& j) { j.runs[1].offset = 110; },
                 [](Journal& j) { j.runs[1].offset = kSize - 10; },
                 [](Journal& j) { j.runs[0].sectors.push_back(0); },
             }) {
            // A fresh copy each time, so each case has one fault. Offset 110 falls inside the
            // first run, which ends at 116; kSize - 10 makes 40 bytes end at 4126, past 4096.
            Journal bent = commit.journal;
            change(bent);
            EXPECT_EQ(RollbackCheck::decide(bent, kRom, file).verdict, Verdict::Changed);
        }
    }

} // namespace
} // namespace quendle
