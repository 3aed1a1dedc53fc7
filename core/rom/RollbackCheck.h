#pragma once

// ours
#include "FileError.h"
#include "FileIdentity.h"
#include "FileSpan.h"
#include "Journal.h"
#include "RomFile.h"

// std
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

// Whether a journal left by a cut-short commit may be applied to the ROM as
// it is now. It may only when the journal is this file's and every sector
// piece of every run still holds either the bytes from before the commit or
// the bytes the commit wrote, and the size is the one before or the one the
// commit left: the state a cut-short commit leaves, and no other. Anything
// else means another program has written the ROM since, and putting the old
// bytes back would undo its work.
class RollbackCheck {
public:
    enum class Verdict {
        Apply, // `restore` and `truncateTo` put the ROM back as it was
        OtherFile, // the journal names another file
        Changed, // the ROM holds what neither side of the commit wrote
        ReadFailed,
    };

    Verdict verdict = Verdict::Changed;
    // For OtherFile and Changed: what was found, for the user.
    std::string reason;
    std::optional<FileError> error; // for ReadFailed
    // The spans that hold the commit's bytes now, to be given their old ones;
    // the rest already hold them.
    std::vector<FileSpan> restore;
    // The size to cut the ROM back to, when the commit grew it.
    std::optional<std::int64_t> truncateTo;

    // Reads only the runs' bytes, a bounded piece at a time.
    static RollbackCheck decide(const Journal& journal, const FileIdentity& rom, RomFile& file);

    // The old bytes of `span`, which lies inside one of the journal's runs
    // below its old size.
    static std::vector<std::uint8_t> oldBytes(const Journal& journal, const FileSpan& span);
};

} // namespace quendle
