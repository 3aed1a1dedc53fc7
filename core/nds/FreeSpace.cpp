// ours
#include "FreeSpace.h"
#include "RomLayout.h"

// std
#include <algorithm>
#include <cstring>
#include <vector>

namespace quendle {

// Reads chunk by chunk and leaves at the first byte that cannot be counted, so padded covers
// exactly the bytes accepted before it. An empty range reads nothing and ends at `from`.
FreeSpace::Scan FreeSpace::scan(RomFile& file, std::int64_t from, std::int64_t to)
{
    Scan out;
    out.from = from;
    std::vector<std::uint8_t> chunk;
    // Joins a run to the last stretch when the value is the same, so neighbouring stretches
    // differ: 0x18000 bytes of 0xFF arrive in two chunks but make one stretch.
    const auto add = [&](std::uint8_t byte, std::int64_t length) {
        if (!out.stretches.empty() && out.stretches.back().byte == byte)
            out.stretches.back().length += length;
        else
            out.stretches.push_back({ byte, length });
        out.padded += length;
    };
    for (std::int64_t at = from; at < to;) {
        const auto n = static_cast<std::size_t>(std::min(to - at, kChunk));
        chunk.resize(n);
        if (auto failure = file.read(at, chunk.data(), n)) {
            // Drops what earlier chunks added, so that a failed scan cannot pass for a short one.
            out = Scan {};
            out.from = from;
            out.error = std::move(failure);
            return out;
        }
        if (!out.padding) {
            if (!isPadding(chunk[0]))
                return out;
            out.padding = chunk[0];
        }
        // A chunk of one value when each byte equals the next: one memcmp
        // instead of a loop a byte at a time over megabytes of padding.
        if (isPadding(chunk[0]) && std::memcmp(chunk.data(), chunk.data() + 1, n - 1) == 0) {
            add(chunk[0], static_cast<std::int64_t>(n));
            at += static_cast<std::int64_t>(n);
            continue;
        }
        for (std::size_t i = 0; i < n;) {
            const std::uint8_t byte = chunk[i];
            // With kMostStretches held, a byte that continues the last stretch still counts here,
            // but one that would start another ends the scan.
            if (!isPadding(byte)
                || (out.stretches.size() >= kMostStretches && out.stretches.back().byte != byte))
                return out;
            std::size_t j = i + 1;
            while (j < n && chunk[j] == byte)
                ++j;
            add(byte, static_cast<std::int64_t>(j - i));
            i = j;
        }
        at += static_cast<std::int64_t>(n);
    }
    return out;
}

std::vector<FreeSpace::Stretch> FreeSpace::Scan::within(std::int64_t at, std::int64_t length) const
{
    std::vector<Stretch> out;
    std::int64_t begin = from;
    // Stretches hold no offsets, so `begin` adds them up from `from`. With 0x40 zeros and then
    // 0xC0 bytes of 0xFF from 0x100, within(0x120, 0x60) gives 0x20 zeros and 0x40 of 0xFF.
    for (const Stretch& s : stretches) {
        const std::int64_t end = begin + s.length;
        const std::int64_t lo = std::max(begin, at);
        const std::int64_t hi = std::min(end, at + length);
        if (lo < hi)
            out.push_back({ s.byte, hi - lo });
        begin = end;
    }
    return out;
}

FreeSpace::Scan FreeSpace::after(RomFile& file, const RomLayout& layout, std::int64_t limit)
{
    const std::int64_t end = limit < 0 ? layout.fileSize() : std::min(limit, layout.fileSize());
    // A limit before the used end gives an empty scan instead of a backward range.
    return scan(file, layout.usedEnd(), std::max(end, layout.usedEnd()));
}

} // namespace quendle
