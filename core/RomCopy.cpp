// ours
#include "RomCopy.h"
#include "Journal.h"

// std
#include <utility>

namespace quendle {

// part_ is built from the member target_, since the parameter has been moved from; this needs
// target_ declared before part_.
RomCopy::RomCopy(FileSystem& files, std::string source, std::string target)
    : files_(files)
    , source_(std::move(source))
    , target_(std::move(target))
    , part_(target_ + ".quendle-part")
{
}

RomCopy::~RomCopy()
{
    // made_ stays false when the copy failed, so nothing is removed then. An unfinished copy may
    // have a journal of its own, which goes with it.
    if (made_ && !finished_) {
        files_.removeFile(part_);
        files_.removeFile(Journal::pathFor(part_));
    }
}

std::string RomCopy::refusal() const
{
    if (target_.empty())
        return "the new file needs a name";
    if (target_ == source_ || files_.sameFile(source_, target_))
        return target_ + " is the ROM itself; give the name of a new file";
    return {};
}

RomCopy::Result RomCopy::begin()
{
    // A part file left by a run that was killed is no one's.
    files_.removeFile(part_);
    if (auto failure = files_.copyFile(source_, part_))
        return failure;
    made_ = true;
    return std::nullopt;
}

RomCopy::Result RomCopy::finish()
{
    if (auto failure = files_.replaceFile(part_, target_))
        return failure;
    // Set before the folder is flushed, because the copy already bears its final name.
    finished_ = true;
    return files_.syncFolder(target_);
}

} // namespace quendle
