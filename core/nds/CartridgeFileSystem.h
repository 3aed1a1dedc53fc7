#pragma once

// ours
#include "FileSpan.h"
#include "RomFile.h"
#include "SpanLookup.h"

// std
#include <cstdint>
#include <string_view>
#include <vector>

namespace quendle {

// Finds a file of the ROM by its path through the ROM's own file name table
// (FNT) and file allocation table (FAT), as rebuilt ROMs move files about.
// Every number in the tables is checked before it is used, so a lying table
// gives Damaged, never a read outside the file or a walk without end. The
// header and the FNT are read once, on the first look-up (the FNT at most
// kMaxNameTableSize bytes); each look-up then reads one 8-byte FAT entry.
class CartridgeFileSystem {
public:
    static constexpr std::int64_t kMaxNameTableSize = 1 << 20;
    static constexpr int kMaxDirectories = 0x1000; // ids 0xF000 to 0xFFFF
    static constexpr std::uint16_t kFirstDirectoryId = 0xF000;

    // `fileSize` is the size the caller was given by the file layer.
    CartridgeFileSystem(RomFile& file, std::int64_t fileSize);

    // Looks up a file such as "fielddata/pokemon_trade/fld_trade.narc": Found
    // with its span inside the file, NotFound, NoFileTable when the header
    // names no table at all, Damaged (a table that lies outside the file,
    // over the header or over itself counts) or ReadFailed.
    SpanLookup find(std::string_view path);
    // The same, also giving the file's id in the allocation table when Found.
    SpanLookup find(std::string_view path, std::uint32_t& fileId);

    // The tables' spans, known once a look-up got past the header.
    FileSpan nameTable() const { return nameTable_; }
    FileSpan allocationTable() const { return allocationTable_; }

private:
    SpanLookup load();
    SpanLookup lookUp(std::string_view path, std::uint32_t* foundId);
    SpanLookup fileSpan(std::uint32_t fileId);
    std::uint16_t u16(std::size_t at) const;
    std::uint32_t u32(std::size_t at) const;

    RomFile& file_;
    std::int64_t fileSize_;
    bool loaded_ = false;
    SpanLookup loadResult_;
    FileSpan nameTable_;
    FileSpan allocationTable_;
    std::vector<std::uint8_t> names_;
    int directoryCount_ = 0;
};

} // namespace quendle
