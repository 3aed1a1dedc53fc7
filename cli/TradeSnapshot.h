#pragma once

// ours
#include "FileSystem.h"
#include "TradeNames.h"
#include "TradeRom.h"

// std
#include <array>
#include <string>

namespace quendle {

// The ROM's game, its four trade records and its names as read at one
// moment, or a CommandFailure saying why they cannot be: a refused game code
// or a missing or damaged trade file (exit 1), a failed read (exit 3).
class TradeSnapshot {
public:
    static TradeSnapshot load(FileSystem& files, const std::string& path);

    const std::string& path() const { return path_; }
    const TradeRom::Opened& opened() const { return opened_; }
    const TradeRom::Loaded& trade(int trade) const
    {
        return trades_[static_cast<std::size_t>(trade - 1)];
    }
    // Without names, namesProblem() says why; the trades are usable anyway.
    bool hasNames() const { return names_.names.has_value(); }
    const TradeNames::Names& names() const { return *names_.names; }
    const std::string& namesProblem() const { return names_.problem; }

private:
    std::string path_;
    TradeRom::Opened opened_;
    std::array<TradeRom::Loaded, 4> trades_;
    TradeNames::Reading names_;
};

} // namespace quendle
