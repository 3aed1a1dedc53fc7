// ours
#include "FileMovePlan.h"
#include "CartridgeHeader.h"
#include "FreeSpace.h"
#include "HexNumber.h"
#include "LittleEndian.h"
#include "RomLayout.h"

// std
#include <algorithm>

namespace quendle {

namespace {

    constexpr std::int64_t kSmallestChip = 0x20000;
    constexpr int kLargestChipCode = 15; // 4 GiB

    std::int64_t capacity(std::uint8_t code)
    {
        return code >= kLargestChipCode ? FileMovePlan::kMaxRomSize : kSmallestChip << code;
    }

    // The used size keeps the alignment it has, up to the files' own.
    std::int64_t usedAlignment(std::uint32_t used)
    {
        if (used == 0)
            return FreeSpace::kAlignment;
        return std::min<std::int64_t>(used & (0u - used), FreeSpace::kAlignment);
    }

    std::int64_t roundUp(std::int64_t value, std::int64_t alignment)
    {
        return (value + alignment - 1) / alignment * alignment;
    }

    // The header as it will be, so that the checksum covers the new fields:
    // the capacity raised until it holds `needed` bytes, the used size, and
    // the checksum, each written over what the header holds now.
    void addHeaderWrites(FileMovePlan& plan, const CartridgeHeader& before, std::int64_t needed)
    {
        plan.capacityBefore = plan.capacityAfter = before.capacityCode().value_or(0);
        while (capacity(plan.capacityAfter) < needed)
            ++plan.capacityAfter;
        // RomLayout read the whole header, so the new one can be made.
        const CartridgeHeader after = *before.withUsedSize(plan.capacityAfter, plan.usedSizeAfter);
        plan.checksumAfter = after.checksum().value_or(0);
        auto headerWrite = [&](std::int64_t at, std::size_t count) {
            FileMovePlan::Write field;
            field.offset = at;
            const auto from = static_cast<std::ptrdiff_t>(at);
            const auto to = from + static_cast<std::ptrdiff_t>(count);
            field.bytes.assign(after.bytes().begin() + from, after.bytes().begin() + to);
            field.before.assign(before.bytes().begin() + from, before.bytes().begin() + to);
            plan.writes.push_back(std::move(field));
        };
        if (plan.capacityAfter != plan.capacityBefore)
            headerWrite(CartridgeHeader::kCapacityField, 1);
        headerWrite(CartridgeHeader::kUsedSizeField, 4);
        headerWrite(CartridgeHeader::kChecksumField, 2);
    }

