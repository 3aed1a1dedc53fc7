#pragma once

// ours
#include "CommandContext.h"
#include "TradeRecord.h"

// std
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

// `set`: fields of one trade as the command line gives them, in one commit.
class SetCommand {
public:
    struct Options {
        int trade = 0;
        std::map<std::string, std::string> fields; // by the field's name
        std::map<std::string, std::string> optionNames; // for messages: "--id"
        std::string ivs;
        std::string nature;
        bool shiny = false;
        bool notShiny = false;
        std::optional<std::string> nickname;
        std::optional<std::string> trainer;
        bool dryRun = false;
        bool dialogue = true;
        std::vector<std::string> includeTexts; // BANK:ENTRY
    };

    static bool empty(const Options& options);
    static void run(CommandContext& context, const Options& options);
};

} // namespace quendle
