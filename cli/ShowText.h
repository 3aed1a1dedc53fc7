#pragma once

// ours
#include "RomHandle.h"

// std
#include <ostream>

namespace quendle {

// The trades as a person reads them in a terminal: a table of the main
// window's fields, then every other field of each trade.
class ShowText {
public:
    static void write(RomHandle& rom, std::ostream& out);
};

} // namespace quendle
