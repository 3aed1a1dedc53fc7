#pragma once

// ours
#include "RomFile.h"

// std
#include <string>

namespace quendle {

// A ROM file open on one descriptor. Type and size are asked once per open
// and again only when the model asks for them, so that no write is preceded
// by a stat of its own (which would also dirty the inode before the flush).
class PosixRomFile : public RomFile {
public:
    // Takes over `fd`, already checked to be a regular file of `size` bytes;
    // `real` is where it lies when `path` is a symlink.
    PosixRomFile(int fd, std::string path, std::int64_t size, std::string real = {});
    ~PosixRomFile() override;
    PosixRomFile(const PosixRomFile&) = delete;
    PosixRomFile& operator=(const PosixRomFile&) = delete;

    std::int64_t sizeAtOpen() const override { return sizeAtOpen_; }
    Result size(std::int64_t& out) override;
    Result read(std::int64_t offset, std::uint8_t* data, std::size_t count) override;
    Result write(std::int64_t offset, const std::uint8_t* data, std::size_t count) override;
    Result lock(std::int64_t offset, std::int64_t length, std::chrono::milliseconds wait) override;
    Result lockShared(
        std::int64_t offset, std::int64_t length, std::chrono::milliseconds wait) override;
    Result unlock(std::int64_t offset, std::int64_t length) override;
    Result reserve(std::int64_t offset, std::int64_t length) override;
    Result resize(std::int64_t size) override;
    Result flush() override;
    Result identity(FileIdentity& out) override;
    std::string realPath() const override { return real_; }
    Result close() override;

    // Type and size of an open descriptor, with a statx that asks for no more.
    static Result typeAndSize(int fd, const std::string& path, std::int64_t& size);

    // For a copy made by the kernel from this very descriptor; -1 once closed.
    int descriptor() const { return fd_; }
    const std::string& path() const { return path_; }

private:
    Result checkRun(std::int64_t offset, std::size_t count, FileError::Number pastEnd) const;
    Result takeLock(
        short type, std::int64_t offset, std::int64_t length, std::chrono::milliseconds wait);

    int fd_;
    std::string path_;
    std::string real_;
    std::int64_t sizeAtOpen_;
    std::int64_t size_;
};

} // namespace quendle
