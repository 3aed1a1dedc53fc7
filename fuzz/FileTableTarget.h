#pragma once

// std
#include <cstddef>
#include <cstdint>
#include <string>

namespace quendle {

// The file-table fuzz target: TradeLocator, CartridgeFileSystem and
// NarcArchive on a small in-memory ROM whose every byte is the input, so the
// header, the tables and the archive are whatever the fuzzer makes of them.
// Checks that no read leaves the file, that a few small reads suffice, that
// a found location holds four records inside the file that share no bytes
// with each other or the header, that a table naming no file inside the
// file gives the fixed offsets, and that an archive laid out anew is judged
// as a write in place is and keeps every member it did not replace. Gives a report of what went
// wrong, empty when nothing did.
//
//   input = the ROM's bytes (at most kMaxSize; the rest is ignored)
class FileTableTarget {
public:
    static constexpr std::size_t kMaxSize = 64 * 1024;

    static std::string run(const std::uint8_t* data, std::size_t size);
};

} // namespace quendle
