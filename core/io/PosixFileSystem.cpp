// ours
#include "PosixFileSystem.h"
#include "PosixRomFile.h"

// std
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

// POSIX
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quendle {

PosixFileSystem& PosixFileSystem::instance()
{
    static PosixFileSystem files;
    return files;
}

FileSystem::Result PosixFileSystem::open(
    const std::string& path, Mode mode, std::unique_ptr<RomFile>& out)
{
    out.reset();
    if (path.empty() || path.find('\0') != std::string::npos)
        return FileError::make(FileError::BadFileName, path);

    // O_NONBLOCK keeps a FIFO from hanging the open; the type is checked right
    // after, before any byte moves. No O_CREAT: a missing file is an error.
    const int flags = (mode == Mode::Read ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    // A symlink as the last name is resolved, so that the file knows where it
    // lies itself (its journal goes there); a plain file costs no more calls.
    std::string real;
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == ELOOP) {
        if (auto failure = realPath(path, real))
            return failure;
        do {
            fd = ::open(real.c_str(), flags);
        } while (fd < 0 && errno == EINTR);
    }
    if (fd < 0)
        return FileError::fromErrno(errno, path);

    std::int64_t size = 0;
    if (auto failure = PosixRomFile::typeAndSize(fd, path, size)) {
        ::close(fd);
        return failure;
    }
    out = std::make_unique<PosixRomFile>(fd, path, size, real);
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
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
        && sa.st_ino == sb.st_ino;
}

namespace {

    int openRetrying(const char* path, int flags, mode_t mode = 0)
    {
        int fd;
        do {
            fd = ::open(path, flags, mode);
        } while (fd < 0 && errno == EINTR);
        return fd;
    }

    // Closes `fd` and gives the first failure of the step before or of the close.
    FileSystem::Result closeAfter(int fd, FileSystem::Result failure, const std::string& path)
    {
        if (::close(fd) != 0 && errno != EINTR && !failure)
            failure = FileError::fromErrno(errno, path);
        return failure;
    }

} // namespace

FileSystem::Result PosixFileSystem::createFile(
    const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return FileError::make(FileError::BadFileName, path);
    const int fd
        = openRetrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return FileError::fromErrno(errno, path);
    std::size_t done = 0;
    Result failure;
    while (done < bytes.size() && !failure) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            failure = FileError::fromErrno(n < 0 ? errno : EIO, path);
        else
            done += static_cast<std::size_t>(n);
    }
    if (!failure && ::fsync(fd) != 0 && errno != EINVAL)
        failure = FileError::fromErrno(errno, path);
    failure = closeAfter(fd, failure, path);
    // A half-made file would read as a damaged journal; none is better.
    if (failure)
        ::unlink(path.c_str());
    return failure;
}

FileSystem::Result PosixFileSystem::readFile(
    const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out, bool& found)
{
    out.clear();
    found = false;
    const int fd
        = openRetrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0 && errno == ELOOP) {
        found = true;
        return FileError::make(FileError::NotARegularFile, path + " is a symlink");
    }
    if (fd < 0)
        return errno == ENOENT ? std::nullopt : Result(FileError::fromErrno(errno, path));
    found = true;
    struct stat st;
    Result failure;
    if (::fstat(fd, &st) != 0)
        failure = FileError::fromErrno(errno, path);
    else if (!S_ISREG(st.st_mode))
        failure = FileError::make(FileError::NotARegularFile, path);
    else if (static_cast<std::uint64_t>(st.st_size) > limit)
        failure = FileError::make(FileError::PathFileAccessError, path + " is too large");
    else {
        out.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (done < out.size() && !failure) {
            const ssize_t n
                = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                failure = FileError::fromErrno(errno, path);
            else if (n == 0)
                out.resize(done);
            else
                done += static_cast<std::size_t>(n);
        }
    }
    return closeAfter(fd, failure, path);
}

FileSystem::Result PosixFileSystem::removeFile(const std::string& path)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return FileError::fromErrno(errno, path);
    return std::nullopt;
}

FileSystem::Result PosixFileSystem::renameFile(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return std::nullopt;
    // A file system without the flag: a second link is just as sure never to
    // replace one.
    if (errno != EINVAL && errno != ENOSYS)
        return FileError::fromErrno(errno, to);
    if (::link(from.c_str(), to.c_str()) != 0)
        return FileError::fromErrno(errno, to);
    ::unlink(from.c_str());
    return std::nullopt;
}

namespace {

    // The kernel's answers that mean "not here" rather than a failure of
    // the disk: another file system, or one that has no such call.
    bool refusedCopy(int error)
    {
        return error == EXDEV || error == EINVAL || error == EOPNOTSUPP || error == ENOSYS
            || error == EPERM || error == EBADF;
    }

