// ours
#include "CopyCalls.h"

// POSIX
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quendle {

CopyCalls& CopyCalls::system()
{
    static CopyCalls calls;
    return calls;
}

int CopyCalls::clone(int out, int in) { return ::ioctl(out, FICLONE, in); }

// When `from` or `into` is not null, the kernel advances that offset in place and leaves the
// descriptor's own position alone.
ssize_t CopyCalls::copyRange(int in, off_t* from, int out, off_t* into, std::size_t count)
{
    return ::copy_file_range(in, from, out, into, count, 0);
}

} // namespace quendle
