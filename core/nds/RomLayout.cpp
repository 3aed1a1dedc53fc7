// ours
#include "RomLayout.h"
#include "ByteReader.h"
#include "HexNumber.h"

// std
#include <algorithm>

namespace quendle {

namespace {

    // The banner's size follows its version: each adds the titles of more
    // languages, the last an animated icon.
    std::optional<std::int64_t> bannerSize(std::uint16_t version)
    {
        // An unknown version gives nothing, so that addBanner() reports it instead of guessing how
        // many bytes the banner uses. Versions 1 to 3 grow by 0x100 each.
        switch (version) {
        case 0x0001:
            return 0x840;
        case 0x0002:
            return 0x940;
        case 0x0003:
            return 0xA40;
        case 0x0103:
            return 0x23C0;
        default:
            return std::nullopt;
        }
    }

} // namespace

FileSpan RomLayout::fileSpan(std::uint32_t id) const
{
    if (id >= fileCount())
        return {};
    const std::int64_t start = entries_[id * 2];
    // Widened before the subtraction, so the result is signed and does not wrap even for an entry
    // that ends before it starts, which a Damaged layout can hold.
    return { start, static_cast<std::int64_t>(entries_[id * 2 + 1]) - start };
}

// Returns false, as failed() does, so that a step can end with `return damaged(...)` and stop the
// chain in read().
bool RomLayout::damaged(std::string why)
{
    status_ = Status::Damaged;
    reason_ = std::move(why);
    return false;
}

bool RomLayout::failed(FileError error)
{
    status_ = Status::ReadFailed;
    error_ = std::move(error);
    return false;
}

bool RomLayout::addPiece(std::string what, std::uint64_t offset, std::uint64_t size)
{
    // Sizes and offsets are u32 fields, so their sum cannot overflow here.
    if (offset + size > static_cast<std::uint64_t>(fileSize_))
        return damaged("the header puts " + what + " at " + HexNumber::text(offset) + " to "
            + HexNumber::text(offset + size) + ", past the end of the ROM at "
            + HexNumber::text(static_cast<std::uint64_t>(fileSize_)));
    const FileSpan span { static_cast<std::int64_t>(offset), static_cast<std::int64_t>(size) };
    usedEnd_ = std::max(usedEnd_, span.end());
    pieces_.push_back({ std::move(what), span });
    return true;
}

// The caller gets a layout in every case and must look at its status. After a failure it keeps the
// pieces added up to then, so usedEnd() may be too low and must not be taken for the start of free
// space unless ok() holds.
RomLayout RomLayout::read(RomFile& file, std::int64_t fileSize)
{
    RomLayout layout;
    layout.fileSize_ = fileSize;
    if (fileSize < CartridgeHeader::kSize) {
        layout.damaged("the file is shorter than a cartridge header");
        return layout;
    }
    if (auto failure
        = CartridgeHeader::read(file, fileSize, 0, CartridgeHeader::kSize, layout.header_)) {
        layout.failed(*failure);
        return layout;
    }
    layout.addPiece("the header", 0, CartridgeHeader::kSize);
    // The && chain stops at the first failure, which keeps that step's status and reason.
    // addFileTable() must run before the allocation table is read because it sets
    // `allocationTable_`; a ROM without a file table leaves its size 0 and is still Read.
    if (layout.addBinaries() && layout.addFileTable() && layout.addBanner(file)
        && layout.addSignatureArea() && layout.allocationTable_.size > 0)
        layout.readAllocationTable(file);
    return layout;
}

bool RomLayout::addBinaries()
{
    struct Named {
        const char* what;
        std::optional<CartridgeHeader::Place> place;
        std::int64_t entrySize;
    };
    const Named named[] = {
        { "the ARM9 binary", header_.arm9(), 1 },
        { "the ARM7 binary", header_.arm7(), 1 },
        { "the ARM9 overlay table", header_.arm9Overlays(), kOverlayEntrySize },
        { "the ARM7 overlay table", header_.arm7Overlays(), kOverlayEntrySize },
    };
    for (const Named& piece : named) {
        // The whole header was read, so every field is there.
        const CartridgeHeader::Place place = piece.place.value_or(CartridgeHeader::Place {});
        // With an entry size of 1 the binaries always pass this. An overlay table of 0x50 bytes
        // does not: 80 is two entries of 32 and 16 bytes over.
        if (place.size % static_cast<std::uint64_t>(piece.entrySize) != 0)
            return damaged(std::string(piece.what) + " is " + HexNumber::text(place.size)
                + " bytes long, which is no whole number of " + std::to_string(piece.entrySize)
                + "-byte entries");
        // A piece of no bytes uses nothing, wherever its offset points.
        if (place.size != 0 && !addPiece(piece.what, place.offset, place.size))
            return false;
    }
    return true;
}

bool RomLayout::addFileTable()
{
    const auto fnt = header_.nameTable().value_or(CartridgeHeader::Place {});
    const auto fat = header_.allocationTable().value_or(CartridgeHeader::Place {});
    // Only four zeros mean that the ROM has no file table. An offset without a size, or one table
    // without the other, is damage.
    if (fnt.offset == 0 && fnt.size == 0 && fat.offset == 0 && fat.size == 0)
        return true;
    if (fnt.size == 0 || fat.size == 0)
        return damaged("the header gives its file table a size of 0");
    if (fat.size % kAllocationEntrySize != 0)
        return damaged("the file allocation table is " + HexNumber::text(fat.size)
            + " bytes long, which is no whole number of entries");
    if (fat.size / kAllocationEntrySize > kMaxFileCount)
        return damaged("the file allocation table claims " + std::to_string(fat.size / 8)
            + " files, more than a ROM can name");
    if (!addPiece("the file name table", fnt.offset, fnt.size)
        || !addPiece("the file allocation table", fat.offset, fat.size))
        return false;
    allocationTable_
        = { static_cast<std::int64_t>(fat.offset), static_cast<std::int64_t>(fat.size) };
    return true;
}

bool RomLayout::addBanner(RomFile& file)
{
    const std::uint64_t banner = header_.banner().value_or(0);
    if (banner == 0)
        return true;
    // Only the two version bytes have to fit yet; the full size is known after reading them and is
    // checked by addPiece().
    if (banner + 2 > static_cast<std::uint64_t>(fileSize_))
        return damaged("the header puts the banner at " + HexNumber::text(banner)
            + ", past the end of the ROM");
    std::uint16_t version = 0;
    if (auto failure = file.readU16(static_cast<std::int64_t>(banner), version))
        return failed(*failure);
    const auto size = bannerSize(version);
    if (!size)
        return damaged("the banner at " + HexNumber::text(banner) + " has version "
            + HexNumber::text(version) + ", which no banner has");
    return addPiece("the banner", banner, static_cast<std::uint64_t>(*size));
}

bool RomLayout::addSignatureArea()
{
    const std::uint64_t used = usedRomSize();
    const auto size = static_cast<std::uint64_t>(fileSize_);
    if (used > size)
        return damaged("the header says the ROM uses " + HexNumber::text(used)
            + " bytes, more than the " + HexNumber::text(size) + " the file holds");
    // A trimmed dump may end before the signature area, or inside it.
    const std::uint64_t signatureEnd = std::min(used + kSignatureSize, size);
    // In a file of 0x1000 bytes with 0xFC0 used, the area would end at 0x1048 and is cut to
    // 0x1000, leaving 0x40 bytes. The end never passes the file size, so the result of addPiece()
    // needs no test. When the used size equals the file size there is no area to add.
    if (signatureEnd > used)
        addPiece("the signature area after the used ROM size", used, signatureEnd - used);
    return true;
}

// Fills `entries_` with start and end side by side, file `id` at id * 2, and finds the file that
// ends last on the way. Only that file becomes a piece; the others are checked but not listed.
bool RomLayout::readAllocationTable(RomFile& file)
{
    const std::uint32_t count = fileCount();
    entries_.resize(static_cast<std::size_t>(count) * 2);
    std::vector<std::uint8_t> chunk;
    std::uint32_t last = count; // the file ending last, none yet
    std::int64_t lastEnd = 0;
    for (std::uint32_t first = 0; first < count;) {
        // A full chunk holds 0x10000 / 8 = 8192 entries, so the largest table, 61440 entries,
        // takes eight reads, the last one half full.
        const std::uint32_t n
            = std::min<std::uint32_t>(count - first, kChunk / kAllocationEntrySize);
        chunk.resize(static_cast<std::size_t>(n) * kAllocationEntrySize);
        if (auto failure = file.read(
                allocationTable_.offset + first * kAllocationEntrySize, chunk.data(), chunk.size()))
            return failed(*failure);
        const ByteReader entries(chunk.data(), chunk.size());
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t id = first + i;
            const std::uint32_t start = entries.u32(i * 8).value_or(0);
            const std::uint32_t end = entries.u32(i * 8 + 4).value_or(0);
            entries_[id * 2] = start;
            entries_[id * 2 + 1] = end;
            if (start == 0 && end == 0)
                continue;
            if (end < start)
                return damaged("file " + std::to_string(id) + " ends at " + HexNumber::text(end)
                    + ", before it starts at " + HexNumber::text(start));
            if (static_cast<std::int64_t>(end) > fileSize_)
                return damaged("file " + std::to_string(id) + " ends at " + HexNumber::text(end)
                    + ", past the end of the ROM at "
                    + HexNumber::text(static_cast<std::uint64_t>(fileSize_)));
            // An empty file with a nonzero offset must lie inside the ROM too but uses no bytes,
            // so it cannot be the last one. On equal ends the lower id is kept.
            if (end > start && static_cast<std::int64_t>(end) > lastEnd) {
                lastEnd = end;
                last = id;
            }
        }
        first += n;
    }
    // `last` still equals `count` when no file has any bytes, and then there is no piece to add.
    if (last < count) {
        const FileSpan span = fileSpan(last);
        pieces_.push_back({ "file " + std::to_string(last), span });
        usedEnd_ = std::max(usedEnd_, span.end());
    }
    return true;
}

} // namespace quendle
