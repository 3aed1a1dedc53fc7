// ours
#include "CachedRomFile.h"

// std
#include <algorithm>
#include <cstring>

namespace quendle {

// Answers small reads from aligned blocks kept in a fixed ring of slots, and passes other reads to
// the file underneath. block() finds or loads one block; null with no failure set means the start
// lies at or past the opening size. The pointer it returns holds only until a later call reuses
// the slot.
const CachedRomFile::Block* CachedRomFile::block(std::int64_t start, Result& failure)
{
    for (const Block& held : blocks_) {
        if (held.start == start)
            return &held;
    }
    // The file's end as it was opened bounds the block: no read past it.
    const std::int64_t end = std::min(start + kBlockSize, file_.sizeAtOpen());
    if (end <= start)
        return nullptr;
    Block& slot = blocks_[next_];
    next_ = (next_ + 1) % kBlocks;
    // Unmarked until the read succeeds, so a failed read leaves no half-filled block to be found
    // later.
    slot.start = -1;
    slot.bytes.resize(static_cast<std::size_t>(end - start));
    if ((failure = file_.read(start, slot.bytes.data(), slot.bytes.size())))
        return nullptr;
    slot.start = start;
    return &slot;
}

RomFile::Result CachedRomFile::read(std::int64_t offset, std::uint8_t* data, std::size_t count)
{
    // Rounds down to block starts: 4 bytes at offset 30 touch blocks 0 and 32, two bytes from
    // each.
    const std::int64_t first = offset >= 0 ? offset / kBlockSize * kBlockSize : -1;
    const std::int64_t last = offset >= 0 && count > 0
        ? (offset + static_cast<std::int64_t>(count) - 1) / kBlockSize * kBlockSize
        : first;
    // More than two blocks, or a run the blocks cannot hold: the file itself
    // answers, with its own checks and errors.
    if (offset < 0 || count == 0 || last - first > kBlockSize)
        return file_.read(offset, data, count);
    std::size_t done = 0;
    for (std::int64_t start = first; start <= last; start += kBlockSize) {
        Result failure;
        const Block* held = block(start, failure);
        if (failure)
            return failure;
        const std::int64_t from = offset + static_cast<std::int64_t>(done) - start;
        const std::size_t want
            = std::min<std::size_t>(count - done, static_cast<std::size_t>(kBlockSize - from));
        // A block cut short by the file's end cannot serve the run, so the whole read is repeated
        // from the file, overwriting anything already copied.
        if (!held || static_cast<std::size_t>(from) + want > held->bytes.size())
            return file_.read(offset, data, count);
        std::memcpy(data + done, held->bytes.data() + from, want);
        done += want;
    }
    return std::nullopt;
}

RomFile::Result CachedRomFile::write(
    std::int64_t offset, const std::uint8_t* data, std::size_t count)
{
    // Overlapping blocks are dropped before writing, so even a failed write leaves no old copy of
    // that range.
    for (Block& held : blocks_) {
        if (held.start >= 0 && held.start < offset + static_cast<std::int64_t>(count)
            && offset < held.start + static_cast<std::int64_t>(held.bytes.size()))
            held.start = -1;
    }
    return file_.write(offset, data, count);
}

} // namespace quendle
