// ours
#include "PosixRomFile.h"

// std
#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

// POSIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quendle {

namespace {

    // pread or pwrite until the whole run has moved, the call moves nothing
    // more, or it fails.
    template <typename Byte, typename Call>
    std::size_t moveAll(
        Call call, int fd, Byte* data, std::size_t count, std::int64_t offset, int& error)
    {
        std::size_t moved = 0;
        error = 0;
        while (moved < count) {
            // A call may move less than asked, so each round resumes after the bytes already
            // moved: with 10 wanted and 4 moved, the next asks for 6 at offset + 4.
            const ssize_t n = call(fd, data + moved, count - moved,
                static_cast<off_t>(offset + static_cast<std::int64_t>(moved)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = errno;
                break;
            }
            // For pread this is the end of the file. `error` stays 0, so the caller must compare
            // the returned count with what it asked for.
            if (n == 0)
                break;
            moved += static_cast<std::size_t>(n);
        }
        return moved;
    }

} // namespace

// Takes over `fd`, which the destructor or close() gives back. `size` must be the length just
// measured, because checkRun tests runs against it until size() or resize() updates size_.
PosixRomFile::PosixRomFile(int fd, std::string path, std::int64_t size, std::string real)
    : fd_(fd)
    , path_(std::move(path))
    , real_(std::move(real))
    , sizeAtOpen_(size)
    , size_(size)
{
}

PosixRomFile::~PosixRomFile()
{
    // A failure here goes unreported; call close() first to learn of it.
    if (fd_ >= 0)
        ::close(fd_);
}

RomFile::Result PosixRomFile::typeAndSize(int fd, const std::string& path, std::int64_t& size)
{
    // AT_EMPTY_PATH asks about the descriptor itself, so a rename since the open makes no
    // difference; `path` serves the error text.
    struct statx st { };
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_SIZE, &st) != 0)
        return FileError::fromErrno(errno, path);
    if (!S_ISREG(st.stx_mode))
        return FileError::make(FileError::NotARegularFile, path);
    size = static_cast<std::int64_t>(st.stx_size);
    return std::nullopt;
}

RomFile::Result PosixRomFile::size(std::int64_t& out)
{
    if (fd_ < 0)
        return FileError::make(FileError::BadFileName, path_);
    // Measures the file again and stores the result in size_, which also moves the limit that
    // checkRun applies to later reads and writes.
    if (auto failure = typeAndSize(fd_, path_, size_))
        return failure;
    out = size_;
    return std::nullopt;
}

RomFile::Result PosixRomFile::checkRun(
    std::int64_t offset, std::size_t count, FileError::Number pastEnd) const
{
    if (fd_ < 0)
        return FileError::make(FileError::BadFileName, path_);
    if (offset < 0)
        return FileError::make(FileError::BadFilePosition, path_);
    // Subtracting avoids the overflow that offset + count could cause. With size_ 100, offset 90
    // takes 10 bytes but not 11, and offset 100 passes with a count of 0.
    if (offset > size_ || static_cast<std::uint64_t>(size_ - offset) < count)
        return FileError::make(pastEnd, path_);
    return std::nullopt;
}

RomFile::Result PosixRomFile::read(std::int64_t offset, std::uint8_t* data, std::size_t count)
{
    if (auto failure = checkRun(offset, count, FileError::InputPastEnd))
        return failure;
    int error = 0;
    const std::size_t moved = moveAll(::pread, fd_, data, count, offset, error);
    if (error != 0)
        return FileError::fromErrno(error, path_);
    if (moved < count) // the file shrank under us
        return FileError::make(FileError::InputPastEnd, path_);
    return std::nullopt;
}

RomFile::Result PosixRomFile::write(
    std::int64_t offset, const std::uint8_t* data, std::size_t count)
{
    // pwrite would lengthen the file when it runs past the end, so the run is checked before any
    // byte moves.
    if (auto failure = checkRun(offset, count, FileError::WritePastEnd))
        return failure;
    int error = 0;
    const std::size_t moved = moveAll(::pwrite, fd_, data, count, offset, error);
    // Bytes moved before the failure stay in the file, so a failed write may have changed part of
    // the run.
    if (error != 0)
        return FileError::fromErrno(error, path_);
    if (moved < count)
        return FileError::make(FileError::DeviceIoError, path_);
    return std::nullopt;
}

RomFile::Result PosixRomFile::lock(
    std::int64_t offset, std::int64_t length, std::chrono::milliseconds wait)
{
    return takeLock(F_WRLCK, offset, length, wait);
}

