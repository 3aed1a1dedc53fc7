#pragma once

// std
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quendle {

// The bytes of one file of the disk model, in pages shared between copies
// until one of them writes: a 64 MiB ROM is copied for every cut a test
// tries, and compared with its states before and after, so both must cost
// next to nothing. A page never written is zeros and takes no memory.
class DiskContent {
public:
    static constexpr std::int64_t kPage = 32 * 1024;

    DiskContent() = default;
    explicit DiskContent(const std::vector<std::uint8_t>& bytes);

    std::int64_t size() const { return size_; }
    // Within the size; the caller checks.
    void read(std::int64_t offset, std::uint8_t* out, std::size_t count) const;
    void write(std::int64_t offset, const std::uint8_t* data, std::size_t count);
    // Grows with zeros; a shrink forgets the bytes past the new end.
    void resize(std::int64_t size);
    std::vector<std::uint8_t> bytes() const;

    bool operator==(const DiskContent& other) const;
    bool operator!=(const DiskContent& other) const { return !(*this == other); }

private:
    using Page = std::vector<std::uint8_t>;

    std::int64_t size_ = 0;
    // Null for a page of zeros. Bytes past the size are always zero, so
    // that pages compare whole.
    std::vector<std::shared_ptr<const Page>> pages_;
};

} // namespace quendle
