#pragma once

// ours
#include "CachedRomFile.h"
#include "CartridgeFileSystem.h"
#include "GameTable.h"
#include "NarcArchive.h"
#include "SpanLookup.h"
#include "TradeLocation.h"

// std
#include <cstdint>
#include <optional>

namespace quendle {

// One look-up through the ROM's file table: where the trades are, where the
// message archive and the names' file in it are. The tables and the archive's
// heads are read once, through small cached blocks; a handle that has held
// the commit lock since keeps this, and its commit plans from it without
// reading them again.
class RomLookup {
public:
    // Looks up at once; `file` must outlive this.
    RomLookup(RomFile& file, std::int64_t size, const GameInfo& game);
    RomLookup(const RomLookup&) = delete;
    RomLookup& operator=(const RomLookup&) = delete;

    const TradeLocation& trades() const { return trades_; }
    // The message archive, where it shares no byte with the header, the
    // tables or the trades; Damaged where it does.
    const SpanLookup& archive() const { return archive_; }
    std::uint32_t archiveId() const { return archiveId_; }
    // The archive opened: Found with its data, Damaged or ReadFailed; its
    // kind when the archive was not found.
    const SpanLookup& opened() const { return opened_; }
    // The archive's reader, once it opened.
    NarcArchive* narc() { return narc_ ? &*narc_ : nullptr; }
    // The names' message file in the archive.
    const SpanLookup& names() const { return names_; }

    // Why the look-up could not be made, when the file layer failed.
    std::optional<FileError> failure() const;

private:
    CachedRomFile cache_;
    CartridgeFileSystem table_;
    TradeLocation trades_;
    SpanLookup archive_;
    std::uint32_t archiveId_ = 0;
    std::optional<NarcArchive> narc_;
    SpanLookup opened_;
    SpanLookup names_;
};

} // namespace quendle
