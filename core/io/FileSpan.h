#pragma once

// std
#include <cstdint>

namespace quendle {

// A run of bytes in the ROM: absolute 0-based offset and length.
struct FileSpan {
    std::int64_t offset = 0;
    std::int64_t size = 0;

    std::int64_t end() const { return offset + size; }
    bool contains(const FileSpan& inner) const
    {
        return inner.offset >= offset && inner.size >= 0 && inner.offset <= end()
            && inner.size <= end() - inner.offset;
    }
    bool overlaps(const FileSpan& other) const
    {
        return size > 0 && other.size > 0 && offset < other.end() && other.offset < end();
    }
    bool operator==(const FileSpan& other) const
    {
        return offset == other.offset && size == other.size;
    }
};

} // namespace quendle
