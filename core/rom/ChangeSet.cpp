// ours
#include "ChangeSet.h"

// std
#include <set>

namespace quendle {

std::vector<int> ChangeSet::trades() const
{
    // The set merges trades found in both maps and sorts them; names and raw bytes add none.
    std::set<int> trades;
    for (const auto& [key, value] : fields_)
        trades.insert(key.first);
    for (const auto& [trade, pick] : personality_)
        trades.insert(trade);
    return { trades.begin(), trades.end() };
}

} // namespace quendle
