#pragma once

// ours
#include "FileSystem.h"
#include "TradeChange.h"
#include "TradeSnapshot.h"

// std
#include <ostream>
#include <vector>

namespace quendle {

// Writes what `set` and `import` planned, every value already checked: the
// names first, in one save, so that names without room leave every trade
// unwritten; then one save per changed trade, each only the changed fields'
// bytes. A dry run checks the same and writes nothing.
class ChangeWriter {
public:
    ChangeWriter(
        FileSystem& files, const TradeSnapshot& snapshot, std::ostream& out, std::ostream& err);

    // The change lines go to `out` for a dry run and to `err` once written.
    // Throws CommandFailure for a refusal or a failure, saying which trades
    // had been saved before it.
    void apply(const std::vector<TradeChange>& changes, bool dryRun);

private:
    // Empty when the names fit the ROM's message file as it is now.
    std::string namesRefusal(const TradeNames::Names& names);
    void saveNames(const TradeNames::Names& names);
    void saveTrade(const TradeChange& change, const std::vector<int>& savedBefore, bool namesSaved);

    FileSystem& files_;
    const TradeSnapshot& snapshot_;
    std::ostream& out_;
    std::ostream& err_;
};

} // namespace quendle
