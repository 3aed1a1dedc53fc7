#pragma once

// ours
#include "FileError.h"
#include "RomFile.h"

// std
#include <memory>
#include <optional>
#include <string>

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
};

} // namespace quendle