RomFile::Result PosixRomFile::lockShared(
    std::int64_t offset, std::int64_t length, std::chrono::milliseconds wait)
{
    return takeLock(F_RDLCK, offset, length, wait);
}

RomFile::Result PosixRomFile::unlock(std::int64_t offset, std::int64_t length)
{
    // The empty braces zero l_pid, which the kernel requires for open-file-description locks. A
    // length of 0 means up to the end of the file, however far it grows.
    struct flock range { };
    range.l_type = F_UNLCK;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(offset);
    range.l_len = static_cast<off_t>(length);
    while (::fcntl(fd_, F_OFD_SETLK, &range) != 0) {
        if (errno != EINTR)
            return FileError::fromErrno(errno, path_);
    }
    return std::nullopt;
}

RomFile::Result PosixRomFile::takeLock(
    short type, std::int64_t offset, std::int64_t length, std::chrono::milliseconds wait)
{
    // An open-file-description lock: held by this descriptor alone, so two
    // editors in one process exclude each other as two processes do. Asked
    // without blocking and again after short sleeps, so that a reader who
    // never lets go costs a bounded wait rather than a frozen window.
    struct flock range { };
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(offset);
    range.l_len = static_cast<off_t>(length);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Sleeps run 1, 2, 4, 8, 16, 32 and then 50 ms, so a short lock is noticed quickly and a long
    // one costs few calls.
    auto pause = std::chrono::milliseconds(1);
    while (::fcntl(fd_, F_OFD_SETLK, &range) != 0) {
        if (errno == EINTR)
            continue;
        // These two mean another holder has a conflicting lock; anything else would not go away by
        // waiting.
        if (errno != EAGAIN && errno != EACCES)
            return FileError::fromErrno(errno, path_);
        const auto now = std::chrono::steady_clock::now();
        // Tested after an attempt, so a `wait` of zero still tries once.
        if (now >= deadline)
            return FileError::make(FileError::FileInUse, path_);
        // The last sleep is cut to the time left, so the wait does not overshoot by a whole pause.
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

RomFile::Result PosixRomFile::resize(std::int64_t size)
{
    if (fd_ < 0)
        return FileError::make(FileError::BadFileName, path_);
    int result;
    do {
        result = ::ftruncate(fd_, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        return FileError::fromErrno(errno, path_);
    // Changed after the call succeeds, so a failed resize leaves the old limit for checkRun. Bytes
    // added by growing read as zero.
    size_ = size;
    return std::nullopt;
}

RomFile::Result PosixRomFile::reserve(std::int64_t offset, std::int64_t length)
{
    // fallocate refuses a length of zero with EINVAL, which would be reported below as a failure.
    if (length <= 0)
        return std::nullopt;
    int result;
    do {
        // KEEP_SIZE sets blocks aside without changing the file's length, so size_ stays right and
        // a full disk shows up before the bytes are written.
        result = ::fallocate(
            fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset), static_cast<off_t>(length));
    } while (result != 0 && errno == EINTR);
    // A file system that can't reserve still takes the write: only a real
    // lack of room is a failure.
    if (result != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
        return FileError::fromErrno(errno, path_);
    return std::nullopt;
}

RomFile::Result PosixRomFile::flush()
{
    // EINVAL: the file system has nothing to flush with; the bytes are written.
    if (::fdatasync(fd_) != 0 && errno != EINVAL)
        return FileError::fromErrno(errno, path_);
    return std::nullopt;
}

RomFile::Result PosixRomFile::identity(FileIdentity& out)
{
    struct stat st;
    // Asked of the descriptor, so the answer is for the open file even when its path now names
    // another.
    if (::fstat(fd_, &st) != 0)
        return FileError::fromErrno(errno, path_);
    out.device = static_cast<std::uint64_t>(st.st_dev);
    out.inode = static_cast<std::uint64_t>(st.st_ino);
    out.links = static_cast<std::uint64_t>(st.st_nlink);
    return std::nullopt;
}

RomFile::Result PosixRomFile::close()
{
    if (fd_ < 0)
        return std::nullopt;
    // fd_ is cleared before the close, so neither a second call nor the destructor can close a
    // number the system may have given to another file by then.
    const int fd = std::exchange(fd_, -1);
    // On Linux the descriptor is gone even after EINTR, so the close is not repeated.
    if (::close(fd) != 0 && errno != EINTR)
        return FileError::fromErrno(errno, path_);
    return std::nullopt;
}

} // namespace quendle
