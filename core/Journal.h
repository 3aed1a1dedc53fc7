#pragma once

// std
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

// The rollback journal of a commit that writes more than one run of a ROM:
// the old bytes of every run and the ROM's size before, closed by a CRC-32
// over all of it. It lies beside the ROM while the commit writes; one left
// behind means the commit was cut short, and its runs put the ROM back as it
// was. A journal whose checksum fails was itself cut short and is never
// applied. A stretch of one repeated byte (the padding a moved archive is
// written over) is kept as that byte and its count, so that the journal of
// a move stays a few dozen bytes whatever the archive's size.
class Journal {
public:
    // A run's old content: `bytes`, then `fill` copies of `fillByte`. A
    // decoded journal has every byte in `bytes`.
    struct Run {
        std::int64_t offset = 0;
        std::vector<std::uint8_t> bytes;
        std::uint64_t fill = 0;
        std::uint8_t fillByte = 0;
    };

    static constexpr const char* kSuffix = ".quendle-journal";
    // Far above what a commit of names and trades keeps.
    static constexpr std::size_t kLargest = 64u << 20;
    // The most bytes a journal may stand for once its fills are laid out: a
    // moved archive at its largest, and the rest of the commit.
    static constexpr std::uint64_t kLargestRuns = 2 * static_cast<std::uint64_t>(kLargest);

    static std::string pathFor(const std::string& romPath) { return romPath + kSuffix; }

    std::int64_t romSize = 0;
    std::vector<Run> runs;

    std::vector<std::uint8_t> encode() const;
    // None when the bytes are no whole journal; `problem` says why.
    static std::optional<Journal> decode(
        const std::vector<std::uint8_t>& bytes, std::string& problem);
};

} // namespace quendle
