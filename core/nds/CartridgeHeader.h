#pragma once

// ours
#include "RomFile.h"

// std
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

// The cartridge header: where each of its fields lies, and the fields as a
// read of some or all of its bytes found them. Every number comes out through
// the bounded reader, so a field the read did not cover gives nothing rather
// than a guess. The offsets and sizes it gives are the header's own claims;
// whether they fit the file is for the reader of each table to judge.
class CartridgeHeader {
public:
    // The header proper: no table and no file the program writes lies in it.
    static constexpr std::int64_t kSize = 0x200;
    static constexpr std::int64_t kGameCodeOffset = 0x0C;
    static constexpr std::size_t kGameCodeLength = 4;
    // A file shorter than this holds no game code, so it cannot be a ROM.
    static constexpr std::int64_t kMinimumRomSize
        = kGameCodeOffset + static_cast<std::int64_t>(kGameCodeLength);
    static constexpr std::int64_t kCapacityField = 0x14; // u8: 128 KiB << n
    // The version byte, which tells some regions apart.
    static constexpr std::int64_t kVersionOffset = 0x1E;
    // Each piece's place is a u32 offset and a u32 size.
    static constexpr std::int64_t kArm9Field = 0x20;
    static constexpr std::int64_t kArm9SizeField = 0x2C;
    static constexpr std::int64_t kArm7Field = 0x30;
    static constexpr std::int64_t kArm7SizeField = 0x3C;
    static constexpr std::int64_t kNameTableField = 0x40;
    static constexpr std::int64_t kNameTableSizeField = 0x44;
    static constexpr std::int64_t kAllocationTableField = 0x48;
    static constexpr std::int64_t kAllocationTableSizeField = 0x4C;
    // A file shorter than this has no file table at all.
    static constexpr std::int64_t kFileTableEnd = 0x50;
    static constexpr std::int64_t kArm9OverlayField = 0x50;
    static constexpr std::int64_t kArm9OverlaySizeField = 0x54;
    static constexpr std::int64_t kArm7OverlayField = 0x58;
    static constexpr std::int64_t kArm7OverlaySizeField = 0x5C;
    static constexpr std::int64_t kBannerField = 0x68; // u32 offset, 0 for none
    static constexpr std::int64_t kUsedSizeField = 0x80; // u32
    static constexpr std::int64_t kChecksumField = 0x15E; // u16 CRC-16 of all before it

    // A piece's place as the header claims it.
    struct Place {
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
    };

    CartridgeHeader() = default;
    // The header's bytes from offset `from` on, as far as `bytes` holds them.
    explicit CartridgeHeader(std::vector<std::uint8_t> bytes, std::int64_t from = 0);

    // Reads the header's bytes from `from` up to `to`, cut short where a file
    // of `fileSize` bytes ends.
    static RomFile::Result read(RomFile& file, std::int64_t fileSize, std::int64_t from,
        std::int64_t to, CartridgeHeader& out);

    // The offset of the first byte held, and the bytes held from it on.
    std::int64_t from() const { return from_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    std::optional<std::string> gameCode() const;
    std::optional<std::uint8_t> version() const;
    std::optional<std::uint8_t> capacityCode() const;
    std::optional<Place> arm9() const { return place(kArm9Field, kArm9SizeField); }
    std::optional<Place> arm7() const { return place(kArm7Field, kArm7SizeField); }
    std::optional<Place> nameTable() const { return place(kNameTableField, kNameTableSizeField); }
    std::optional<Place> allocationTable() const
    {
        return place(kAllocationTableField, kAllocationTableSizeField);
    }
    std::optional<Place> arm9Overlays() const
    {
        return place(kArm9OverlayField, kArm9OverlaySizeField);
    }
    std::optional<Place> arm7Overlays() const
    {
        return place(kArm7OverlayField, kArm7OverlaySizeField);
    }
    std::optional<std::uint32_t> banner() const { return u32(kBannerField); }
    std::optional<std::uint32_t> usedRomSize() const { return u32(kUsedSizeField); }
    std::optional<std::uint16_t> checksum() const;

    // The checksum the header's bytes before kChecksumField call for; nothing
    // unless all of them are held.
    std::optional<std::uint16_t> computedChecksum() const;

    // The same header with a new capacity code and used ROM size, and the
    // checksum that then covers them. Needs the whole header from offset 0.
    std::optional<CartridgeHeader> withUsedSize(
        std::uint8_t capacityCode, std::uint32_t used) const;

private:
    std::optional<std::uint8_t> u8(std::int64_t at) const;
    std::optional<std::uint16_t> u16(std::int64_t at) const;
    std::optional<std::uint32_t> u32(std::int64_t at) const;
    std::optional<Place> place(std::int64_t offsetAt, std::int64_t sizeAt) const;

    std::vector<std::uint8_t> bytes_;
    std::int64_t from_ = 0;
};

} // namespace quendle