    // Bytes [at, end) of `in` to the same offsets of `out`: in the kernel
    // while it takes them (`inKernel` turns false at its first refusal),
    // else through `buffer`.
    FileSystem::Result copyRun(CopyCalls& calls, int in, int out, off_t at, off_t end,
        bool& inKernel, std::vector<std::uint8_t>& buffer, const std::string& from,
        const std::string& to)
    {
        while (at < end && inKernel) {
            off_t read = at;
            off_t written = at;
            const ssize_t n
                = calls.copyRange(in, &read, out, &written, static_cast<std::size_t>(end - at));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && !refusedCopy(errno))
                return FileError::fromErrno(errno, to);
            if (n <= 0) {
                inKernel = false; // a refusal, or no progress: the rest is streamed
                break;
            }
            at += n;
        }
        constexpr std::size_t kChunk = 1 << 20;
        if (at < end && buffer.empty())
            buffer.resize(kChunk);
        while (at < end) {
            const std::size_t count = static_cast<std::size_t>(
                std::min<off_t>(end - at, static_cast<off_t>(buffer.size())));
            const ssize_t n = ::pread(in, buffer.data(), count, at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return FileError::fromErrno(errno, from);
            if (n == 0) // shorter than it was a moment ago
                return FileError::make(FileError::InputPastEnd, from);
            std::size_t done = 0;
            while (done < static_cast<std::size_t>(n)) {
                const ssize_t w = ::pwrite(out, buffer.data() + done,
                    static_cast<std::size_t>(n) - done, at + static_cast<off_t>(done));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    return FileError::fromErrno(w < 0 ? errno : EIO, to);
                done += static_cast<std::size_t>(w);
            }
            at += n;
        }
        return std::nullopt;
    }

} // namespace

PosixFileSystem::PosixFileSystem(CopyCalls& calls)
    : calls_(calls)
{
}

FileSystem::Result PosixFileSystem::copyFile(RomFile& from, const std::string& to)
{
    auto* source = dynamic_cast<PosixRomFile*>(&from);
    if (!source || source->descriptor() < 0)
        return FileError::make(FileError::BadFileName, to);
    const int in = source->descriptor();
    const std::string& path = source->path();
    std::int64_t size = 0;
    if (auto failure = from.size(size))
        return failure;
    const int out
        = openRetrying(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (out < 0)
        return FileError::fromErrno(errno, to);
    Result failure;
    // A reflink shares the blocks at once. Else the runs that hold data are
    // copied, by the kernel where it can, and the holes of a sparse ROM stay
    // holes.
    if (calls_.clone(out, in) != 0) {
        if (::ftruncate(out, static_cast<off_t>(size)) != 0)
            failure = FileError::fromErrno(errno, to);
        bool inKernel = true;
        std::vector<std::uint8_t> buffer;
        off_t at = 0;
        while (!failure && at < size) {
            off_t data = ::lseek(in, at, SEEK_DATA);
            if (data < 0 && errno == ENXIO)
                break; // a hole to the end
            if (data < 0)
                data = at; // no way to tell holes: copy it all
            off_t end = ::lseek(in, data, SEEK_HOLE);
            if (end < 0 || end > size)
                end = static_cast<off_t>(size);
            failure = copyRun(calls_, in, out, data, end, inKernel, buffer, path, to);
            at = end;
        }
    }
    if (!failure && ::fsync(out) != 0 && errno != EINVAL)
        failure = FileError::fromErrno(errno, to);
    failure = closeAfter(out, failure, to);
    if (failure)
        ::unlink(to.c_str());
    return failure;
}

FileSystem::Result PosixFileSystem::replaceFile(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return FileError::fromErrno(errno, to);
    return std::nullopt;
}

FileSystem::Result PosixFileSystem::realPath(const std::string& path, std::string& out)
{
    out.clear();
    if (path.empty() || path.find('\0') != std::string::npos)
        return FileError::make(FileError::BadFileName, path);
    // Only a symlink as the last name leads elsewhere: a file reached through
    // a linked folder lies in that folder under its own name, and so does
    // its journal. One lstat for the plain file, the common case.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        out = path;
        return std::nullopt;
    }
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return FileError::fromErrno(errno, path);
    out = resolved;
    std::free(resolved);
    return std::nullopt;
}

FileSystem::Result PosixFileSystem::syncFolder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
        : slash == 0                                      ? std::string("/")
                                                          : path.substr(0, slash);
    const int fd = openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return FileError::fromErrno(errno, folder);
    Result failure;
    if (::fsync(fd) != 0 && errno != EINVAL)
        failure = FileError::fromErrno(errno, folder);
    return closeAfter(fd, failure, folder);
}

FileSystem::PathInfo PosixFileSystem::inspect(const std::string& path)
{
    PathInfo info;
    const auto resolve = [](const std::string& name, std::string& out) {
        char* real = ::realpath(name.c_str(), nullptr);
        if (!real)
            return false;
        out = real;
        std::free(real);
        return true;
    };
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? std::string(".")
        : slash == 0                                      ? std::string("/")
                                                          : path.substr(0, slash);
    std::string real;
    if (name.empty() || name == "." || name == "..") {
        if (!resolve(path, info.place))
            info.place = path;
    } else if (resolve(folder, real)) {
        info.place = (real == "/" ? real : real + "/") + name;
    } else if (!path.empty() && path[0] != '/') {
        char* here = ::getcwd(nullptr, 0);
        info.place = here ? std::string(here) + "/" + path : path;
        std::free(here);
    } else {
        info.place = path;
    }
    info.resolved = info.place;

    struct stat st;
    info.link = ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    if (::stat(path.c_str(), &st) != 0)
        return info;
    info.kind = S_ISREG(st.st_mode) ? PathInfo::Kind::RegularFile
        : S_ISDIR(st.st_mode)       ? PathInfo::Kind::Folder
                                    : PathInfo::Kind::Other;
    resolve(path, info.resolved);
    return info;
}

} // namespace quendle
