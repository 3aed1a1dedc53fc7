// ours
#include "PosixFileSystem.h"
#include "PosixRomFile.h"

// std
#include <cerrno>

// POSIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quendle {

// Opens ROM files, makes them writable and compares paths by means of POSIX calls, through one
// shared object built on first use. Failures come back as a FileError, and an empty result means
// success. An opened file leaves as a RomFile owned by the caller.
PosixFileSystem& PosixFileSystem::instance()
{
    static PosixFileSystem files;
    return files;
}

FileSystem::Result PosixFileSystem::open(
    const std::string& path, Mode mode, std::unique_ptr<RomFile>& out)
{
    out.reset();
    // An embedded NUL would cut c_str() short and open a different file than the one named.
    if (path.empty() || path.find('\0') != std::string::npos)
        return FileError::make(FileError::BadFileName, path);

    // O_NONBLOCK keeps a FIFO from hanging the open; the type is checked right
    // after, before any byte moves. No O_CREAT: a missing file is an error.
    const int flags = (mode == Mode::Read ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd;
    do {
        fd = ::open(path.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return FileError::fromErrno(errno, path);

    std::int64_t size = 0;
    // No file object holds the descriptor yet, so a refusal has to close it here.
    if (auto failure = PosixRomFile::typeAndSize(fd, path, size)) {
        ::close(fd);
        return failure;
    }
    out = std::make_unique<PosixRomFile>(fd, path, size);
    return std::nullopt;
}

FileSystem::Result PosixFileSystem::resetAttributes(const std::string& path)
{
    if (path.empty())
        return FileError::make(FileError::BadFileName, path);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return FileError::fromErrno(errno, path);
    if (!S_ISREG(st.st_mode))
        return FileError::make(FileError::NotARegularFile, path);
    if ((st.st_mode & S_IWUSR) != 0)
        return std::nullopt;
    // The 07777 mask drops the file type bits, so mode 0444 becomes 0644.
    if (::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0)
        return FileError::fromErrno(errno, path);
    return std::nullopt;
}

bool PosixFileSystem::sameFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    struct stat sa;
    struct stat sb;
    // Device and inode together identify a file. When either stat fails, the answer is false.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
        && sa.st_ino == sb.st_ino;
}

} // namespace quendle
