// ours
#include "RomCopy.h"
#include "Journal.h"
#include "RomHandle.h"

// std
#include <array>
#include <utility>

namespace quendle {

namespace {

    constexpr const char* kNewName = "; give the name of a new file";

    bool beginsWith(const std::string& text, const std::string& start)
    {
        return text.compare(0, start.size(), start) == 0;
    }

} // namespace

RomCopy::RomCopy(
    FileSystem& files, std::string source, std::string target, std::chrono::milliseconds lockWait)
    : files_(files)
    , source_(std::move(source))
    , target_(std::move(target))
    , part_(target_ + ".quendle-part")
    , lockWait_(lockWait)
{
}

RomCopy::~RomCopy()
{
    if (made_ && !finished_) {
        files_.removeFile(part_);
        files_.removeFile(Journal::pathFor(part_));
    }
}

std::string RomCopy::refusal()
{
    const std::string given = target_;
    if (given.empty())
        return "the new file needs a name";
    const FileSystem::PathInfo target = files_.inspect(given);
    using Kind = FileSystem::PathInfo::Kind;
    switch (target.kind) {
    case Kind::Missing:
        if (target.link)
            return given + " is a symbolic link to nothing" + kNewName;
        break;
    case Kind::RegularFile:
        break;
    case Kind::Folder:
        return given + " is a folder" + kNewName;
    case Kind::Other:
        return given + " is not a regular file (a device, a pipe or a socket)" + kNewName;
    }
    if (given == source_ || files_.sameFile(source_, given))
        return given + " is the ROM itself" + kNewName;

    // A save of the ROM keeps its journal beside the name it was opened by,
    // as given or as its links resolve; nothing may be made in that place.
    const FileSystem::PathInfo rom = files_.inspect(source_);
    const std::array<std::string, 3> romNames { source_, rom.place, rom.resolved };
    const std::array<std::string, 3> targetNames { given, target.place, target.resolved };
    for (const std::string& romName : romNames) {
        for (const std::string& name : targetNames) {
            if (beginsWith(name, Journal::pathFor(romName)))
                return given + " is kept for the ROM's save journal (names beginning with "
                    + Journal::pathFor(romName) + ")" + kNewName;
        }
    }

    // Written through a link: the copy lies beside the file it names. What
    // a killed run left there, the part and its journal, is removed first,
    // so neither may be the ROM.
    const std::string place = target.link ? target.resolved : target.place;
    const std::string part = place + ".quendle-part";
    for (const std::string& cleared : { part, Journal::pathFor(part) }) {
        if (files_.sameFile(source_, cleared) || cleared == rom.place || cleared == rom.resolved)
            return given + " would be copied into " + part + ", and " + cleared
                + " is the ROM itself" + kNewName;
    }
    target_ = target.link ? target.resolved : given;
    part_ = target.link ? part : given + ".quendle-part";
    checked_ = true;
    return {};
}

RomCopy::Result RomCopy::begin()
{
    if (!checked_) {
        if (const std::string why = refusal(); !why.empty())
            return FileError::make(FileError::BadFileName, why);
    }
    // A part file left by a run that was killed is no one's, nor is its
    // journal: rolled into a fresh copy, that would undo nothing of it.
    files_.removeFile(Journal::pathFor(part_));
    files_.removeFile(part_);

    std::unique_ptr<RomFile> source;
    if (auto failure = files_.open(source_, FileSystem::Mode::Read, source))
        return failure;
    if (auto failure = source->lockShared(
            RomHandle::kCommitLock.offset, RomHandle::kCommitLock.size, lockWait_)) {
        if (failure->number == FileError::FileInUse)
            failure->description = "Another program is saving this ROM; try again when it is done.";
        return failure;
    }
    auto failure = files_.copyFile(*source, part_);
    // Closing lets the shared hold go.
    source->close();
    if (failure)
        return failure;
    made_ = true;
    return std::nullopt;
}

RomCopy::Result RomCopy::beginNew()
{
    if (!checked_) {
        if (const std::string why = refusal(); !why.empty())
            return FileError::make(FileError::BadFileName, why);
    }
    files_.removeFile(Journal::pathFor(part_));
    files_.removeFile(part_);
    if (auto failure = files_.createFile(part_, {}))
        return failure;
    made_ = true;
    return std::nullopt;
}

RomCopy::Result RomCopy::finish()
{
    // Whatever took the name since the check, only a file is replaced.
    const FileSystem::PathInfo now = files_.inspect(target_);
    if (now.kind != FileSystem::PathInfo::Kind::Missing
        && now.kind != FileSystem::PathInfo::Kind::RegularFile)
        return FileError::make(FileError::NotARegularFile, target_);
    if (auto failure = files_.replaceFile(part_, target_))
        return failure;
    finished_ = true;
    return files_.syncFolder(target_);
}

} // namespace quendle
