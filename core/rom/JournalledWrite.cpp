// ours
#include "JournalledWrite.h"
#include "CommitOutcome.h"
#include "FreeSpace.h"
#include "Journal.h"
#include "SignalHold.h"

// std
#include <algorithm>

namespace quendle {

JournalledWrite::JournalledWrite(FileSystem& files, RomFile& file, const std::string& journalPath)
    : files_(files)
    , file_(file)
    , journalPath_(journalPath)
{
}

CommitResult JournalledWrite::write(const WritePlan& plan, CommitResult out)
{
    if (auto stop = reserve(plan))
        return *stop;
    if (out.journalled) {
        if (auto stop = writeJournal(plan))
            return *stop;
    }
    const auto& runs = plan.runs();
    SignalHold hold;
    std::optional<FileError> failure;
    std::size_t written = 0;
    // The one change of size a commit makes: a trimmed ROM grows for a file
    // moved past its end. The journal holds the size to go back to.
    if (plan.sizeAfter() > plan.sizeBefore())
        failure = file_.resize(plan.sizeAfter());
    for (; written < runs.size() && !failure; ++written) {
        failure = file_.write(
            runs[written].offset, runs[written].after.data(), runs[written].after.size());
        if (failure && failure->number == FileError::WritePastEnd)
            break; // refused before a byte of it moved
    }
    if (!failure)
        failure = file_.flush();
    if (failure)
        return undo(plan, written, *failure, out.journalled);
    if (out.journalled) {
        if (auto stop = removeJournal(plan))
            return *stop;
    }
    if (auto stop = checkSize(plan))
        return *stop;
    out.status = CommitResult::Status::Saved;
    return out;
}

std::optional<CommitResult> JournalledWrite::reserve(const WritePlan& plan)
{
    // Room first: a full disk fails here, before the journal or the ROM
    // holds a byte of this commit.
    for (const WritePlan::Run& run : plan.runs()) {
        // Past the end of a ROM that is to grow there is nothing to reserve
        // without growing it; the resize fails first on a full disk.
        if (run.offset + static_cast<std::int64_t>(run.after.size()) > plan.sizeBefore())
            continue;
        if (auto failure = file_.reserve(run.offset, static_cast<std::int64_t>(run.after.size())))
            return CommitOutcome::unwritten(failure);
    }
    return std::nullopt;
}

std::optional<CommitResult> JournalledWrite::writeJournal(const WritePlan& plan)
{
    const auto& runs = plan.runs();
    const std::string needs = "This save changes "
        + CommitOutcome::plural(runs.size(), "place", "places")
        + " of the ROM, and it needs a rollback journal beside the ROM to be all or nothing, but ";
    Journal journal;
    if (auto failure = file_.identity(journal.file))
        return CommitOutcome::unwritten(failure);
    // A journal beside one name is not found by an open through another,
    // which would then show, and build on, half of this save.
    if (journal.file.links > 1)
        return CommitOutcome::refused(CommitResult::Reason::NoJournal,
            needs + "the ROM has " + std::to_string(journal.file.links)
                + " names (hard links), and a journal beside one of them is not found through "
                  "the others. Save into a copy with one name.");
    journal.sizeBefore = plan.sizeBefore();
    journal.sizeAfter = plan.sizeAfter();
    for (const WritePlan::Run& run : runs) {
        Journal::Run kept;
        kept.offset = run.offset;
        kept.bytes = run.before;
        kept.fill = static_cast<std::uint64_t>(run.padded);
        kept.fillByte = run.padding;
        kept.describeWrite(run.after.data(), run.after.size());
        journal.runs.push_back(std::move(kept));
    }
    // Written whole under another name, then given the journal's name in one
    // step: a kill while it is written leaves no journal at all, only a part
    // file that the next commit clears.
    const std::string part = journalPath_ + Journal::kPartSuffix;
    files_.removeFile(part);
    bool named = false;
    auto failure = files_.createFile(part, journal.encode());
    if (!failure) {
        failure = files_.renameFile(part, journalPath_);
        named = !failure;
    }
    if (!failure)
        failure = files_.syncFolder(journalPath_);
    if (!failure)
        return std::nullopt;
    files_.removeFile(part);
    // Ours and unused: nothing of the ROM was written yet. A journal that was
    // there before is not ours to remove.
    if (named)
        files_.removeFile(journalPath_);
    CommitResult refusal = CommitOutcome::refused(CommitResult::Reason::NoJournal,
        needs + journalPath_ + " could not be written: " + failure->description + ".");
    refusal.error = failure;
    return refusal;
}

CommitResult JournalledWrite::undo(
    const WritePlan& plan, std::size_t written, FileError failure, bool journalled)
{
    CommitResult out = CommitOutcome::failed(failure);
    const bool grows = plan.sizeAfter() > plan.sizeBefore();
    if (putBack(plan, written) && (!grows || !file_.resize(plan.sizeBefore()))) {
        if (journalled)
            files_.removeFile(journalPath_);
        out.message = "Nothing was saved: the ROM was put back as it was.";
    } else {
        out.romChanged = true;
        out.message = journalled
            ? "The ROM may hold part of this save; it is put back from its journal (" + journalPath_
                + ") when it is next opened."
            : "The ROM may hold part of this save.";
    }
    return out;
}

std::optional<CommitResult> JournalledWrite::removeJournal(const WritePlan& plan)
{
    // The commit point: once the journal is gone, the save stands.
    if (auto removed = files_.removeFile(journalPath_)) {
        CommitResult out = CommitOutcome::failed(removed);
        const bool grows = plan.sizeAfter() > plan.sizeBefore();
        if (putBack(plan, plan.runs().size()) && (!grows || !file_.resize(plan.sizeBefore()))) {
            out.message = "The rollback journal " + journalPath_
                + " could not be removed, so the save was undone: nothing was saved.";
        } else {
            out.romChanged = true;
            out.message = "The rollback journal " + journalPath_
                + " could not be removed; the ROM is put back from it when it is next opened.";
        }
        return out;
    }
    // Until the folder holds the removal, a power cut could bring the journal
    // back and the next open would undo this save.
    if (auto unsynced = files_.syncFolder(journalPath_)) {
        CommitResult out = CommitOutcome::failed(unsynced,
            "The save was written, but its folder could not be flushed after the rollback "
            "journal "
                + journalPath_
                + " was removed: after a power cut the ROM may be put back as it was.");
        out.romChanged = true;
        return out;
    }
    return std::nullopt;
}

std::optional<CommitResult> JournalledWrite::checkSize(const WritePlan& plan)
{
    std::int64_t after = 0;
    if (auto sized = file_.size(after)) {
        CommitResult out = CommitOutcome::failed(
            sized, "The save was written, but the file's size could not be checked.");
        out.romChanged = true;
        return out;
    }
    if (after == plan.sizeAfter())
        return std::nullopt;
    CommitResult out = CommitOutcome::failed(std::nullopt,
        "The save was written, but the file changed size while saving (from "
            + std::to_string(plan.sizeAfter()) + " to " + std::to_string(after)
            + " bytes): another program is using it, and it may not hold what was saved.");
    out.reason = CommitResult::Reason::SizeChanged;
    out.romChanged = true;
    return out;
}

bool JournalledWrite::putBack(const WritePlan& plan, std::size_t written)
{
    const auto& runs = plan.runs();
    for (std::size_t i = written; i-- > 0;) {
        const WritePlan::Run& run = runs[i];
        if (file_.write(run.offset, run.before.data(), run.before.size()))
            return false;
        const std::vector<std::uint8_t> padding(
            static_cast<std::size_t>(std::min(run.padded, FreeSpace::kChunk)), run.padding);
        for (std::int64_t done = 0; done < run.padded;) {
            const auto n = std::min(run.padded - done, FreeSpace::kChunk);
            if (file_.write(run.offset + static_cast<std::int64_t>(run.before.size()) + done,
                    padding.data(), static_cast<std::size_t>(n)))
                return false;
            done += n;
        }
    }
    return !file_.flush();
}

} // namespace quendle
