#pragma once

// ours
#include "RomFile.h"

// std
#include <cstdint>
#include <string>

namespace quendle {

class PowerCutDisk;

// A file opened on the disk model: reads see every write so far, writes
// and resizes stay pending until flush(). Locks always succeed, as for the
// one process the model runs.
class PowerCutFile : public RomFile {
public:
    PowerCutFile(PowerCutDisk& disk, std::uint64_t inode, std::string path, bool writable,
        std::int64_t size);

    std::int64_t sizeAtOpen() const override { return sizeAtOpen_; }
    Result size(std::int64_t& out) override;
    Result read(std::int64_t offset, std::uint8_t* data, std::size_t count) override;
    Result write(std::int64_t offset, const std::uint8_t* data, std::size_t count) override;
    Result lock(std::int64_t offset, std::int64_t length, std::chrono::milliseconds wait) override;
    Result lockShared(
        std::int64_t offset, std::int64_t length, std::chrono::milliseconds wait) override;
    Result unlock(std::int64_t offset, std::int64_t length) override;
    Result resize(std::int64_t size) override;
    Result reserve(std::int64_t offset, std::int64_t length) override;
    Result flush() override;
    Result close() override;
    Result identity(FileIdentity& out) override;
    std::uint64_t inode() const { return inode_; }

private:
    Result checkRun(std::int64_t offset, std::size_t count, int pastEnd) const;

    PowerCutDisk& disk_;
    std::uint64_t inode_;
    std::string path_;
    bool writable_;
    bool open_ = true;
    std::int64_t sizeAtOpen_;
    std::int64_t end_;
};

} // namespace quendle
