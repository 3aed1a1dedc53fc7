#pragma once

// ours
#include "FileError.h"
#include "RomFile.h"

// std
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

// Where the model's files come from. The real one is the system's
// (PosixFileSystem); tests pass in one that fails on the N-th call or pauses
// between two calls, so that every failure and race can be shown.
class FileSystem {
public:
    enum class Mode { Read, ReadWrite };
    using Result = std::optional<FileError>; // empty on success

    virtual ~FileSystem() = default;

    // Opens an existing regular file: anything else (a folder, a pipe, a
    // device) is refused with NotARegularFile, and nothing ever blocks or is
    // created. On failure `out` stays empty.
    virtual Result open(const std::string& path, Mode mode, std::unique_ptr<RomFile>& out) = 0;

    // Gives the owner write permission when it lacks it, other bits untouched.
    virtual Result resetAttributes(const std::string& path) = 0;

    // Whether two paths name the same file, through links too.
    virtual bool sameFile(const std::string& a, const std::string& b) = 0;

    // The small files beside a ROM that make a save of several runs all or
    // nothing (its rollback journal).
    //
    // Makes a new file holding `bytes` and flushes it; fails when the file
    // exists already or can't be made, with the system's reason.
    virtual Result createFile(const std::string& path, const std::vector<std::uint8_t>& bytes) = 0;
    // The whole file, at most `limit` bytes; `found` is false, with no
    // failure, when there is no such file. A symlink is never followed: it,
    // like anything else that is no regular file, is found and refused with
    // NotARegularFile.
    virtual Result readFile(
        const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out, bool& found)
        = 0;
    virtual Result removeFile(const std::string& path) = 0;
    // Gives the file `from` the name `to` in one step, never replacing a file
    // that has that name already.
    virtual Result renameFile(const std::string& from, const std::string& to) = 0;
    // Makes `to`, which must not exist, a copy of the whole of `from`, a
    // file this file system opened, and flushes it. Blocks are shared where
    // the file system can (a reflink), else copied inside the kernel, else
    // (another disk) streamed; holes stay holes. Only `from` is read, so a
    // lock the caller holds on it covers the copy. On failure nothing is
    // left at `to`.
    virtual Result copyFile(RomFile& from, const std::string& to) = 0;
    // Gives `from` the name `to` in one step, replacing a file of that name.
    virtual Result replaceFile(const std::string& from, const std::string& to) = 0;
    // The place of the file itself, beside which its journal lies whatever
    // name it was opened by: the path, with a symlink as its last name
    // resolved (a folder reached through a link is the same folder).
    virtual Result realPath(const std::string& path, std::string& out) = 0;
    // Flushes the folder that holds `path`, so that a file made or removed
    // there stays made or removed through a power cut.
    virtual Result syncFolder(const std::string& path) = 0;

    // What a name stands for, looked at before a file is given it.
    struct PathInfo {
        enum class Kind { Missing, RegularFile, Folder, Other };
        // With symbolic links followed; a link to nothing is Missing.
        Kind kind = Kind::Missing;
        // The name itself is a symbolic link.
        bool link = false;
        // Where the name lies: absolute, its folder's links resolved, the
        // name itself as given.
        std::string place;
        // The file it stands for with every link resolved; `place` when
        // there is no such file.
        std::string resolved;
    };
    virtual PathInfo inspect(const std::string& path) = 0;
};

} // namespace quendle
