#pragma once

// ours
#include "FileError.h"
#include "FileSpan.h"
#include "FreeSpace.h"
#include "RomFile.h"

// std
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

class RomLayout;

// Where a file that no longer fits its span goes, and what else must change
// for the ROM to find it there, worked out from the bytes read and written
// nowhere: the caller's commit carries it out.
//
// The grown file goes into the free space after the last used byte, on the
// table's 0x200 alignment; a file that stands last already, with padding
// after it, grows where it is instead. Its allocation entry is pointed there, the used
// ROM size raised to cover it, the capacity raised only when the ROM
// outgrows it, and the header's CRC-16 worked out anew. The 0x88 bytes that
// follow the used size (the signature area) are copied to follow the new one.
// The old copy stays where it was, and so does every other byte. The bytes
// from the last used byte to the end of the aligned new file must be
// padding as far as the file reaches; where it ends
// first, the ROM grows (on a trimmed dump, by exactly the aligned file).
// Padding is 0x00 and 0xFF in any mix.
//
//   const auto plan = FileMovePlan::make(file, size, fileId, grown.size());
//   if (plan.ok()) {
//       // extend to plan.sizeAfter if plan.grows(), write `grown` at
//       // plan.newSpan.offset, then every one of plan.writes
//   }
struct FileMovePlan {
    // Offsets and sizes must fit the header's and the table's u32 fields.
    static constexpr std::int64_t kMaxRomSize = std::int64_t { 1 } << 32;

    enum class Status {
        Planned,
        Refused, // no room, no such file, or padding broken where the file would go
        Damaged, // the header or a table lies
        ReadFailed,
    };

    struct Write {
        enum class Kind {
            AllocationEntry, // the file's 8-byte entry: start, end
            Header, // the used size, the capacity or the checksum
            Fill, // padding where a grown ROM has no bytes yet
            Signature, // the bytes that follow the used size, moved with it
        };
        Kind kind = Kind::Header;
        std::int64_t offset = 0;
        std::vector<std::uint8_t> bytes;
        // What lies there now, for the journal; empty for a fill past the old end.
        std::vector<std::uint8_t> before;
        FileSpan span() const { return { offset, static_cast<std::int64_t>(bytes.size()) }; }
    };

    // Reads the layout, then plans; `fileSize` as the file layer gave it.
    static FileMovePlan make(
        RomFile& file, std::int64_t fileSize, std::uint32_t fileId, std::int64_t newSize);
    // Plans on a layout already read from `file`.
    static FileMovePlan make(
        RomFile& file, const RomLayout& layout, std::uint32_t fileId, std::int64_t newSize);

    // The same, allowed to grow in place or not.
    static FileMovePlan make(RomFile& file, const RomLayout& layout, std::uint32_t fileId,
        std::int64_t newSize, bool mayGrowInPlace);

    bool ok() const { return status == Status::Planned; }
    bool grows() const { return sizeAfter > sizeBefore; }
    std::int64_t growth() const { return sizeAfter - sizeBefore; }

    Status status = Status::Refused;
    std::string reason; // why not, for Refused and Damaged
    std::optional<FileError> error; // for ReadFailed

    std::uint32_t fileId = 0;
    FileSpan oldSpan; // as the table gives it now; its bytes stay unless inPlace
    FileSpan newSpan; // where the caller writes the grown file's bytes
    // The file stands last, with padding after it: it grows where it is,
    // over its old bytes (which the caller's journal must keep), instead of
    // taking new room after itself.
    bool inPlace = false;
    std::int64_t sizeBefore = 0;
    std::int64_t sizeAfter = 0;
    std::uint8_t padding = 0xFF; // the tail's first padding byte, 0xFF on a trimmed dump
    // What the new span holds now, where the file has it: padding, stretch
    // by stretch, for the journal.
    std::vector<FreeSpace::Stretch> under;
    std::uint32_t usedSizeBefore = 0;
    std::uint32_t usedSizeAfter = 0;
    std::uint8_t capacityBefore = 0; // the header's n of 128 KiB << n
    std::uint8_t capacityAfter = 0;
    std::uint16_t checksumAfter = 0;
    // The allocation entry, the header fields and any fill; never the
    // file's own bytes.
    std::vector<Write> writes;
};

} // namespace quendle
