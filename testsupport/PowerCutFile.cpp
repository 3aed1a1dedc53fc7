// ours
#include "PowerCutFile.h"
#include "PowerCutDisk.h"

// std
#include <cerrno>
#include <utility>

namespace quendle {

// Passes each file operation to the shared disk model. Apart from close(), which marks the handle
// shut beforehand, every operation calls the disk's take() first and stops there if it reports a
// failure. The bytes belong to the disk and are reached through the inode number, so the disk must
// outlive this object. The handle itself keeps only its path, its rights, whether it is open, and
// the end of file it last learned.
PowerCutFile::PowerCutFile(
    PowerCutDisk& disk, std::uint64_t inode, std::string path, bool writable, std::int64_t size)
    : disk_(disk)
    , inode_(inode)
    , path_(std::move(path))
    , writable_(writable)
    , sizeAtOpen_(size)
    , end_(size)
{
}

// Passes a run only if it fits both the end this handle knows and the size cached now. With end_
// 100 and a cached size of 80, offset 70 and count 20 pass the first test but fail the second, as
// only 10 bytes remain. Subtracting avoids overflow in offset + count, and an empty run exactly at
// the end is allowed.
RomFile::Result PowerCutFile::checkRun(std::int64_t offset, std::size_t count, int pastEnd) const
{
    if (!open_)
        return FileError::make(FileError::BadFileName, path_);
    if (offset < 0)
        return FileError::make(FileError::BadFilePosition, path_);
    const std::int64_t size = disk_.inodes_.at(inode_).cached.size();
    for (const std::int64_t end : { end_, size }) {
        if (offset > end || static_cast<std::uint64_t>(end - offset) < count)
            return FileError::make(static_cast<FileError::Number>(pastEnd), path_);
    }
    return std::nullopt;
}

RomFile::Result PowerCutFile::size(std::int64_t& out)
{
    if (auto failure = disk_.take(path_))
        return failure;
    // Growth through another handle becomes reachable here only after this refresh, since
    // checkRun() also holds runs to end_.
    end_ = disk_.inodes_.at(inode_).cached.size();
    out = end_;
    return std::nullopt;
}

RomFile::Result PowerCutFile::read(std::int64_t offset, std::uint8_t* data, std::size_t count)
{
    if (auto failure = disk_.take(path_))
        return failure;
    if (auto failure = checkRun(offset, count, FileError::InputPastEnd))
        return failure;
    disk_.inodes_.at(inode_).cached.read(offset, data, count);
    return std::nullopt;
}

RomFile::Result PowerCutFile::write(
    std::int64_t offset, const std::uint8_t* data, std::size_t count)
{
    if (auto failure = disk_.take(path_))
        return failure;
    // A refused write has already gone through take().
    if (!writable_)
        return FileError::fromErrno(EBADF, path_);
    if (auto failure = checkRun(offset, count, FileError::WritePastEnd))
        return failure;
    return disk_.write(inode_, offset, data, count);
}

RomFile::Result PowerCutFile::lock(std::int64_t, std::int64_t, std::chrono::milliseconds)
{
    // Range and wait play no part in the result.
    return disk_.take(path_);
}

RomFile::Result PowerCutFile::lockShared(std::int64_t, std::int64_t, std::chrono::milliseconds)
{
    return disk_.take(path_);
}

RomFile::Result PowerCutFile::unlock(std::int64_t, std::int64_t) { return disk_.take(path_); }

RomFile::Result PowerCutFile::resize(std::int64_t size)
{
    if (auto failure = disk_.take(path_))
        return failure;
    if (!writable_)
        return FileError::fromErrno(EBADF, path_);
    if (size < 0)
        return FileError::fromErrno(EINVAL, path_);
    // Without this, checkRun() would still stop at the old end after growing.
    end_ = size;
    return disk_.resize(inode_, size);
}

RomFile::Result PowerCutFile::reserve(std::int64_t, std::int64_t) { return disk_.take(path_); }

RomFile::Result PowerCutFile::flush()
{
    if (auto failure = disk_.take(path_))
        return failure;
    disk_.flush(inode_);
    return std::nullopt;
}

RomFile::Result PowerCutFile::close()
{
    // Set before take(), so the handle counts as closed even when that fails.
    open_ = false;
    return disk_.take(path_);
}

RomFile::Result PowerCutFile::identity(FileIdentity& out)
{
    if (auto failure = disk_.take(path_))
        return failure;
    // All files share one device number, so the inode alone tells them apart.
    out.device = PowerCutDisk::kDevice;
    out.inode = inode_;
    out.links = 1;
    return std::nullopt;
}

} // namespace quendle
