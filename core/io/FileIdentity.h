#pragma once

// std
#include <cstdint>

namespace quendle {

// Which file an open descriptor is, whatever name it was opened by: a
// journal names the file it belongs to this way, so that another file
// renamed onto the ROM's path, or a journal copied beside another ROM, is
// never taken for its own.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // Names the file has; a journal beside one of them is not found through
    // the others.
    std::uint64_t links = 1;

    bool sameFile(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode;
    }
};

} // namespace quendle
