#pragma once

// ours
#include "FileSystem.h"
#include "RomHandle.h"

// std
#include <memory>
#include <ostream>
#include <string>

namespace quendle {

// How every command opens a ROM: what the open did on its way (a journal
// rolled back or set aside) is said on `err`, and a file that cannot be
// opened, or is no ROM of the games, ends the command with its words.
class RomOpener {
public:
    // Throws CommandFailure: refused, or the file layer's failure, each
    // ending with `nothing` ("Nothing was read.").
    static std::unique_ptr<RomHandle> open(FileSystem& files, const std::string& path,
        RomHandle::Access access, const RomHandle::Options& options, std::ostream& err,
        const std::string& nothing);
};

} // namespace quendle
