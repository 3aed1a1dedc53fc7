// ours
#include "FileMovePlan.h"
#include "Checksum.h"
#include "FreeSpace.h"
#include "HexNumber.h"
#include "LittleEndian.h"
#include "RomLayout.h"

// std
#include <algorithm>
#include <array>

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
    const std::int64_t used = layout.usedEnd();
    const std::int64_t start = FreeSpace::aligned(used);
    const std::string room = "there is no room for "
        + HexNumber::text(static_cast<std::uint64_t>(newSize))
        + " bytes within the 4 GiB a ROM's tables can address";
    if (newSize > kMaxRomSize || start > kMaxRomSize)
        return refused(plan, room);
    const std::int64_t slotEnd = start + FreeSpace::aligned(newSize);
    const std::int64_t fileEnd = start + newSize;
    plan.usedSizeBefore = layout.usedRomSize();
    const std::int64_t usedAfter = roundUp(fileEnd, usedAlignment(plan.usedSizeBefore));
    const std::int64_t sizeAfter = std::max(end, slotEnd);
    // The entry's end and the used size are u32 fields.
    if (sizeAfter > kMaxRomSize || usedAfter >= kMaxRomSize)
        return refused(plan, room);

    // Only one run of padding may be written over, from the last used byte on.
    const std::int64_t inFile = std::min(slotEnd, end);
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

    // The header as it will be, so that the checksum covers the new fields.
    const auto& before = layout.header();
    auto header = before;
    plan.capacityBefore = plan.capacityAfter = before[RomLayout::kCapacityField];
    const std::int64_t needed = plan.grows() ? plan.sizeAfter : usedAfter;
    while (capacity(plan.capacityAfter) < needed)
        ++plan.capacityAfter;
    header[RomLayout::kCapacityField] = plan.capacityAfter;
    LittleEndian::put32(header.data() + RomLayout::kUsedSizeField, plan.usedSizeAfter);
    plan.checksumAfter = Checksum::crc16(header.data(), RomLayout::kChecksumField);
    LittleEndian::put16(header.data() + RomLayout::kChecksumField, plan.checksumAfter);
    auto headerWrite = [&](std::int64_t at, std::size_t count) {
        Write field;
        field.offset = at;
        field.bytes.assign(header.begin() + at, header.begin() + at + count);
        field.before.assign(before.begin() + at, before.begin() + at + count);
        plan.writes.push_back(std::move(field));
    };
    if (plan.capacityAfter != plan.capacityBefore)
        headerWrite(RomLayout::kCapacityField, 1);
    headerWrite(RomLayout::kUsedSizeField, 4);
    headerWrite(RomLayout::kChecksumField, 2);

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
    fill(fileEnd, slotEnd);
    plan.status = Status::Planned;
    return plan;
}

} // namespace quendle
