#pragma once

// ours
#include "FileSystem.h"

// std
#include <optional>
#include <string>

namespace quendle {

// A save into a new file: the ROM is copied beside the new file's name, the
// commit goes into the copy, and only a copy that was flushed whole takes
// the new name, in one step, the folder flushed after. The original is only
// ever read.
class RomCopy {
public:
    using Result = std::optional<FileError>;

    RomCopy(FileSystem& files, std::string source, std::string target);
    // Leaves nothing behind that was not finished.
    ~RomCopy();
    RomCopy(const RomCopy&) = delete;
    RomCopy& operator=(const RomCopy&) = delete;

    // Why the target can't be the new file ("it is the ROM itself"), or empty.
    std::string refusal() const;

    // Makes the copy; its path, for the commit, is part().
    Result begin();
    const std::string& part() const { return part_; }
    // Gives the copy the target's name and flushes the folder.
    Result finish();

private:
    FileSystem& files_;
    std::string source_;
    std::string target_;
    std::string part_;
    bool made_ = false;
    bool finished_ = false;
};

} // namespace quendle
