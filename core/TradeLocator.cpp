// ours
#include "TradeLocator.h"
#include "TradeTable.h"

namespace quendle {

TradeLocation TradeLocator::locate(RomFile&, std::int64_t)
{
    TradeLocation location;
    for (int trade = 1; trade <= TradeTable::kTradeCount; ++trade)
        location.recordOffsets[static_cast<std::size_t>(trade - 1)]
            = TradeTable::fieldOffset(trade, TradeField::OfferedSpecies);
    return location;
}

} // namespace quendle
