#pragma once

// ours
#include "FileIdentity.h"

// std
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

// The rollback journal of a commit that writes more than one run of a ROM
// (or one run that a torn write could split): the file it belongs to, the
// ROM's size before and after, and for every run the old bytes and a digest
// of each sector's worth of the new ones, closed by a CRC-32 over all of it.
// It lies beside the ROM while the commit writes; one left behind means the
// commit was cut short. It is applied only where the ROM still holds, sector
// by sector, either the old bytes or the new ones (RollbackCheck), so that
// whatever another program wrote since is never undone. A stretch of one
// repeated byte (the padding a moved archive is written over) is kept as
// that byte and its count, so that a move's journal stays small.
class Journal {
public:
    // A run's old content: `bytes`, then `fill` copies of `fillByte`; a
    // decoded journal has every byte in `bytes`. Then what the commit writes
    // there: `written` bytes from `offset`, one digest for each piece of them
    // that lies in one sector.
    struct Run {
        std::int64_t offset = 0;
        std::vector<std::uint8_t> bytes;
        std::uint64_t fill = 0;
        std::uint8_t fillByte = 0;
        std::uint64_t written = 0;
        std::vector<std::uint64_t> sectors;

        std::uint64_t beforeSize() const { return bytes.size() + fill; }
        std::uint8_t before(std::uint64_t at) const
        {
            return at < bytes.size() ? bytes[at] : fillByte;
        }
        // Sets `written` and `sectors` from the bytes the commit writes.
        void describeWrite(const std::uint8_t* after, std::size_t count);
    };

    static constexpr const char* kSuffix = ".quendle-journal";
    // What a journal is written as before it takes its name: never applied.
    static constexpr const char* kPartSuffix = ".part";
    // A journal that is not applied is renamed to this (then -2, -3, …), so
    // that it is neither applied later nor lost.
    static constexpr const char* kSetAsideSuffix = ".not-applied";
    // The unit a disk writes whole or not at all: a write cut by a power
    // failure leaves each sector old or new, never a mix.
    static constexpr std::int64_t kSector = 512;
    // Far above what a commit of names and trades keeps.
    static constexpr std::size_t kLargest = 64u << 20;
    // The most bytes a journal may stand for once its fills are laid out: a
    // moved archive at its largest, and the rest of the commit.
    static constexpr std::uint64_t kLargestRuns = 2 * static_cast<std::uint64_t>(kLargest);

    static std::string pathFor(const std::string& romPath) { return romPath + kSuffix; }
    // The sector pieces of `count` bytes from `offset`: how many there are.
    static std::uint64_t pieceCount(std::int64_t offset, std::uint64_t count);
    // The digest a sector piece's new bytes are known by (64-bit XXH3: a
    // moved archive's megabytes are digested at memory speed).
    static std::uint64_t digest(const std::uint8_t* data, std::size_t size);

    FileIdentity file;
    std::int64_t sizeBefore = 0;
    std::int64_t sizeAfter = 0;
    std::vector<Run> runs;

    std::vector<std::uint8_t> encode() const;
    // None when the bytes are no whole journal of this build; `problem` says
    // why. The forms of older builds hold nothing to check the ROM against,
    // so they are named as such and never applied.
    static std::optional<Journal> decode(
        const std::vector<std::uint8_t>& bytes, std::string& problem);
};

} // namespace quendle
