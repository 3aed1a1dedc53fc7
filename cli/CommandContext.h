#pragma once

// ours
#include "RomHandle.h"

// std
#include <istream>
#include <ostream>
#include <string>

namespace quendle {

// What every command runs with: the ROM opened once for it, and the streams.
// Data and change lines go to `out`; messages go to `err`, each beginning
// with the program's name, and only failures when `quiet`.
struct CommandContext {
    RomHandle& rom;
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    bool quiet = false;
};

} // namespace quendle