    FileMovePlan refused(FileMovePlan plan, std::string why)
    {
        plan.status = FileMovePlan::Status::Refused;
        plan.reason = std::move(why);
        plan.sizeAfter = plan.sizeBefore;
        plan.writes.clear();
        return plan;
    }

} // namespace

FileMovePlan FileMovePlan::make(
    RomFile& file, std::int64_t fileSize, std::uint32_t fileId, std::int64_t newSize)
{
    return make(file, RomLayout::read(file, fileSize), fileId, newSize);
}

FileMovePlan FileMovePlan::make(
    RomFile& file, const RomLayout& layout, std::uint32_t fileId, std::int64_t newSize)
{
    // Where it stands last it grows in place, as long as padding follows it
    // (the signature area after the used size may not); else it moves.
    FileMovePlan plan = make(file, layout, fileId, newSize, true);
    if (plan.inPlace && plan.status == Status::Refused)
        plan = make(file, layout, fileId, newSize, false);
    return plan;
}

FileMovePlan FileMovePlan::make(RomFile& file, const RomLayout& layout, std::uint32_t fileId,
    std::int64_t newSize, bool mayGrowInPlace)
{
    FileMovePlan plan;
    plan.fileId = fileId;
    plan.sizeBefore = plan.sizeAfter = layout.fileSize();
    switch (layout.status()) {
    case RomLayout::Status::Read:
        break;
    case RomLayout::Status::Damaged:
        plan.status = Status::Damaged;
        plan.reason = layout.reason();
        return plan;
    case RomLayout::Status::ReadFailed:
        plan.status = Status::ReadFailed;
        plan.error = layout.error();
        return plan;
    }
    if (layout.fileCount() == 0)
        return refused(plan, "the ROM has no file allocation table to point a moved file at");
    if (fileId >= layout.fileCount())
        return refused(
            plan, "file " + std::to_string(fileId) + " has no entry in the file allocation table");
    if (newSize <= 0)
        return refused(plan, "a file of no bytes needs no room");
    plan.oldSpan = layout.fileSpan(fileId);

    const std::int64_t end = layout.fileSize();
    // Standing last, the file grows where it is: every other file and piece
    // (the signature area after the used size aside) ends before it.
    // A file that shrinks moves instead: its old tail is no padding to lay the
    // bytes after the used size over.
    bool last = mayGrowInPlace && plan.oldSpan.size > 0 && plan.oldSpan.end() <= end
        && newSize >= plan.oldSpan.size;
    for (std::uint32_t id = 0; last && id < layout.fileCount(); ++id) {
        const FileSpan other = layout.fileSpan(id);
        last = id == fileId || other.size == 0 || other.end() <= plan.oldSpan.offset;
    }
    for (const RomLayout::Piece& piece : layout.pieces()) {
        if (piece.what.rfind("the signature area", 0) == 0 || piece.span == plan.oldSpan)
            continue;
        last = last && piece.span.end() <= plan.oldSpan.offset;
    }
    plan.inPlace = last;
    const std::int64_t used = last ? plan.oldSpan.end() : layout.usedEnd();
    const std::int64_t start = last ? plan.oldSpan.offset : FreeSpace::aligned(used);
    const std::string room = "there is no room for "
        + HexNumber::text(static_cast<std::uint64_t>(newSize))
        + " bytes within the 4 GiB a ROM's tables can address";
    if (newSize > kMaxRomSize || start > kMaxRomSize)
        return refused(plan, room);
    const std::int64_t slotEnd = start + FreeSpace::aligned(newSize);
    const std::int64_t fileEnd = start + newSize;
    plan.usedSizeBefore = layout.usedRomSize();
    const std::int64_t usedAfter = std::max<std::int64_t>(
        roundUp(fileEnd, usedAlignment(plan.usedSizeBefore)), plan.usedSizeBefore);
    // The bytes after the used size go where the new used size ends, so
    // that the header still points at them; padding there needs no move.
    std::vector<std::uint8_t> signature;
    const std::int64_t usedBefore = plan.usedSizeBefore;
    if (usedAfter > usedBefore && usedBefore < end) {
        signature.resize(static_cast<std::size_t>(
            std::min<std::int64_t>(RomLayout::kSignatureSize, end - usedBefore)));
        if (auto failure = file.read(usedBefore, signature.data(), signature.size())) {
            plan.status = Status::ReadFailed;
            plan.error = std::move(failure);
            return plan;
        }
        if (std::all_of(signature.begin(), signature.end(), FreeSpace::isPadding))
            signature.clear();
    }
    const std::int64_t signatureEnd = usedAfter + static_cast<std::int64_t>(signature.size());
    // The ROM holds what the used size says it uses, and the bytes after it.
    const std::int64_t sizeAfter = std::max({ end, slotEnd, signatureEnd });
    // The entry's end and the used size are u32 fields.
    if (sizeAfter > kMaxRomSize || usedAfter >= kMaxRomSize)
        return refused(plan, room);

    // Only padding may be written over, from the last used byte on.
    const std::int64_t inFile = std::min(std::max(slotEnd, signatureEnd), end);
    const FreeSpace::Scan scan = FreeSpace::scan(file, used, std::max(inFile, used));
    if (scan.error) {
        plan.status = Status::ReadFailed;
        plan.error = scan.error;
        return plan;
    }
    if (scan.end() < inFile)
        return refused(plan,
            "the ROM holds bytes that are no padding at "
                + HexNumber::text(static_cast<std::uint64_t>(scan.end()))
                + ", where the moved file would go; they are never written over");
    plan.sizeAfter = sizeAfter;
    plan.padding = scan.padding.value_or(0xFF);
    plan.newSpan = { start, newSize };
    plan.under = scan.within(start, std::max<std::int64_t>(0, std::min(fileEnd, end) - start));
    plan.usedSizeAfter = static_cast<std::uint32_t>(usedAfter);

    Write entry;
    entry.kind = Write::Kind::AllocationEntry;
    entry.offset = layout.allocationTable().offset
        + static_cast<std::int64_t>(fileId) * RomLayout::kAllocationEntrySize;
    entry.bytes.resize(8);
    LittleEndian::put32(entry.bytes.data(), static_cast<std::uint32_t>(start));
    LittleEndian::put32(entry.bytes.data() + 4, static_cast<std::uint32_t>(fileEnd));
    entry.before.resize(8);
    LittleEndian::put32(entry.before.data(), static_cast<std::uint32_t>(plan.oldSpan.offset));
    LittleEndian::put32(entry.before.data() + 4, static_cast<std::uint32_t>(plan.oldSpan.end()));
    plan.writes.push_back(std::move(entry));

    addHeaderWrites(
        plan, layout.header(), plan.grows() ? plan.sizeAfter : std::max(usedAfter, signatureEnd));

    // Past the old end the ROM has no bytes yet: what the file leaves of
    // its aligned room, and the way to it, become padding like the rest.
    auto fill = [&](std::int64_t from, std::int64_t to) {
        from = std::max(from, end);
        if (from >= to)
            return;
        Write run;
        run.kind = Write::Kind::Fill;
        run.offset = from;
        run.bytes.assign(static_cast<std::size_t>(to - from), plan.padding);
        plan.writes.push_back(std::move(run));
    };
    fill(used, start);
    if (signature.empty()) {
        fill(fileEnd, slotEnd);
    } else {
        fill(fileEnd, usedAfter);
        Write moved;
        moved.kind = Write::Kind::Signature;
        moved.offset = usedAfter;
        moved.bytes = signature;
        for (const FreeSpace::Stretch& stretch : scan.within(
                 usedAfter, std::max<std::int64_t>(0, std::min(signatureEnd, end) - usedAfter)))
            moved.before.insert(
                moved.before.end(), static_cast<std::size_t>(stretch.length), stretch.byte);
        plan.writes.push_back(std::move(moved));
        fill(signatureEnd, std::max(slotEnd, signatureEnd));
    }
    plan.status = Status::Planned;
    return plan;
}

} // namespace quendle
