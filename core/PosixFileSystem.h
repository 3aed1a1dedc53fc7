/*
 * Declares the file system that works on the real disk, reached as one shared object through
 * instance(). It has no data members, so nothing is remembered from one call to the next.
 */
#pragma once

// ours
#include "FileSystem.h"

namespace quendle {

// The system's files.
class PosixFileSystem : public FileSystem {
public:
    static PosixFileSystem& instance();

    // The caller owns the file handed back in `out`, which is emptied first even when the open
    // fails.
    Result open(const std::string& path, Mode mode, std::unique_ptr<RomFile>& out) override;
    Result resetAttributes(const std::string& path) override;
    bool sameFile(const std::string& a, const std::string& b) override;
    Result createFile(const std::string& path, const std::vector<std::uint8_t>& bytes) override;
    Result readFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
        bool& found) override;
    Result removeFile(const std::string& path) override;
    Result renameFile(const std::string& from, const std::string& to) override;
    Result copyFile(const std::string& from, const std::string& to) override;
    Result replaceFile(const std::string& from, const std::string& to) override;
    Result realPath(const std::string& path, std::string& out) override;
    Result syncFolder(const std::string& path) override;
};

} // namespace quendle
