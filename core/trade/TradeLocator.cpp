// ours
#include "TradeLocator.h"
#include "CartridgeFileSystem.h"
#include "CartridgeHeader.h"
#include "NarcArchive.h"
#include "TradeTable.h"

// std
#include <array>
#include <string>
#include <utility>

namespace quendle {

namespace {

    // Turns a game's constants and the ROM's file table into the absolute offset of each trade
    // record. locate() looks the trade archive up in the file table and falls back on the game's
    // fixed offset when the ROM has no such table. Otherwise it opens the archive and takes one
    // member per trade, checking each against the header, the file tables and the records before
    // it. The first check that fails ends the search, and failed() or damaged() turns the reason
    // into the location returned.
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
        // What is neither a failed read nor a missing file counts as damage, so a lookup belongs
        // here only once its kind is known not to be Found.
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

// The file system lives only for this call; the location returned holds offsets and spans and
// needs neither it nor the file afterwards.
TradeLocation TradeLocator::locate(RomFile& file, std::int64_t fileSize, const GameInfo& game)
{
    CartridgeFileSystem files(file, fileSize);
    return locate(file, files, game);
}

TradeLocation TradeLocator::locate(RomFile& file, CartridgeFileSystem& files, const GameInfo& game)
{
    const int count = game.tradeCount;
    const auto recordSize = static_cast<std::int64_t>(game.recordSize);
    const SpanLookup tradeFile = files.find(game.tradeArchive);
    // Only a missing table leads to the fixed offsets. A table that lacks the archive's path goes
    // to failed() below, so a ROM with a table is never read at the fixed place.
    if (tradeFile.kind == SpanLookup::Kind::NoFileTable) {
        // Zero marks a game without a fixed place.
        if (game.fixedTableOffset == 0)
            return damaged("the ROM has no file table, and " + std::string(game.displayName)
                + " keeps its trades nowhere else");
        TradeLocation location;
        location.kind = TradeLocation::Kind::FixedOffsets;
        location.count = count;
        location.recordSize = game.recordSize;
        // The records lie back to back: with 80-byte records, trade 3 starts 160 bytes after the
        // fixed offset.
        for (int trade = 1; trade <= count; ++trade)
            location.recordOffsets[static_cast<std::size_t>(trade - 1)]
                = game.fixedTableOffset + recordSize * (trade - 1);
        location.archive = { game.fixedTableOffset, recordSize * count };
        return location;
    }
    if (tradeFile.kind != SpanLookup::Kind::Found)
        return failed(tradeFile);

    // A file or record laid over the header, a table or another record would
    // let an edit of one trade break something else.
    const FileSpan header { 0, CartridgeHeader::kSize };
    NarcArchive archive(file, tradeFile.span);
    const SpanLookup opened = archive.open();
    if (opened.kind != SpanLookup::Kind::Found)
        return failed(opened);
    // The count has to match exactly, because member index and trade number are tied: member 0 is
    // trade 1.
    if (archive.memberCount() != count)
        return damaged("the trade file holds " + std::to_string(archive.memberCount())
            + " trades instead of " + std::to_string(count));

    if (tradeFile.span.overlaps(header) || tradeFile.span.overlaps(files.nameTable())
        || tradeFile.span.overlaps(files.allocationTable()))
        return damaged("the trade file lies over the ROM's header or file table");
    TradeLocation location;
    location.kind = TradeLocation::Kind::FileTable;
    location.archive = tradeFile.span;
    location.count = count;
    location.recordSize = game.recordSize;
    std::array<FileSpan, GameInfo::kMaxTrades> records {};
    for (int index = 0; index < count; ++index) {
        const SpanLookup member = archive.member(index);
        // The archive has just given its member count, so a member it cannot find is a
        // contradiction within the archive. It is reported as damage, since NotFound would say
        // that the ROM has no trade file.
        if (member.kind != SpanLookup::Kind::Found)
            return failed(member.kind == SpanLookup::Kind::NotFound
                    ? SpanLookup::damaged(member.reason)
                    : member);
        const std::string trade = "trade " + std::to_string(index + 1);
        if (member.span.size < recordSize)
            return damaged("the record of " + trade + " is " + std::to_string(member.span.size)
                + " bytes long instead of " + std::to_string(recordSize));
        // A member may be longer than a record, and only its first bytes count: with 80-byte
        // records, a member of 84 bytes gives a record of 80, while one of 79 was refused above.
        const FileSpan record { member.span.offset, recordSize };
        if (record.overlaps(header) || record.overlaps(files.nameTable())
            || record.overlaps(files.allocationTable()))
            return damaged("the record of " + trade + " lies over the ROM's header or file table");
        // Comparing only with earlier records covers each pair once, six comparisons for four
        // trades.
        for (int before = 0; before < index; ++before) {
            if (record.overlaps(records[static_cast<std::size_t>(before)]))
                return damaged("the records of trade " + std::to_string(before + 1) + " and "
                    + std::to_string(index + 1) + " share bytes");
        }
        records[static_cast<std::size_t>(index)] = record;
        location.recordOffsets[static_cast<std::size_t>(index)] = record.offset;
    }
    return location;
}

} // namespace quendle
