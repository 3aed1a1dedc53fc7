/*
 * Carries out file operations through system calls and returns their failures as FileError values.
 * open hands out a PosixRomFile that owns its descriptor, and copyFile needs such a file, still
 * open, as its source. The object keeps no record of the files it opened. Replacing a file and
 * flushing its folder are separate calls, so a caller who wants the new name to last must make
 * both.
 */
#pragma once

// ours
#include "CopyCalls.h"
#include "FileSystem.h"

namespace quendle {

// The system's files.
class PosixFileSystem : public FileSystem {
public:
    static PosixFileSystem& instance();

    // `calls` copies a file's blocks where the kernel can; not owned.
    explicit PosixFileSystem(CopyCalls& calls = CopyCalls::system());

    Result open(const std::string& path, Mode mode, std::unique_ptr<RomFile>& out) override;
    Result resetAttributes(const std::string& path) override;
    bool sameFile(const std::string& a, const std::string& b) override;
    Result createFile(const std::string& path, const std::vector<std::uint8_t>& bytes) override;
    Result readFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
        bool& found) override;
    Result removeFile(const std::string& path) override;
    Result renameFile(const std::string& from, const std::string& to) override;
    Result copyFile(RomFile& from, const std::string& to) override;
    Result replaceFile(const std::string& from, const std::string& to) override;
    Result realPath(const std::string& path, std::string& out) override;
    Result syncFolder(const std::string& path) override;
    PathInfo inspect(const std::string& path) override;

private:
    // Held by reference, so it must outlive this object.
    CopyCalls& calls_;
};

} // namespace quendle
