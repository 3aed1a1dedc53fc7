#pragma once

// ours
#include "ChangeSet.h"
#include "CommitResult.h"
#include "FileSpan.h"
#include "RomHandle.h"
#include "RomLookup.h"
#include "WritePlan.h"

// std
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

// One commit of a change set to an open ROM: the values judged before any
// lock; the commit lock and every span to write locked; what is planned from
// re-read under them, unless the handle has held the commit lock since it
// read it; the records and the message archive planned; the plan written
// through its journal, or with a dry run only told.
class RomCommit {
public:
    RomCommit(RomHandle& rom, const ChangeSet& changes, bool dryRun);
    ~RomCommit();
    RomCommit(const RomCommit&) = delete;
    RomCommit& operator=(const RomCommit&) = delete;

    CommitResult run();

private:
    CommitResult transact();
    std::optional<CommitResult> judge() const;
    // The spans this commit may write, in the order of their offsets.
    std::vector<FileSpan> spansToWrite() const;
    std::optional<CommitResult> lockSpans();
    std::optional<CommitResult> lock();
    // The size, the game code and the look-up as the file holds them now.
    std::optional<CommitResult> reread();
    std::optional<CommitResult> follow(RomLookup& now);
    std::optional<CommitResult> checkEnds() const;
    std::optional<CommitResult> planRecords(CommitResult& out, WritePlan& plan);
    std::optional<CommitResult> planRaw(CommitResult& out, WritePlan& plan) const;
    CommitResult write(WritePlan plan, CommitResult out);
    // The copy a moved archive left behind becomes padding again, once the
    // move is on the disk and nothing points at the copy any more.
    void reclaim(CommitResult& result);

    RomHandle& rom_;
    const ChangeSet& changes_;
    const bool dryRun_;
    // Planned from what the handle read under the commit lock it still holds.
    const bool held_;
    std::vector<int> trades_;
    std::vector<FileSpan> spans_;
    // Whatever the end, the locks go with the commit, not with the handle: a
    // handle kept open afterwards holds nobody up.
    std::vector<FileSpan> locked_;
    std::vector<std::string> notices_;
    std::int64_t sizeNow_ = 0;
    std::unique_ptr<RomLookup> fresh_;
};

} // namespace quendle
