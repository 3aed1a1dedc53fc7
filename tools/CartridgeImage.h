#pragma once

// ours
#include "FileSpan.h"

// std
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

// A ROM as CartridgeBuilder laid it out: its size, the runs of bytes put
// down (everything else is zero) and where each file went. Writes itself as
// a sparse file, gives its bytes for an in-memory file, and tells the first
// byte of a file on disk that is not what it laid out, so a test sees any
// byte an edit changed outside the runs it was allowed to write.
class CartridgeImage {
public:
    struct File {
        int id = 0;
        FileSpan span; // as the allocation table gives it
    };

    explicit CartridgeImage(std::int64_t size = 0)
        : size_(size)
    {
    }

    std::int64_t size() const { return size_; }
    // One past the last byte the file tables or any file use: where a
    // trimmed dump of the image would end.
    std::int64_t lastUsed() const;

    // Lays bytes down at `offset`, over whatever was there.
    void put(std::int64_t offset, std::vector<std::uint8_t> bytes);
    // The bytes laid out at [offset, offset + count), within the image.
    std::vector<std::uint8_t> bytes(std::int64_t offset, std::size_t count) const;
    // The whole image; 64 MiB for a full ROM.
    std::vector<std::uint8_t> toBytes() const;

    // Writes the file anew: ftruncate to the size, then one pwrite per run.
    bool write(const std::string& path) const;

    // The first offset where the file at `path` differs from the image,
    // outside the `allowed` spans; its size if only the length differs;
    // nothing when it matches.
    std::optional<std::int64_t> firstDifference(
        const std::string& path, const std::vector<FileSpan>& allowed = {}) const;

    // The files by path, and the tables' spans.
    std::map<std::string, File> files;
    FileSpan nameTable;
    FileSpan allocationTable;

private:
    struct Run {
        std::int64_t offset;
        std::vector<std::uint8_t> bytes;
    };

    void copyInto(std::int64_t offset, std::uint8_t* out, std::size_t count) const;

    std::int64_t size_;
    std::vector<Run> runs_; // later runs win
};

} // namespace quendle
