#pragma once

// ours
#include "FileSpan.h"
#include "TradeNames.h"

// std
#include <string>

namespace quendle {

// What a test asks of a ROM file afterwards, through the program's own handle
// opened read-only on the real file system.
class RomProbe {
public:
    // The names' message file; offset -1 when there is none.
    static FileSpan namesSpan(const std::string& path);
    static TradeNames::Reading names(const std::string& path);
};

} // namespace quendle
