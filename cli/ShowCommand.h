#pragma once

// ours
#include "CommandContext.h"

namespace quendle {

// `show` (a table for people, or --json) and `export` (the JSON alone).
class ShowCommand {
public:
    static void run(CommandContext& context, bool json);
};

} // namespace quendle
