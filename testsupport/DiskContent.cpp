// ours
#include "DiskContent.h"

// std
#include <algorithm>
#include <cstring>

namespace quendle {

namespace {

    bool allZero(const std::uint8_t* data, std::size_t count)
    {
        return std::all_of(data, data + count, [](std::uint8_t b) { return b == 0; });
    }

} // namespace

// The resize comes first because write needs the page slots to exist. Pages of zeros are skipped
// and stay null, so they take no memory.
DiskContent::DiskContent(const std::vector<std::uint8_t>& bytes)
{
    resize(static_cast<std::int64_t>(bytes.size()));
    for (std::size_t at = 0; at < bytes.size(); at += static_cast<std::size_t>(kPage)) {
        const std::size_t n = std::min(bytes.size() - at, static_cast<std::size_t>(kPage));
        if (!allZero(bytes.data() + at, n))
            write(static_cast<std::int64_t>(at), bytes.data() + at, n);
    }
}

// Works page by page: 20 bytes at offset 32760 are 8 bytes from page 0 and then 12 from the start
// of page 1.
void DiskContent::read(std::int64_t offset, std::uint8_t* out, std::size_t count) const
{
    while (count > 0) {
        const auto page = static_cast<std::size_t>(offset / kPage);
        const auto within = static_cast<std::size_t>(offset % kPage);
        const std::size_t n = std::min(count, static_cast<std::size_t>(kPage) - within);
        if (pages_[page])
            std::memcpy(out, pages_[page]->data() + within, n);
        else
            std::memset(out, 0, n);
        out += n;
        offset += static_cast<std::int64_t>(n);
        count -= n;
    }
}

void DiskContent::write(std::int64_t offset, const std::uint8_t* data, std::size_t count)
{
    while (count > 0) {
        const auto page = static_cast<std::size_t>(offset / kPage);
        const auto within = static_cast<std::size_t>(offset % kPage);
        const std::size_t n = std::min(count, static_cast<std::size_t>(kPage) - within);
        // The page is replaced by a changed copy, never altered in place, because other
        // DiskContent objects may hold the same pointer. A null page starts as zeros.
        auto copy = pages_[page] ? std::make_shared<Page>(*pages_[page])
                                 : std::make_shared<Page>(static_cast<std::size_t>(kPage), 0);
        std::memcpy(copy->data() + within, data, n);
        pages_[page] = std::move(copy);
        data += n;
        offset += static_cast<std::int64_t>(n);
        count -= n;
    }
}

void DiskContent::resize(std::int64_t size)
{
    // Cutting inside a page must clear its tail, or a later growth would bring the old bytes back
    // and whole-page comparison would fail. Shrinking from 40000 to 33000 clears page 1 from byte
    // 232 on. This runs while size_ still holds the old size.
    if (size < size_ && size % kPage != 0) {
        const auto last = static_cast<std::size_t>(size / kPage);
        if (pages_[last]) {
            auto copy = std::make_shared<Page>(*pages_[last]);
            std::fill(copy->begin() + static_cast<std::ptrdiff_t>(size % kPage), copy->end(), 0);
            pages_[last] = std::move(copy);
        }
    }
    // Rounds up, so a partly used last page gets a slot. Slots added by growth are null and read
    // as zeros.
    pages_.resize(static_cast<std::size_t>((size + kPage - 1) / kPage));
    size_ = size;
}

std::vector<std::uint8_t> DiskContent::bytes() const
{
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size_));
    read(0, out.data(), out.size());
    return out;
}

bool DiskContent::operator==(const DiskContent& other) const
{
    if (size_ != other.size_)
        return false;
    // Equal sizes mean equal page counts, so the index is valid in both.
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        const Page* a = pages_[i].get();
        const Page* b = other.pages_[i].get();
        // Pages still shared, or null in both, are equal without reading a byte, which keeps
        // comparing near-identical copies cheap.
        if (a == b)
            continue;
        // A page that was written with nothing but zeros is allocated, yet equals a null one.
        if (!a || !b) {
            const Page* some = a ? a : b;
            if (!allZero(some->data(), some->size()))
                return false;
        } else if (*a != *b) {
            return false;
        }
    }
    return true;
}

} // namespace quendle
