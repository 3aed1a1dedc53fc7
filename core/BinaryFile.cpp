// ours
#include "BinaryFile.h"
#include "FaultInjector.h"

// std
#include <cerrno>
#include <cstring>

// POSIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quendle {

namespace {

    // A fault injected by the tests looks exactly like the call failing.
    bool injected(FileOp op, int& error)
    {
        error = FaultInjector::take(op);
        return error != 0;
    }

} // namespace

BinaryFile::~BinaryFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

BinaryFile::Result BinaryFile::open(const std::string& path, Mode mode)
{
    if (fd_ >= 0)
        close();
    path_ = path;
    wrote_ = false;
    if (path.empty() || path.find('\0') != std::string::npos)
        return FileError::make(FileError::BadFileName, path);

    int error = 0;
    if (injected(FileOp::Open, error))
        return FileError::fromErrno(error, path);

    // O_NONBLOCK keeps a FIFO from hanging the open; the file type is checked
    // right after, before any byte moves. No O_CREAT: a missing file is an error.
    const int flags
        = (mode == Mode::Read ? O_RDONLY : O_WRONLY) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd;
    do {
        fd = ::open(path.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return FileError::fromErrno(errno, path);

    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return FileError::fromErrno(e, path);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileError::make(FileError::NotARegularFile, path);
    }
    fd_ = fd;
    return std::nullopt;
}

BinaryFile::Result BinaryFile::length(std::int64_t& out) const
{
    struct stat st;
    if (fd_ < 0)
        return FileError::make(FileError::BadFileName, path_);
    if (::fstat(fd_, &st) != 0)
        return FileError::fromErrno(errno, path_);
    out = static_cast<std::int64_t>(st.st_size);
    return std::nullopt;
}

BinaryFile::Result BinaryFile::readAt(std::int64_t position, std::uint8_t* out, std::size_t count)
{
    if (fd_ < 0)
        return FileError::make(FileError::BadFileName, path_);
    if (position < 1)
        return FileError::make(FileError::BadFilePosition, path_);
    int error = 0;
    if (injected(FileOp::Read, error))
        return FileError::fromErrno(error, path_);

    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd_, out + done, count - done,
            static_cast<off_t>(position - 1 + static_cast<std::int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FileError::fromErrno(errno, path_);
        }
        if (n == 0)
            return FileError::make(FileError::InputPastEnd, path_);
        done += static_cast<std::size_t>(n);
    }
    return std::nullopt;
}

BinaryFile::Result BinaryFile::writeAt(
    std::int64_t position, const std::uint8_t* data, std::size_t count)
{
    if (fd_ < 0)
        return FileError::make(FileError::BadFileName, path_);
    if (position < 1)
        return FileError::make(FileError::BadFilePosition, path_);
    std::int64_t size = 0;
    if (auto failure = length(size))
        return failure;
    if (position - 1 + static_cast<std::int64_t>(count) > size)
        return FileError::make(FileError::WritePastEnd, path_);
    int error = 0;
    if (injected(FileOp::Write, error))
        return FileError::fromErrno(error, path_);

    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(fd_, data + done, count - done,
            static_cast<off_t>(position - 1 + static_cast<std::int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FileError::fromErrno(errno, path_);
        }
        if (n == 0)
            return FileError::make(FileError::DeviceIoError, path_);
        wrote_ = true;
        done += static_cast<std::size_t>(n);
    }
    return std::nullopt;
}

BinaryFile::Result BinaryFile::close()
{
    if (fd_ < 0)
        return std::nullopt;
    const int fd = fd_;
    fd_ = -1;
    Result result;
    int error = 0;
    if (injected(FileOp::Close, error)) {
        ::close(fd);
        return FileError::fromErrno(error, path_);
    }
    // A save is only reported once its bytes are on the disk.
    // EINVAL: the file system has nothing to flush with; the bytes are written.
    if (wrote_ && ::fdatasync(fd) != 0 && errno != EINVAL)
        result = FileError::fromErrno(errno, path_);
    if (::close(fd) != 0 && errno != EINTR && !result)
        result = FileError::fromErrno(errno, path_);
    wrote_ = false;
    return result;
}

BinaryFile::Result BinaryFile::resetAttributes(const std::string& path)
{
    if (path.empty())
        return FileError::make(FileError::BadFileName, path);
    int error = 0;
    if (injected(FileOp::ResetAttributes, error))
        return FileError::fromErrno(error, path);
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

bool BinaryFile::sameFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    struct stat sa;
    struct stat sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
        && sa.st_ino == sb.st_ino;
}

} // namespace quendle
