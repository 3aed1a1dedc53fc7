#pragma once

// ours
#include "FileSystem.h"
#include "RomHandle.h"

// std
#include <chrono>
#include <optional>
#include <string>

namespace quendle {

// A save into a new file: the ROM is copied beside the new file's name, the
// commit goes into the copy, and only a copy that was flushed whole takes
// the new name, in one step, the folder flushed after. The original is only
// ever read, under the same shared hold of the commit lock that an open
// takes, so no commit of another program is copied half done.
class RomCopy {
public:
    using Result = std::optional<FileError>;

    // `lockWait`: how long the copy waits for another program's commit.
    RomCopy(FileSystem& files, std::string source, std::string target,
        std::chrono::milliseconds lockWait = RomHandleOptions {}.lockWait);
    // Leaves nothing behind that was not finished.
    ~RomCopy();
    RomCopy(const RomCopy&) = delete;
    RomCopy& operator=(const RomCopy&) = delete;

    // Why the target can't be the new file ("it is a folder", "it is the ROM
    // itself"), or empty. It must be a new name or a regular file to
    // replace, and neither the ROM under any name nor in its journal's
    // place. A symbolic link to a regular file is written through: the copy
    // goes beside the file it names.
    std::string refusal();

    // Makes the copy (refused as refusal() says); its path, for the commit,
    // is part().
    Result begin();
    // Makes an empty part instead, for a file written from scratch (a patch,
    // a patched ROM); the ROM is not read.
    Result beginNew();
    const std::string& part() const { return part_; }
    // Gives the copy the target's name and flushes the folder.
    Result finish();
    // Whether the copy has the target's name, flushed or not.
    bool named() const { return finished_; }

private:
    FileSystem& files_;
    std::string source_;
    std::string target_;
    std::string part_;
    std::chrono::milliseconds lockWait_;
    bool checked_ = false;
    bool made_ = false;
    bool finished_ = false;
};

} // namespace quendle
