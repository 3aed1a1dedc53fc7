#pragma once

// ours
#include "CommitResult.h"
#include "FileSystem.h"
#include "RomFile.h"
#include "WritePlan.h"

// std
#include <optional>
#include <string>

namespace quendle {

// Writes a commit's plan into the ROM as one transaction: room reserved
// first, then, when the plan needs one, its rollback journal written whole
// and named in one step; the runs with the signals held off; one flush; the
// journal's removal as the commit point. A failure puts back what was
// written, or leaves the journal for the next open to roll back.
class JournalledWrite {
public:
    JournalledWrite(FileSystem& files, RomFile& file, const std::string& journalPath);

    // `out` is what the plan did; its `journalled` says whether to journal.
    CommitResult write(const WritePlan& plan, CommitResult out);

private:
    std::optional<CommitResult> reserve(const WritePlan& plan);
    std::optional<CommitResult> writeJournal(const WritePlan& plan);
    // Failed, having put back what it could of the runs before `written`.
    CommitResult undo(
        const WritePlan& plan, std::size_t written, FileError failure, bool journalled);
    std::optional<CommitResult> removeJournal(const WritePlan& plan);
    std::optional<CommitResult> checkSize(const WritePlan& plan);
    // The runs before `written` put back as they were, in reverse, and the
    // file flushed; false when that failed.
    bool putBack(const WritePlan& plan, std::size_t written);

    FileSystem& files_;
    RomFile& file_;
    const std::string& journalPath_;
};

} // namespace quendle
