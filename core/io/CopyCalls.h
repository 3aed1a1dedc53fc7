#pragma once

// std
#include <cstddef>

// POSIX
#include <sys/types.h>

namespace quendle {

// The kernel's two ways of copying a file without reading it through the
// program: a reflink (FICLONE) and copy_file_range. A file system may refuse
// either (another disk, a kernel or file system without them), and then the
// bytes are streamed instead; tests pass in calls that refuse, so that path
// is taken on any disk.
class CopyCalls {
public:
    virtual ~CopyCalls() = default;

    // The kernel's own.
    static CopyCalls& system();

    // Shares all of `in`'s blocks with `out`: 0, or -1 with errno set.
    virtual int clone(int out, int in);
    // As copy_file_range(2): the bytes copied, or -1 with errno set.
    virtual ssize_t copyRange(int in, off_t* from, int out, off_t* into, std::size_t count);
};

} // namespace quendle
