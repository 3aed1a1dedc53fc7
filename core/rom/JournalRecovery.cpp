// ours
#include "JournalRecovery.h"
#include "CommitOutcome.h"
#include "Journal.h"
#include "RollbackCheck.h"

// std
#include <utility>

namespace quendle {

// Deals with the journal an interrupted save leaves beside a ROM: it either undoes that save or
// moves the journal out of the way. rollBack() reads and decodes the file, apply() lets
// RollbackCheck judge the ROM against it, and the verdict picks between restoring the old bytes
// and setting the journal aside. A true result lets the open go on, even when the journal was not
// applied and a warning was added; false comes with `failure` and `message` filled in. The journal
// is removed last, so a rollback that fails midway can be tried again.
JournalRecovery::JournalRecovery(FileSystem& files, std::string journalPath)
    : files_(files)
    , journalPath_(std::move(journalPath))
{
}

std::optional<FileError> JournalRecovery::exists(bool& found)
{
    std::vector<std::uint8_t> bytes;
    found = false;
    // The limit of 0 bytes is enough because just `found` matters here. A failure is passed on
    // when the file was not found, so "no journal" and "could not tell" stay apart.
    auto failure = files_.readFile(journalPath_, 0, bytes, found);
    // A journal too large to read here, or no regular file, is found all the
    // same.
    if (found)
        return std::nullopt;
    return failure;
}

// Tries the plain suffix first, then "-2" up to "-20", and keeps the first name the rename
// succeeds with. renameFile() returns an error or nothing, so the negated call means success.
// After twenty failures the journal still has its old name.
std::string JournalRecovery::setAside()
{
    for (int n = 1; n <= 20; ++n) {
        std::string aside = journalPath_ + Journal::kSetAsideSuffix;
        if (n > 1)
            aside += "-" + std::to_string(n);
        if (!files_.renameFile(journalPath_, aside)) {
            files_.syncFolder(aside);
            return aside;
        }
    }
    return {};
}

// Building this note does the renaming, so it must be called once per journal, and just where the
// journal is not to be applied. The text starts with a space because callers append it to a
// finished sentence.
std::string JournalRecovery::setAsideNote()
{
    const std::string aside = setAside();
    return aside.empty() ? std::string(" It could not be renamed and was left as it is.")
                         : " It was set aside as " + aside + ".";
}

bool JournalRecovery::rollBack(RomFile& file, std::vector<std::string>& notices,
    std::vector<std::string>& warnings, std::optional<FileError>& failure, std::string& message)
{
    std::vector<std::uint8_t> bytes;
    bool found = false;
    std::string problem;
    // Failure and `found` are read together: a failure without a file found stops the open, while
    // a failure on a file that is there means it is no usable journal and gets set aside below.
    failure = files_.readFile(journalPath_, Journal::kLargest, bytes, found);
    if (failure && !found) {
        message = "The rollback journal " + journalPath_ + " could not be read.";
        return false;
    }
    if (!found)
        return true;
    std::optional<Journal> journal;
    if (failure) {
        // A symlink, a folder, a device or a file far too large: never one
        // this program wrote.
        problem = failure->number == FileError::NotARegularFile ? "it is no regular file"
                                                                : failure->description;
        // This path ends in true, and a failure left in place would contradict that; the reason
        // lives on in `problem`.
        failure.reset();
    } else {
        journal = Journal::decode(bytes, problem);
    }
    if (!journal) {
        warnings.push_back("The file " + journalPath_ + " beside this ROM is no usable journal ("
            + problem + "). It was not applied." + setAsideNote());
        return true;
    }
    return apply(file, *journal, notices, warnings, failure, message);
}

bool JournalRecovery::apply(RomFile& file, const Journal& journal,
    std::vector<std::string>& notices, std::vector<std::string>& warnings,
    std::optional<FileError>& failure, std::string& message)
{
    const std::string unchecked = "An interrupted save left a journal beside this ROM ("
        + journalPath_ + "), and the ROM could not be checked against it.";
    FileIdentity identity;
    if ((failure = file.identity(identity))) {
        message = unchecked;
        return false;
    }
    const RollbackCheck check = RollbackCheck::decide(journal, identity, file);
    switch (check.verdict) {
    case RollbackCheck::Verdict::ReadFailed:
        failure = check.error;
        message = unchecked;
        return false;
    case RollbackCheck::Verdict::OtherFile:
        warnings.push_back("The journal " + journalPath_
            + " beside this ROM was not applied: " + check.reason + "." + setAsideNote());
        return true;
    case RollbackCheck::Verdict::Changed:
        warnings.push_back("An interrupted save of this ROM was found (" + journalPath_
            + "), but the ROM has been changed since (" + check.reason
            + "), so it was left as it is." + setAsideNote());
        return true;
    case RollbackCheck::Verdict::Apply:
        break;
    }
    // The order matters: old bytes, then the old size, then the flush, and the journal's removal
    // after that. Were the journal removed before the flush, a power cut could leave a half
    // restored ROM with nothing to restore it from. After the first failure the remaining steps
    // are skipped.
    for (const FileSpan& span : check.restore) {
        const auto old = RollbackCheck::oldBytes(journal, span);
        if ((failure = file.write(span.offset, old.data(), old.size())))
            break;
    }
    // A commit that grew the ROM is undone to the size it had.
    if (!failure && check.truncateTo)
        failure = file.resize(*check.truncateTo);
    if (!failure)
        failure = file.flush();
    if (!failure)
        failure = files_.removeFile(journalPath_);
    if (failure) {
        message = "An interrupted save left a journal beside this ROM (" + journalPath_
            + "), and rolling it back failed; it is kept for the next try.";
        return false;
    }
    files_.syncFolder(journalPath_);
    // The count is of the runs the journal holds, not of the spans in `check.restore`.
    notices.push_back("A save of this ROM was interrupted before it ended. It was rolled back: "
        + CommitOutcome::plural(journal.runs.size(), "run", "runs")
        + " of bytes are as they were before it, from " + journalPath_ + ".");
    return true;
}

} // namespace quendle
