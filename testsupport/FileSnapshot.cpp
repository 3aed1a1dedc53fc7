// ours
#include "FileSnapshot.h"
#include "CartridgeHeader.h"
#include "GameTable.h"

// std
#include <algorithm>
#include <cerrno>
#include <cstring>

// POSIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quendle {

namespace {

    // Each step can be undone (an add, xor-shifts, multiplications by odd numbers), so two
    // different inputs never give the same output. Unsigned arithmetic wraps, so overflow is
    // harmless here.
    std::uint64_t mix(std::uint64_t x)
    {
        x += 0x9E3779B97F4A7C15ULL;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
        return x ^ (x >> 31);
    }

    // Repeats pread until count bytes have arrived, since one call may return fewer. pread takes
    // its own offset, so the lseek calls in checksumOutside don't disturb it. A count of 0
    // succeeds without reading.
    bool preadAll(int fd, std::uint8_t* out, std::size_t count, std::int64_t offset)
    {
        std::size_t done = 0;
        while (done < count) {
            const ssize_t n = ::pread(fd, out + done, count - done,
                static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
            if (n < 0 && errno == EINTR)
                continue;
            // Zero means the file ended before count bytes were read, for instance because it
            // shrank after its size was taken. Without this case the loop would never finish.
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

} // namespace

// The result depends on the size alone, so two snapshots of equally long files have the same
// ranges at the same indexes, which changedOffsets uses. Ranges are in ascending order and don't
// overlap; an empty file gives the single empty range (0, 0).
std::vector<std::pair<std::int64_t, std::int64_t>> FileSnapshot::keptRanges(std::int64_t size)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> kept;
    kept.emplace_back(0, std::min(size, kHeadBytes));
    const std::int64_t start = std::max<std::int64_t>(0, TradeTable::kTableOffset - kMargin);
    const std::int64_t end = std::min(size, TradeTable::kTableOffset + kTableBytes + kMargin);
    if (start < end) {
        // Ranges that touch or overlap are merged. Otherwise one offset could lie in two ranges
        // and be reported twice as changed.
        if (start <= kept.back().second)
            kept.back().second = std::max(kept.back().second, end);
        else
            kept.emplace_back(start, end);
    }
    return kept;
}

// Kept ranges are blanked in the buffer before hashing, so a change there doesn't alter the sum
// and is left to changedOffsets. A failed read gives all ones instead of a partial sum.
std::uint64_t FileSnapshot::checksumOutside(
    int fd, std::int64_t size, const std::vector<std::pair<std::int64_t, std::int64_t>>& kept)
{
    // A sum of per-word hashes: order-free, so extents may be visited in any
    // split, and a zero word adds nothing, so a hole and written zeros agree.
    constexpr std::int64_t kChunk = 64 * 1024;
    constexpr std::int64_t kBlock = 4096;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kChunk));
    static const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(kBlock));
    std::uint64_t sum = 0;
    std::int64_t next = 0; // words below this one are summed; a multiple of 8
    while (next < size) {
        off_t data = ::lseek(fd, static_cast<off_t>(next), SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                break; // only a hole remains
            data = static_cast<off_t>(next); // no extent map: read everything
        }
        off_t hole = ::lseek(fd, data, SEEK_HOLE);
        if (hole < 0)
            hole = static_cast<off_t>(size);
        // Whole words only, so that a byte always lands in the same word.
        std::int64_t from = std::max(next, static_cast<std::int64_t>(data) & ~std::int64_t { 7 });
        // Rounded up so the last word is covered whole: a 13-byte file gives 16. As next then
        // moves to this value, an extent beginning inside the same word can't have it summed
        // twice.
        const std::int64_t to = (std::min<std::int64_t>(hole, size) + 7) & ~std::int64_t { 7 };
        while (from < to) {
            const std::int64_t count = std::min(kChunk, to - from);
            // memset, not a loop: under the sanitizers every loop step is checked.
            std::memset(buffer.data(), 0, static_cast<std::size_t>(count));
            // The read stops at the end of the file, and the memset above supplies zeros for the
            // rest of the last word. With 13 bytes, count is 16 and readable is 13.
            const std::int64_t readable = std::min(count, size - from);
            if (!preadAll(fd, buffer.data(), static_cast<std::size_t>(readable), from))
                return ~std::uint64_t { 0 };
            for (const auto& [keptStart, keptEnd] : kept) {
                const std::int64_t a = std::max(keptStart, from);
                const std::int64_t b = std::min(keptEnd, from + count);
                if (a < b)
                    std::memset(buffer.data() + (a - from), 0, static_cast<std::size_t>(b - a));
            }
            for (std::int64_t block = 0; block < count; block += kBlock) {
                const std::int64_t blockEnd = std::min(count, block + kBlock);
                // Extents are mostly zeros: one memcmp a block keeps this fast
                // even where every loop step is instrumented.
                if (std::memcmp(buffer.data() + block, zeros.data(),
                        static_cast<std::size_t>(blockEnd - block))
                    == 0)
                    continue;
                // from, to and kChunk are multiples of 8, so count is too and the 8-byte copy
                // never runs past it.
                for (std::int64_t i = block; i < blockEnd; i += 8) {
                    std::uint64_t word = 0;
                    std::memcpy(&word, buffer.data() + i, 8);
                    // Hashing the offset in with the word makes the same value at another place
                    // count differently, though the sum itself ignores order.
                    if (word != 0)
                        sum += mix(static_cast<std::uint64_t>(from + i) ^ mix(word));
                }
            }
            from += count;
        }
        next = std::max(next, to);
    }
    return sum;
}

