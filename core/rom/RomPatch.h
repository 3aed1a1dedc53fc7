#pragma once

// ours
#include "BpsReader.h"
#include "FileError.h"
#include "FileSystem.h"
#include "RomHandle.h"

// std
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace quendle {

// A ROM's changes shared as a BPS patch, and a patch applied into a new file.
// The ROMs are only read, each under the shared hold of the commit lock that
// an open takes, so no commit of another program is caught half done; a new
// file takes its name only once it is whole and flushed, as a copy does.
class RomPatch {
public:
    enum class Status { Done, Refused, Failed };
    struct Outcome {
        Status status = Status::Failed;
        std::string problem; // Refused: why, in words
        std::optional<FileError> error; // Failed
        std::uint64_t size = 0; // the patch's, or the patched file's
        bool written = false; // whether the new file has its name
    };

    // Writes at `patch` the patch that turns `original` into `edited`. A file
    // that moved between the two file tables is copied from its old place.
    static Outcome make(FileSystem& files, const std::string& original, const std::string& edited,
        const std::string& patch,
        std::chrono::milliseconds lockWait = RomHandleOptions {}.lockWait);

    // Writes at `output` what `patch` makes of `rom`. Nothing is written
    // unless the patch and the ROM's size and CRC-32 are the patch's, and
    // the result takes its name only when its CRC-32 is the patch's too.
    static Outcome apply(FileSystem& files, const std::string& rom, const std::string& patch,
        const std::string& output,
        std::chrono::milliseconds lockWait = RomHandleOptions {}.lockWait);
};

} // namespace quendle
