// ours
#include "TradeSnapshot.h"
#include "CommandFailure.h"
#include "TradeTable.h"

namespace quendle {

// Reads everything in a fixed order, each step needing the one before: the game code, the place of
// the trade file, the four records, then the names. A failure throws before anything is returned,
// so a caller never holds a snapshot that is half loaded.
TradeSnapshot TradeSnapshot::load(FileSystem& files, const std::string& path)
{
    TradeSnapshot out;
    out.path_ = path;
    out.opened_ = TradeRom::open(files, path);
    const auto& opened = out.opened_;
    // A failed read says nothing about the ROM itself, so it has another exit status than a
    // refusal.
    if (opened.status == TradeRom::Opened::Status::Failed)
        throw CommandFailure(kIoFailure, opened.error ? opened.error->description : path);
    if (opened.status == TradeRom::Opened::Status::Refused) {
        std::string why = opened.gameCode.empty()
            ? "it holds no game code"
            : "its game code is \"" + opened.gameCode + "\", not ADAE or APAE";
        throw CommandFailure(kRefused,
            path + " is not a Pokémon Diamond or Pearl ROM: " + why + ". Nothing was read.");
    }
    const std::string tradeFile(TradeTable::kTradeFilePath);
    const std::string reason
        = opened.location.reason.empty() ? std::string() : " (" + opened.location.reason + ")";
    // Both found kinds carry on; TradeRom::read() takes the location and needs no distinction
    // here.
    switch (opened.location.kind) {
    case TradeLocation::Kind::FixedOffsets:
    case TradeLocation::Kind::FileTable:
        break;
    case TradeLocation::Kind::NotFound:
        throw CommandFailure(kRefused,
            path + ": the trade file " + tradeFile + " was not found" + reason
                + ". Nothing was read or changed.");
    case TradeLocation::Kind::Damaged:
        throw CommandFailure(kRefused,
            path + ": the trade file " + tradeFile + " is damaged" + reason
                + ". Nothing was read or changed.");
    case TradeLocation::Kind::ReadFailed:
        throw CommandFailure(
            kIoFailure, opened.location.error ? opened.location.error->description : path);
    }
    // Trades count from 1 and the array from 0.
    for (int trade = 1; trade <= TradeTable::kTradeCount; ++trade) {
        auto& loaded = out.trades_[static_cast<std::size_t>(trade - 1)];
        loaded = TradeRom::read(files, path, opened.location, trade);
        // A record the file cuts short still has the fields before its end.
        if (loaded.error && loaded.error->number != FileError::InputPastEnd)
            throw CommandFailure(kIoFailure, loaded.error->description);
    }
    out.names_ = TradeRom::readNames(files, path);
    // Only a read error stops the load. Names that are merely missing leave their reason in the
    // problem text, which namesProblem() hands out.
    if (out.names_.error)
        throw CommandFailure(kIoFailure, out.names_.error->description);
    return out;
}

} // namespace quendle
