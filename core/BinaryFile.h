#pragma once

// ours
#include "FileError.h"

// std
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

// The editor's only door to the disk: a regular file opened for one short
// operation, bytes read or written at 1-based positions. It never creates,
// extends or truncates a file, and it never blocks on a pipe or a device.
class BinaryFile {
public:
    enum class Mode { Read, Write };
    using Result = std::optional<FileError>; // empty on success

    BinaryFile() = default;
    ~BinaryFile();
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;

    // Opens an existing regular file; anything else is refused.
    Result open(const std::string& path, Mode mode);
    bool isOpen() const { return fd_ >= 0; }

    // Length of the open file in bytes, as it is now.
    Result length(std::int64_t& out) const;

    // Reads `count` bytes starting at 1-based `position` into `out`; a run
    // that reaches past the end is a failure and yields nothing.
    Result readAt(std::int64_t position, std::size_t count, std::vector<std::uint8_t>& out);

    // Writes `count` bytes at 1-based `position`. A run that would reach past
    // the end is refused before any byte is written.
    Result writeAt(std::int64_t position, const std::uint8_t* data, std::size_t count);

    // Flushes what was written to the disk and closes. A failure here means the
    // bytes may not have reached the disk.
    Result close();

    // Gives the owner write permission when it lacks it, other bits untouched:
    // what "normal attributes" means on a system without a read-only flag.
    static Result resetAttributes(const std::string& path);

    // Whether two paths name the same file, through links too.
    static bool sameFile(const std::string& a, const std::string& b);

private:
    // An open file, a position from 1 and a run that ends inside the file.
    Result checkRun(std::int64_t position, std::size_t count, FileError::Number pastEnd) const;

    int fd_ = -1;
    bool wrote_ = false;
    std::string path_;
};

} // namespace quendle
