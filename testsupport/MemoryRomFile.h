#pragma once

// ours
#include "RomFile.h"

// std
#include <cstdint>
#include <vector>

namespace quendle {

// A ROM file held in memory, for readers that are tested on bytes alone.
// Keeps the real file's promises: no run past the end, no growth.
class MemoryRomFile : public RomFile {
public:
    explicit MemoryRomFile(std::vector<std::uint8_t> bytes = {})
        : bytes_(std::move(bytes))
    {
    }

    std::int64_t sizeAtOpen() const override { return static_cast<std::int64_t>(bytes_.size()); }
    Result size(std::int64_t& out) override;
    Result read(std::int64_t offset, std::uint8_t* data, std::size_t count) override;
    Result write(std::int64_t offset, const std::uint8_t* data, std::size_t count) override;
    Result lock(std::int64_t, std::int64_t, std::chrono::milliseconds) override
    {
        return std::nullopt;
    }
    Result reserve(std::int64_t, std::int64_t) override { return std::nullopt; }
    Result flush() override { return std::nullopt; }
    Result close() override { return std::nullopt; }

    std::vector<std::uint8_t>& bytes() { return bytes_; }
    // Reads made so far, and the bytes they asked for, to bound a reader's work.
    int reads() const { return reads_; }
    std::uint64_t bytesRead() const { return bytesRead_; }

private:
    bool fits(std::int64_t offset, std::size_t count) const;

    std::vector<std::uint8_t> bytes_;
    int reads_ = 0;
    std::uint64_t bytesRead_ = 0;
};

} // namespace quendle
