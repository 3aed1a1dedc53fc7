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
    return { start, static_cast<std::int64_t>(entries_[id * 2 + 1]) - start };
}

std::uint32_t RomLayout::usedRomSize() const
{
    return ByteReader(header_.data(), header_.size()).u32(kUsedSizeField).value_or(0);
}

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

RomLayout RomLayout::read(RomFile& file, std::int64_t fileSize)
{
    RomLayout layout;
    layout.fileSize_ = fileSize;
    if (fileSize < kHeaderSize) {
        layout.damaged("the file is shorter than a cartridge header");
        return layout;
    }
    if (auto failure = file.read(0, layout.header_.data(), layout.header_.size())) {
        layout.failed(*failure);
        return layout;
    }
    const ByteReader header(layout.header_.data(), layout.header_.size());
    auto field = [&](std::int64_t at) -> std::uint64_t { return header.u32(at).value_or(0); };

    layout.addPiece("the header", 0, kHeaderSize);
    struct Named {
        const char* what;
        std::int64_t offsetAt;
        std::int64_t sizeAt;
        std::int64_t entrySize;
    };
    const Named named[] = {
        { "the ARM9 binary", kArm9Field, kArm9Field + 0xC, 1 },
        { "the ARM7 binary", kArm7Field, kArm7Field + 0xC, 1 },
        { "the ARM9 overlay table", kArm9OverlayField, kArm9OverlayField + 4, kOverlayEntrySize },
        { "the ARM7 overlay table", kArm7OverlayField, kArm7OverlayField + 4, kOverlayEntrySize },
    };
    for (const Named& piece : named) {
        const std::uint64_t size = field(piece.sizeAt);
        if (size % static_cast<std::uint64_t>(piece.entrySize) != 0) {
            layout.damaged(std::string(piece.what) + " is " + HexNumber::text(size)
                + " bytes long, which is no whole number of " + std::to_string(piece.entrySize)
                + "-byte entries");
            return layout;
        }
        // A piece of no bytes uses nothing, wherever its offset points.
        if (size != 0 && !layout.addPiece(piece.what, field(piece.offsetAt), size))
            return layout;
    }

    const std::uint64_t fntOffset = field(kNameTableField);
    const std::uint64_t fntSize = field(kNameTableField + 4);
    const std::uint64_t fatOffset = field(kAllocationTableField);
    const std::uint64_t fatSize = field(kAllocationTableField + 4);
    if (fntOffset != 0 || fntSize != 0 || fatOffset != 0 || fatSize != 0) {
        if (fntSize == 0 || fatSize == 0) {
            layout.damaged("the header gives its file table a size of 0");
            return layout;
        }
        if (fatSize % kAllocationEntrySize != 0) {
            layout.damaged("the file allocation table is " + HexNumber::text(fatSize)
                + " bytes long, which is no whole number of entries");
            return layout;
        }
        if (fatSize / kAllocationEntrySize > kMaxFileCount) {
            layout.damaged("the file allocation table claims " + std::to_string(fatSize / 8)
                + " files, more than a ROM can name");
            return layout;
        }
        if (!layout.addPiece("the file name table", fntOffset, fntSize)
            || !layout.addPiece("the file allocation table", fatOffset, fatSize))
            return layout;
        layout.allocationTable_
            = { static_cast<std::int64_t>(fatOffset), static_cast<std::int64_t>(fatSize) };
    }

    if (const std::uint64_t banner = field(kBannerField); banner != 0) {
        if (banner + 2 > static_cast<std::uint64_t>(fileSize)) {
            layout.damaged("the header puts the banner at " + HexNumber::text(banner)
                + ", past the end of the ROM");
            return layout;
        }
        std::uint16_t version = 0;
        if (auto failure = file.readU16(static_cast<std::int64_t>(banner), version)) {
            layout.failed(*failure);
            return layout;
        }
        const auto size = bannerSize(version);
        if (!size) {
            layout.damaged("the banner at " + HexNumber::text(banner) + " has version "
                + HexNumber::text(version) + ", which no banner has");
            return layout;
        }
        if (!layout.addPiece("the banner", banner, static_cast<std::uint64_t>(*size)))
            return layout;
    }

    const std::uint64_t used = field(kUsedSizeField);
    if (used > static_cast<std::uint64_t>(fileSize)) {
        layout.damaged("the header says the ROM uses " + HexNumber::text(used)
            + " bytes, more than the " + HexNumber::text(static_cast<std::uint64_t>(fileSize))
            + " the file holds");
        return layout;
    }
    // A trimmed dump may end before the signature area, or inside it.
    const std::uint64_t signatureEnd
        = std::min(used + kSignatureSize, static_cast<std::uint64_t>(fileSize));
    if (signatureEnd > used)
        layout.addPiece("the signature area after the used ROM size", used, signatureEnd - used);

    if (layout.allocationTable_.size > 0)
        layout.readAllocationTable(file);
    return layout;
}

bool RomLayout::readAllocationTable(RomFile& file)
{
    const std::uint32_t count = fileCount();
    entries_.resize(static_cast<std::size_t>(count) * 2);
    std::vector<std::uint8_t> chunk;
    std::uint32_t last = count; // the file ending last, none yet
    std::int64_t lastEnd = 0;
    for (std::uint32_t first = 0; first < count;) {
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
            if (end > start && static_cast<std::int64_t>(end) > lastEnd) {
                lastEnd = end;
                last = id;
            }
        }
        first += n;
    }
    if (last < count) {
        const FileSpan span = fileSpan(last);
        pieces_.push_back({ "file " + std::to_string(last), span });
        usedEnd_ = std::max(usedEnd_, span.end());
    }
    return true;
}

} // namespace quendle
