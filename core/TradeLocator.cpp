// ours
#include "TradeLocator.h"
#include "CartridgeFileSystem.h"
#include "NarcArchive.h"
#include "TradeTable.h"

// std
#include <string>
#include <utility>

namespace quendle {

namespace {

    // Turns a look-up that did not succeed into a location. Callers rule out Found first, because
    // the default case would report it as Damaged, as it does any kind without a case of its own.
    // A failed read carries the file error; the others carry a reason.
    TradeLocation failed(const SpanLookup& lookup)
    {
        TradeLocation location;
        switch (lookup.kind) {
        case SpanLookup::Kind::ReadFailed:
            location.kind = TradeLocation::Kind::ReadFailed;
            location.error = lookup.error;
            break;
        case SpanLookup::Kind::NotFound:
            location.kind = TradeLocation::Kind::NotFound;
            location.reason = lookup.reason;
            break;
        default:
            location.kind = TradeLocation::Kind::Damaged;
            location.reason = lookup.reason;
            break;
        }
        return location;
    }

    TradeLocation damaged(std::string reason)
    {
        TradeLocation location;
        location.kind = TradeLocation::Kind::Damaged;
        location.reason = std::move(reason);
        return location;
    }

} // namespace

TradeLocation TradeLocator::locate(RomFile& file, std::int64_t fileSize)
{
    CartridgeFileSystem files(file, fileSize);
    return locate(file, files);
}

TradeLocation TradeLocator::locate(RomFile& file, CartridgeFileSystem& files)
{
    const SpanLookup tradeFile = files.find(TradeTable::kTradeFilePath);
    if (tradeFile.kind == SpanLookup::Kind::NoFileTable) {
        TradeLocation location;
        location.kind = TradeLocation::Kind::FixedOffsets;
        // Trades count from 1 and the array from 0, so trade 4 fills slot 3. The offset of the
        // offered species stands for the start of the record.
        for (int trade = 1; trade <= TradeTable::kTradeCount; ++trade)
            location.recordOffsets[static_cast<std::size_t>(trade - 1)]
                = TradeTable::fieldOffset(trade, TradeField::OfferedSpecies);
        location.archive = { TradeTable::kTableOffset,
            TradeTable::kRecordSize * TradeTable::kTradeCount };
        return location;
    }
    if (tradeFile.kind != SpanLookup::Kind::Found)
        return failed(tradeFile);

    // A file or record laid over the header, a table or another record would
    // let an edit of one trade break something else.
    const FileSpan header { 0, CartridgeFileSystem::kHeaderSpan };
    NarcArchive archive(file, tradeFile.span);
    const SpanLookup opened = archive.open();
    if (opened.kind != SpanLookup::Kind::Found)
        return failed(opened);
    // The count must match exactly, since member 0 is taken as trade 1 and so on; an archive with
    // extra members is refused too.
    if (archive.memberCount() != TradeTable::kTradeCount)
        return damaged("the trade file holds " + std::to_string(archive.memberCount())
            + " trades instead of " + std::to_string(TradeTable::kTradeCount));

    if (tradeFile.span.overlaps(header) || tradeFile.span.overlaps(files.nameTable())
        || tradeFile.span.overlaps(files.allocationTable()))
        return damaged("the trade file lies over the ROM's header or file table");
    TradeLocation location;
    location.kind = TradeLocation::Kind::FileTable;
    location.archive = tradeFile.span;
    FileSpan records[TradeTable::kTradeCount];
    for (int index = 0; index < TradeTable::kTradeCount; ++index) {
        const SpanLookup member = archive.member(index);
        // A missing member becomes Damaged here: passed on as NotFound, it would read as a ROM
        // without a trade file. Other kinds, such as a failed read, pass through unchanged.
        if (member.kind != SpanLookup::Kind::Found)
            return failed(member.kind == SpanLookup::Kind::NotFound
                    ? SpanLookup::damaged(member.reason)
                    : member);
        const std::string trade = "trade " + std::to_string(index + 1);
        // Only a short member is refused. In a longer one the record is its first kRecordSize
        // bytes, and the overlap checks below look at those alone.
        if (member.span.size < TradeTable::kRecordSize)
            return damaged("the record of " + trade + " is " + std::to_string(member.span.size)
                + " bytes long instead of " + std::to_string(TradeTable::kRecordSize));
        const FileSpan record { member.span.offset, TradeTable::kRecordSize };
        if (record.overlaps(header) || record.overlaps(files.nameTable())
            || record.overlaps(files.allocationTable()))
            return damaged("the record of " + trade + " lies over the ROM's header or file table");
        // Compares with the records already accepted, so each pair is tested once: index 2 is
        // checked against 0 and 1, and a clash with 0 is reported as trades 1 and 3.
        for (int before = 0; before < index; ++before) {
            if (record.overlaps(records[before]))
                return damaged("the records of trade " + std::to_string(before + 1) + " and "
                    + std::to_string(index + 1) + " share bytes");
        }
        records[index] = record;
        location.recordOffsets[static_cast<std::size_t>(index)] = record.offset;
    }
    // Reached only when all four records have passed. Each refusal above returns a location of its
    // own, so a half-filled list of offsets never gets out.
    return location;
}

} // namespace quendle
