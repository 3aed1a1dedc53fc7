// ours
#include "CartridgeImage.h"

// std
#include <algorithm>
#include <cstring>

// POSIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quendle {

// Keeps a ROM image as a size and a list of byte runs in the order they were put, and fills a
// buffer only when bytes are asked for. copyInto starts from zeros and lays each overlapping run
// on top, so a later put wins. write replays the runs in that same order, so memory and disk agree
// where runs overlap; sorting or merging runs_ would have to keep that. firstDifference checks a
// file on disk against copyInto, one chunk at a time.
void CartridgeImage::put(std::int64_t offset, std::vector<std::uint8_t> bytes)
{
    runs_.push_back({ offset, std::move(bytes) });
}

void CartridgeImage::copyInto(std::int64_t offset, std::uint8_t* out, std::size_t count) const
{
    if (count == 0)
        return;
    std::memset(out, 0, count);
    const std::int64_t end = offset + static_cast<std::int64_t>(count);
    for (const Run& run : runs_) {
        // The part of the run inside the request: for offset 100, count 50 and a 30-byte run at
        // 140, from is 140 and to is 150, so 10 bytes land at out + 40.
        const std::int64_t from = std::max(offset, run.offset);
        const std::int64_t to
            = std::min(end, run.offset + static_cast<std::int64_t>(run.bytes.size()));
        if (from < to)
            std::memcpy(out + (from - offset), run.bytes.data() + (from - run.offset),
                static_cast<std::size_t>(to - from));
    }
}

std::vector<std::uint8_t> CartridgeImage::bytes(std::int64_t offset, std::size_t count) const
{
    // The offset is clamped first, so size_ - offset can't be negative below. In an image of 100
    // bytes, 20 bytes asked at 90 give 10, and a request past the end gives an empty vector.
    offset = std::clamp<std::int64_t>(offset, 0, size_);
    count = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(count), size_ - offset));
    std::vector<std::uint8_t> out(count);
    copyInto(offset, out.data(), count);
    return out;
}

std::vector<std::uint8_t> CartridgeImage::toBytes() const
{
    return bytes(0, static_cast<std::size_t>(size_));
}

bool CartridgeImage::write(const std::string& path) const
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // The grown file reads as zeros, so only the runs need writing.
    bool ok = ::ftruncate(fd, static_cast<off_t>(size_)) == 0;
    for (const Run& run : runs_) {
        if (!ok)
            break;
        // Runs are clipped to the image, as the file never grows past it.
        const std::int64_t end
            = std::min(size_, run.offset + static_cast<std::int64_t>(run.bytes.size()));
        if (run.offset >= end)
            continue;
        const auto count = static_cast<std::size_t>(end - run.offset);
        ok = ::pwrite(fd, run.bytes.data(), count, static_cast<off_t>(run.offset))
            == static_cast<ssize_t>(count);
    }
    // close comes first in the condition so that the descriptor is released even after a failed
    // write.
    return ::close(fd) == 0 && ok;
}

std::optional<std::int64_t> CartridgeImage::firstDifference(
    const std::string& path, const std::vector<FileSpan>& allowed) const
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that can't be opened counts as differing at 0, since an empty result would mean a
    // match.
    if (fd < 0)
        return 0;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return 0;
    }
    const std::int64_t common = std::min<std::int64_t>(size_, st.st_size);
    constexpr std::size_t kChunk = 1 << 20;
    std::vector<std::uint8_t> onDisk(kChunk);
    std::vector<std::uint8_t> expected(kChunk);
    std::optional<std::int64_t> first;
    for (std::int64_t at = 0; at < common && !first; at += static_cast<std::int64_t>(kChunk)) {
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(kChunk, common - at));
        if (::pread(fd, onDisk.data(), count, static_cast<off_t>(at))
            != static_cast<ssize_t>(count)) {
            first = at;
            break;
        }
        copyInto(at, expected.data(), count);
        for (std::size_t i = 0; i < count; ++i) {
            if (onDisk[i] == expected[i])
                continue;
            const std::int64_t offset = at + static_cast<std::int64_t>(i);
            const bool mayChange = std::any_of(allowed.begin(), allowed.end(),
                [&](const FileSpan& span) { return offset >= span.offset && offset < span.end(); });
            if (!mayChange) {
                first = offset;
                break;
            }
        }
    }
    ::close(fd);
    // The allowed spans don't excuse a wrong length: an image of 100 bytes against a file of 80
    // gives 80, against one of 120 gives 100.
    if (!first && st.st_size != size_)
        first = common;
    return first;
}

std::int64_t CartridgeImage::lastUsed() const
{
    std::int64_t last = std::max(nameTable.end(), allocationTable.end());
    for (const auto& [path, file] : files)
        last = std::max(last, file.span.end());
    return last;
}

} // namespace quendle
