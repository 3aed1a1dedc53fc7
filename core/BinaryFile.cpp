// ours
#include "BinaryFile.h"
#include "FaultInjector.h"

// std
#include <cerrno>
#include <cstring>
#include <utility>

// POSIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quendle {

namespace {

    // A fault injected by the tests looks exactly like the call failing.
    bool injected(FileOp op, int& error)
    {
        // Zero means no fault is due and the caller goes on to the real call; other values reach
        // fromErrno just as errno would.
        error = FaultInjector::take(op);
        return error != 0;
    }

    // Holds both a count and an error because a run can fail after some bytes have moved, and
    // writeAt needs that count even then.
    struct Moved {
        std::size_t bytes = 0;
        int error = 0;
    };

    // pread or pwrite until the whole run has moved, the call moves nothing
    // more, or it fails.
    template <typename Byte, typename Call>
    Moved moveAllAt(Call call, int fd, Byte* data, std::size_t count, std::int64_t position)
    {
        Moved moved;
        while (moved.bytes < count) {
            // Positions count from 1 and file offsets from 0: position 11 with 4 bytes already
            // moved continues at offset 14.
            const ssize_t n = call(fd, data + moved.bytes, count - moved.bytes,
                static_cast<off_t>(position - 1 + static_cast<std::int64_t>(moved.bytes)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                moved.error = errno;
                break;
            }
            // Leaving here keeps the loop from spinning forever; the caller sees a short count
            // with error 0 and picks its own message.
            if (n == 0)
                break;
            moved.bytes += static_cast<std::size_t>(n);
        }
        return moved;
    }

} // namespace

// Closes without flushing or reporting, so a writer must call close() itself to learn whether its
// bytes reached the disk.
BinaryFile::~BinaryFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

BinaryFile::Result BinaryFile::open(const std::string& path, Mode mode)
{
    if (fd_ >= 0)
        close();
    // Stored before any check, so later calls on a file that failed to open still name this path
    // in their errors.
    path_ = path;
    wrote_ = false;
    // c_str() would end at an embedded NUL and open a different, shorter name.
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
        // Saved first, since the close below may overwrite errno.
        const int e = errno;
        ::close(fd);
        return FileError::fromErrno(e, path);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileError::make(FileError::NotARegularFile, path);
    }
    // Set only after every check has passed, so a failed open leaves the object closed.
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

// Keeps reads and writes inside the file's present size, so a write never grows it. In a 10-byte
// file, position 8 with count 3 ends at 10 and passes; count 4 ends at 11 and gives `pastEnd`.
BinaryFile::Result BinaryFile::checkRun(
    std::int64_t position, std::size_t count, FileError::Number pastEnd) const
{
    if (fd_ < 0)
        return FileError::make(FileError::BadFileName, path_);
    if (position < 1)
        return FileError::make(FileError::BadFilePosition, path_);
    std::int64_t size = 0;
    if (auto failure = length(size))
        return failure;
    if (position - 1 + static_cast<std::int64_t>(count) > size)
        return FileError::make(pastEnd, path_);
    return std::nullopt;
}

BinaryFile::Result BinaryFile::readAt(
    std::int64_t position, std::size_t count, std::vector<std::uint8_t>& out)
{
    out.clear();
    // Checked before the buffer is made, so no count can ask for more memory
    // than the file holds.
    if (auto failure = checkRun(position, count, FileError::InputPastEnd))
        return failure;
    int error = 0;
    if (injected(FileOp::Read, error))
        return FileError::fromErrno(error, path_);

    // Filled locally and handed over only when whole, so `out` stays empty on every failure.
    std::vector<std::uint8_t> bytes(count);
    const Moved moved = moveAllAt(::pread, fd_, bytes.data(), count, position);
    if (moved.error != 0)
        return FileError::fromErrno(moved.error, path_);
    if (moved.bytes < count) // the file shrank under us
        return FileError::make(FileError::InputPastEnd, path_);
    out = std::move(bytes);
    return std::nullopt;
}

BinaryFile::Result BinaryFile::writeAt(
    std::int64_t position, const std::uint8_t* data, std::size_t count)
{
    if (auto failure = checkRun(position, count, FileError::WritePastEnd))
        return failure;
    int error = 0;
    if (injected(FileOp::Write, error))
        return FileError::fromErrno(error, path_);

    const Moved moved = moveAllAt(::pwrite, fd_, data, count, position);
    // Recorded before the error checks, so that close() flushes even a partly completed write.
    wrote_ = wrote_ || moved.bytes > 0;
    if (moved.error != 0)
        return FileError::fromErrno(moved.error, path_);
    if (moved.bytes < count)
        return FileError::make(FileError::DeviceIoError, path_);
    return std::nullopt;
}

BinaryFile::Result BinaryFile::close()
{
    if (fd_ < 0)
        return std::nullopt;
    const int fd = fd_;
    // Cleared before anything can fail, so neither a second close() nor the destructor closes a
    // descriptor number that may since have been reused.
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
    // Not retried on EINTR, because Linux has already released the descriptor. An earlier flush
    // error is kept over one from here.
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
    // The mask drops the file type bits and keeps the other permissions: 0444 becomes 0644.
    if (::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0)
        return FileError::fromErrno(errno, path);
    return std::nullopt;
}

bool BinaryFile::sameFile(const std::string& a, const std::string& b)
{
    // Equal names match even when no such file exists.
    if (a == b)
        return true;
    struct stat sa;
    struct stat sb;
    // Inode numbers are unique only within one device, so both must agree. Links to one file
    // match; if either stat fails, the answer is false.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
        && sa.st_ino == sb.st_ino;
}

} // namespace quendle
