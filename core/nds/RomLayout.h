#pragma once

// ours
#include "CartridgeHeader.h"
#include "FileError.h"
#include "FileSpan.h"
#include "RomFile.h"

// std
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

// Everything a ROM uses, as its header and its file allocation table say:
// the header, the ARM9 and ARM7 binaries and their overlay tables, the file
// name and allocation tables, the banner, every file, and the 0x88 bytes
// after the used ROM size that some dumps keep a signature in. Whatever lies
// after the last of them may be free space; nothing before it ever is.
//
// Every number is checked against the file's size before it is used: a
// header or table that points outside the file, or whose sizes cannot be
// right, gives Damaged with the reason, never a read outside. Reads are the
// header, the banner's version and the allocation table in chunks.
class RomLayout {
public:
    static constexpr std::int64_t kSignatureSize = 0x88;
    static constexpr std::int64_t kOverlayEntrySize = 32;
    static constexpr std::int64_t kAllocationEntrySize = 8;
    static constexpr std::uint32_t kMaxFileCount = 0xF000; // ids below the directories'
    static constexpr std::int64_t kChunk = 0x10000;

    enum class Status { Read, Damaged, ReadFailed };

    // One thing the ROM uses, named for a reason a person can follow.
    struct Piece {
        std::string what;
        FileSpan span;
    };

    // `fileSize` is the size the caller was given by the file layer.
    static RomLayout read(RomFile& file, std::int64_t fileSize);

    Status status() const { return status_; }
    bool ok() const { return status_ == Status::Read; }
    // Why the layout is Damaged.
    const std::string& reason() const { return reason_; }
    // The file layer's error for ReadFailed.
    const std::optional<FileError>& error() const { return error_; }

    std::int64_t fileSize() const { return fileSize_; }
    // The whole header, as read.
    const CartridgeHeader& header() const { return header_; }
    // The header, the binaries, the tables, the banner and the signature area,
    // each that is there; then the file that ends last, if any file has bytes.
    const std::vector<Piece>& pieces() const { return pieces_; }
    // One past the last byte that any piece or file uses.
    std::int64_t usedEnd() const { return usedEnd_; }

    // The allocation table: empty when the ROM has no file table at all.
    FileSpan allocationTable() const { return allocationTable_; }
    std::uint32_t fileCount() const
    {
        return static_cast<std::uint32_t>(allocationTable_.size / kAllocationEntrySize);
    }
    // File `id`'s entry as read (start, end); 0/0 for an empty entry.
    // Only ids below fileCount() have one.
    FileSpan fileSpan(std::uint32_t id) const;
    std::uint32_t usedRomSize() const { return header_.usedRomSize().value_or(0); }
    std::uint8_t capacityCode() const { return header_.capacityCode().value_or(0); }

private:
    RomLayout() = default;
    bool damaged(std::string why);
    bool failed(FileError error);
    bool addBinaries();
    bool addFileTable();
    bool addBanner(RomFile& file);
    bool addSignatureArea();
    bool readAllocationTable(RomFile& file);
    bool addPiece(std::string what, std::uint64_t offset, std::uint64_t size);

    Status status_ = Status::Read;
    std::string reason_;
    std::optional<FileError> error_;
    std::int64_t fileSize_ = 0;
    CartridgeHeader header_;
    std::vector<Piece> pieces_;
    std::int64_t usedEnd_ = 0;
    FileSpan allocationTable_;
    // start, end per entry: at most 0xF000 entries, about 480 KiB.
    std::vector<std::uint32_t> entries_;
};

} // namespace quendle
