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
// applied.
class Journal {
public:
    struct Run {
        std::int64_t offset = 0;
        std::vector<std::uint8_t> bytes;
    };

    static constexpr const char* kSuffix = ".quendle-journal";
    // Far above what a commit of names and trades keeps.
    static constexpr std::size_t kLargest = 64u << 20;

    static std::string pathFor(const std::string& romPath) { return romPath + kSuffix; }

    std::int64_t romSize = 0;
    std::vector<Run> runs;

    std::vector<std::uint8_t> encode() const;
    // None when the bytes are no whole journal; `problem` says why.
    static std::optional<Journal> decode(
        const std::vector<std::uint8_t>& bytes, std::string& problem);
};

} // namespace quendle