// O_NONBLOCK keeps open from waiting on a FIFO that has no writer. The type is checked on the open
// descriptor, so the file tested is the file read. Early returns leave the defaults: not regular,
// size -1, no ranges.
FileSnapshot FileSnapshot::take(const std::string& path)
{
    FileSnapshot snapshot;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return snapshot;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return snapshot;
    }
    snapshot.regular_ = true;
    snapshot.size_ = static_cast<std::int64_t>(st.st_size);
    const auto kept = keptRanges(snapshot.size_);
    for (const auto& [start, end] : kept) {
        Range range;
        range.start = start;
        range.bytes.resize(static_cast<std::size_t>(end - start));
        // A range that can't be read stays in the list without bytes, so byteAt answers nullopt
        // for it and the indexes still line up.
        if (!range.bytes.empty() && !preadAll(fd, range.bytes.data(), range.bytes.size(), start))
            range.bytes.clear();
        snapshot.ranges_.push_back(std::move(range));
    }
    snapshot.checksum_ = checksumOutside(fd, snapshot.size_, kept);
    ::close(fd);
    return snapshot;
}

std::optional<std::uint8_t> FileSnapshot::byteAt(std::int64_t offset) const
{
    for (const Range& range : ranges_) {
        if (offset >= range.start
            && offset < range.start + static_cast<std::int64_t>(range.bytes.size()))
            return range.bytes[static_cast<std::size_t>(offset - range.start)];
    }
    return std::nullopt;
}

std::optional<std::uint16_t> FileSnapshot::field(int trade, TradeField which) const
{
    const std::int64_t at = TradeTable::fieldOffset(trade, which);
    const auto low = byteAt(at);
    const auto high = byteAt(at + 1);
    if (!low || !high)
        return std::nullopt;
    // The low byte comes first: 0x34 followed by 0x12 gives 0x1234.
    return static_cast<std::uint16_t>(*low | (*high << 8));
}

std::optional<std::string> FileSnapshot::gameCode() const
{
    if (!regular_ || size_ < CartridgeHeader::kMinimumRomSize)
        return std::nullopt;
    std::string code;
    for (std::int64_t i = 0; i < 4; ++i) {
        const auto b = byteAt(CartridgeHeader::kGameCodeOffset + i);
        if (!b)
            return std::nullopt;
        code += static_cast<char>(*b);
    }
    return code;
}

bool FileSnapshot::accepted() const
{
    const auto code = gameCode();
    return code && GameTable::find(*code) != nullptr;
}

// Offsets come out in ascending order. A byte that after doesn't hold counts as changed, but one
// that before doesn't hold is not reported, because only before's bytes are walked.
std::vector<std::int64_t> FileSnapshot::changedOffsets(
    const FileSnapshot& before, const FileSnapshot& after)
{
    std::vector<std::int64_t> changed;
    for (std::size_t r = 0; r < before.ranges_.size(); ++r) {
        const Range& range = before.ranges_[r];
        // Same size, same ranges: the usual case is one memcmp per range.
        if (r < after.ranges_.size() && after.ranges_[r].start == range.start
            && after.ranges_[r].bytes == range.bytes)
            continue;
        for (std::size_t i = 0; i < range.bytes.size(); ++i) {
            const std::int64_t at = range.start + static_cast<std::int64_t>(i);
            const auto now = after.byteAt(at);
            if (!now || *now != range.bytes[i])
                changed.push_back(at);
        }
    }
    return changed;
}

} // namespace quendle
