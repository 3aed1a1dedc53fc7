// ours
#include "RomLookup.h"
#include "CartridgeHeader.h"
#include "TradeLocator.h"

namespace quendle {

// Locates the trades first, then the message archive, then the names' file inside it, all through
// one cache. A failed read of the trades ends the work at once and leaves the later results at
// their defaults, while trades that are merely not found do not stop the archive look-up. The
// outcome of each step is kept for the accessors, and failure() picks out the file errors.
RomLookup::RomLookup(RomFile& file, std::int64_t size, const GameInfo& game)
    : cache_(file)
    , table_(cache_, size)
{
    trades_ = TradeLocator::locate(cache_, table_, game);
    if (trades_.kind == TradeLocation::Kind::ReadFailed)
        return;
    archive_ = table_.find(game.namesArchive, archiveId_);
    if (archive_.kind == SpanLookup::Kind::Found) {
        // The names and the dialogue are written inside this file: it must
        // not share a byte with the header, the tables or the trades.
        const FileSpan header { 0, CartridgeHeader::kSize };
        if (archive_.span.overlaps(header) || archive_.span.overlaps(table_.nameTable())
            || archive_.span.overlaps(table_.allocationTable()))
            archive_ = SpanLookup::damaged("it lies over the ROM's header or file table");
        else if (trades_.found() && archive_.span.overlaps(trades_.archive))
            archive_ = SpanLookup::damaged("it lies over the trade file");
    }
    if (archive_.kind != SpanLookup::Kind::Found) {
        // Both later results take the archive's own kind and error, so failure() learns of a
        // failed archive read from names_ alone.
        opened_ = archive_;
        names_ = archive_;
        return;
    }
    narc_.emplace(cache_, archive_.span);
    opened_ = narc_->open();
    names_ = opened_.kind == SpanLookup::Kind::Found ? narc_->member(game.namesBank) : opened_;
}

std::optional<FileError> RomLookup::failure() const
{
    if (trades_.kind == TradeLocation::Kind::ReadFailed)
        return trades_.error;
    if (names_.kind == SpanLookup::Kind::ReadFailed)
        return names_.error;
    return std::nullopt;
}

} // namespace quendle
