// ours
#include "RomOpener.h"
#include "CommandFailure.h"
#include "RomWords.h"

namespace quendle {

// Prints every notice and then every warning on `err` before looking at the result, so a failed
// open still tells what it did. The caller gets an open handle or a CommandFailure, not null.
std::unique_ptr<RomHandle> RomOpener::open(FileSystem& files, const std::string& path,
    RomHandle::Access access, const RomHandle::Options& options, std::ostream& err,
    const std::string& nothing)
{
    RomHandle::Opening opening;
    auto handle = RomHandle::open(files, path, access, opening, options);
    for (const auto* list : { &opening.notices, &opening.warnings }) {
        for (const std::string& notice : *list)
            err << "quendle-trades: " << path << ": " << notice << '\n';
    }
    if (handle)
        return handle;
    if (opening.status == RomHandle::Opening::Status::Refused)
        throw CommandFailure(
            kRefused, path + " is " + RomWords::notARom(opening.gameCode) + ". " + nothing);
    // Either half may be empty: the description then stands alone, and with neither text the
    // failure is `nothing` alone, without a leading ". ".
    std::string text = opening.message;
    if (opening.error)
        text += (text.empty() ? "" : " ") + opening.error->description;
    throw CommandFailure(kIoFailure, text + (text.empty() ? "" : ". ") + nothing);
}

} // namespace quendle
