// ours
#include "CartridgeHeader.h"
#include "ByteReader.h"
#include "Checksum.h"
#include "LittleEndian.h"

// std
#include <algorithm>
#include <utility>

namespace quendle {

// Holds a stretch of header bytes and answers for fields by their offset in the whole header,
// whatever offset the stretch starts at. read() fills it from a file, the small readers take from_
// off each offset, and the named fields are built on those. A field that isn't fully held comes
// back as nullopt. Nothing here writes to a file: withUsedSize() returns a changed copy.
CartridgeHeader::CartridgeHeader(std::vector<std::uint8_t> bytes, std::int64_t from)
    : bytes_(std::move(bytes))
    , from_(from)
{
}

// `out` is reset first, so it never keeps fields of an earlier read. nullopt means no failure,
// even if the file ends before `from` and nothing is held.
RomFile::Result CartridgeHeader::read(
    RomFile& file, std::int64_t fileSize, std::int64_t from, std::int64_t to, CartridgeHeader& out)
{
    out = CartridgeHeader({}, from);
    // Reading 0x40 to 0x50 of a file of 0x48 bytes holds 8 bytes: the name table's place is there,
    // the allocation table's is not.
    const std::int64_t end = std::min({ to, fileSize, kSize });
    if (end <= from)
        return std::nullopt;
    out.bytes_.resize(static_cast<std::size_t>(end - from));
    if (auto failure = file.read(from, out.bytes_.data(), out.bytes_.size())) {
        // Without this the resized buffer would pass for header fields.
        out.bytes_.clear();
        return failure;
    }
    return std::nullopt;
}

std::optional<std::uint8_t> CartridgeHeader::u8(std::int64_t at) const
{
    // Tested before the subtraction, whose negative result would turn into a huge unsigned index.
    if (at < from_)
        return std::nullopt;
    return ByteReader(bytes_.data(), bytes_.size()).u8(static_cast<std::uint64_t>(at - from_));
}

std::optional<std::uint16_t> CartridgeHeader::u16(std::int64_t at) const
{
    if (at < from_)
        return std::nullopt;
    return ByteReader(bytes_.data(), bytes_.size()).u16(static_cast<std::uint64_t>(at - from_));
}

std::optional<std::uint32_t> CartridgeHeader::u32(std::int64_t at) const
{
    if (at < from_)
        return std::nullopt;
    return ByteReader(bytes_.data(), bytes_.size()).u32(static_cast<std::uint64_t>(at - from_));
}

std::optional<CartridgeHeader::Place> CartridgeHeader::place(
    std::int64_t offsetAt, std::int64_t sizeAt) const
{
    const auto offset = u32(offsetAt);
    const auto size = u32(sizeAt);
    // Half a place is no use, so both numbers must be held.
    if (!offset || !size)
        return std::nullopt;
    return Place { *offset, *size };
}

std::optional<std::string> CartridgeHeader::gameCode() const
{
    if (kGameCodeOffset < from_)
        return std::nullopt;
    const std::uint8_t* code
        = ByteReader(bytes_.data(), bytes_.size())
              .bytes(static_cast<std::uint64_t>(kGameCodeOffset - from_), kGameCodeLength);
    if (!code)
        return std::nullopt;
    // Built from a pointer range, so a zero byte in the code doesn't cut it short.
    return std::string(code, code + kGameCodeLength);
}

std::optional<std::uint8_t> CartridgeHeader::version() const { return u8(kVersionOffset); }

std::optional<std::uint8_t> CartridgeHeader::capacityCode() const { return u8(kCapacityField); }

std::optional<std::uint16_t> CartridgeHeader::checksum() const { return u16(kChecksumField); }

std::optional<std::uint16_t> CartridgeHeader::computedChecksum() const
{
    // The sum covers the bytes from 0 up to the checksum field, which is itself left out.
    if (from_ != 0 || bytes_.size() < static_cast<std::size_t>(kChecksumField))
        return std::nullopt;
    return Checksum::crc16(bytes_.data(), static_cast<std::size_t>(kChecksumField));
}

std::optional<CartridgeHeader> CartridgeHeader::withUsedSize(
    std::uint8_t capacityCode, std::uint32_t used) const
{
    if (from_ != 0 || bytes_.size() < static_cast<std::size_t>(kChecksumField + 2))
        return std::nullopt;
    CartridgeHeader after = *this;
    after.bytes_[kCapacityField] = capacityCode;
    LittleEndian::put32(after.bytes_.data() + kUsedSizeField, used);
    // Comes last, as the sum has to cover the two fields just changed. It has a value because the
    // copy holds the same stretch the check above passed.
    LittleEndian::put16(after.bytes_.data() + kChecksumField, *after.computedChecksum());
    return after;
}

} // namespace quendle
