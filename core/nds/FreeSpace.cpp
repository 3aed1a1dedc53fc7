// ours
#include "FreeSpace.h"
#include "RomLayout.h"

// std
#include <algorithm>
#include <cstring>
#include <vector>

namespace quendle {

FreeSpace::Scan FreeSpace::scan(RomFile& file, std::int64_t from, std::int64_t to)
{
    Scan out;
    out.from = from;
    std::vector<std::uint8_t> chunk;
    for (std::int64_t at = from; at < to;) {
        const auto n = static_cast<std::size_t>(std::min(to - at, kChunk));
        chunk.resize(n);
        if (auto failure = file.read(at, chunk.data(), n)) {
            out.error = std::move(failure);
            out.padded = 0;
            out.padding.reset();
            return out;
        }
        if (!out.padding) {
            if (!isPadding(chunk[0]))
                return out;
            out.padding = chunk[0];
        }
        // All n bytes are one value when each equals the next: one memcmp
        // instead of a loop a byte at a time over megabytes of padding.
        const bool even
            = chunk[0] == *out.padding && std::memcmp(chunk.data(), chunk.data() + 1, n - 1) == 0;
        const auto stop = even ? chunk.end()
                               : std::find_if(chunk.begin(), chunk.end(),
                                   [&](std::uint8_t byte) { return byte != *out.padding; });
        out.padded += stop - chunk.begin();
        if (stop != chunk.end())
            return out;
        at += static_cast<std::int64_t>(n);
    }
    return out;
}

FreeSpace::Scan FreeSpace::after(RomFile& file, const RomLayout& layout, std::int64_t limit)
{
    const std::int64_t end = limit < 0 ? layout.fileSize() : std::min(limit, layout.fileSize());
    return scan(file, layout.usedEnd(), std::max(end, layout.usedEnd()));
}

} // namespace quendle
