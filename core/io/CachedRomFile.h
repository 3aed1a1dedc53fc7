#pragma once

// ours
#include "RomFile.h"

// std
#include <array>
#include <cstdint>
#include <vector>

namespace quendle {

// Serves the many small reads of a look-up (header fields, a table entry, an
// archive's headers) from a few small aligned blocks of the file, so that
// neighbouring numbers cost one system call between them, and no more bytes
// are read than about what the look-up needs. Large reads go straight
// through; writes go through and drop what they overlap.
class CachedRomFile : public RomFile {
public:
    static constexpr std::int64_t kBlockSize = 32;
    static constexpr std::size_t kBlocks = 16;

    explicit CachedRomFile(RomFile& file)
        : file_(file)
    {
    }

    std::int64_t sizeAtOpen() const override { return file_.sizeAtOpen(); }
    Result size(std::int64_t& out) override { return file_.size(out); }
    Result read(std::int64_t offset, std::uint8_t* data, std::size_t count) override;
    Result write(std::int64_t offset, const std::uint8_t* data, std::size_t count) override;
    Result lock(std::int64_t offset, std::int64_t length, std::chrono::milliseconds wait) override
    {
        return file_.lock(offset, length, wait);
    }
    Result lockShared(
        std::int64_t offset, std::int64_t length, std::chrono::milliseconds wait) override
    {
        return file_.lockShared(offset, length, wait);
    }
    Result unlock(std::int64_t offset, std::int64_t length) override
    {
        return file_.unlock(offset, length);
    }
    Result resize(std::int64_t size) override { return file_.resize(size); }
    Result reserve(std::int64_t offset, std::int64_t length) override
    {
        return file_.reserve(offset, length);
    }
    Result flush() override { return file_.flush(); }
    Result close() override { return file_.close(); }

private:
    struct Block {
        std::int64_t start = -1;
        std::vector<std::uint8_t> bytes;
    };
    // The block holding `start`, read when it is not held; null when it could
    // not be read.
    const Block* block(std::int64_t start, Result& failure);

    RomFile& file_;
    std::array<Block, kBlocks> blocks_ {};
    std::size_t next_ = 0;
};

} // namespace quendle
