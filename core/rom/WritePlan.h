#pragma once

// std
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace quendle {

// What a commit writes: its runs of bytes, each with what it held before,
// and the file's size before and after.
class WritePlan {
public:
    // What a run held before is `before`, or, for a file moved over padding,
    // `padded` copies of the padding byte.
    struct Run {
        std::int64_t offset = 0;
        std::vector<std::uint8_t> before;
        std::vector<std::uint8_t> after;
        std::int64_t padded = 0;
        std::uint8_t padding = 0;
    };

    explicit WritePlan(std::int64_t size)
        : sizeBefore_(size)
        , sizeAfter_(size)
    {
    }

    // The one run between the first and the last byte in which `after`
    // differs from `before` (of the same size), written at `offset`; none
    // when they are the same. The bytes the run changes.
    std::size_t change(std::int64_t offset, const std::vector<std::uint8_t>& before,
        const std::vector<std::uint8_t>& after);
    void add(Run run) { runs_.push_back(std::move(run)); }
    // In the order of their offsets, as they are written.
    void sort();

    const std::vector<Run>& runs() const { return runs_; }
    bool empty() const { return runs_.empty(); }

    std::int64_t sizeBefore() const { return sizeBefore_; }
    std::int64_t sizeAfter() const { return sizeAfter_; }
    void growTo(std::int64_t size) { sizeAfter_ = size; }

    // One run inside one sector lands whole or not at all, through a kill or
    // a power cut; anything else may land in part, and needs a journal.
    bool needsJournal() const;

private:
    std::vector<Run> runs_;
    std::int64_t sizeBefore_;
    std::int64_t sizeAfter_;
};

} // namespace quendle
