// ours
#include "Command.h"
#include "ExitCode.h"

// std
#include <algorithm>

// CLI11
#include <CLI/CLI.hpp>

namespace quendle {

int Command::runAlone(FileSystem&, std::istream&, std::ostream&, std::ostream&, bool)
{
    return kUsage;
}

void Command::declareNamed(CLI::App& command, const std::vector<std::string>& words)
{
    if (onDemand_)
        declareWriteOptions(command, *onDemand_, onDemandExtras_,
            [&](const std::string& names) { return named(names, words); });
}

void Command::declareRest(CLI::App& command)
{
    if (onDemand_)
        declareWriteOptions(command, *onDemand_, onDemandExtras_);
}

void Command::writeOptionsOnDemand(WriteOptions& options, int extras)
{
    onDemand_ = &options;
    onDemandExtras_ = extras;
}

bool Command::named(const std::string& names, const std::vector<std::string>& words)
{
    for (std::size_t start = 0; start < names.size();) {
        const std::size_t end = std::min(names.find(',', start), names.size());
        std::string name = names.substr(start, end - start);
        start = end + 1;
        if (!name.empty() && name[0] == '!')
            name.erase(0, 1);
        for (const std::string& word : words) {
            if (word.substr(0, word.find('=')) == name)
                return true;
        }
    }
    return false;
}

void Command::declareWriteOptions(CLI::App& command, WriteOptions& options, int extras,
    const std::function<bool(const std::string&)>& wanted)
{
    const auto wants = [&](const std::string& names) {
        return !command.get_option_no_throw(names.substr(0, names.find(',')))
            && (!wanted || wanted(names));
    };
    if (wants("--dry-run"))
        command.add_flag("--dry-run", options.dryRun, "Print what would change; write nothing");
    if (wants("--dialogue,!--no-dialogue"))
        command.add_flag("--dialogue,!--no-dialogue", options.dialogue,
            "With a species change, also change what the trader says (the default), or not");
    if ((extras & kIncludeTexts) && wants("--include-text"))
        command
            .add_option("--include-text", options.includeTexts,
                "Also change a text that names the species but is another's words, as "
                "BANK:ENTRY")
            ->option_text(" BANK:ENTRY");
    if ((extras & kCopy) && wants("--output,-o"))
        offer(command
                  .add_option("--output,-o", options.output,
                      "Write the result to NEW.nds instead; the ROM itself is left as it is")
                  ->option_text(" NEW"),
            Values::RomFile);
}

CLI::Option* Command::declareRom(CLI::App& command, std::string& path)
{
    return offer(
        command.add_option("ROM", path, "The ROM file (.nds)")->required(), Values::RomFile);
}

CLI::Option* Command::offer(CLI::Option* option, Values values, std::vector<std::string> words)
{
    offers_.push_back({ option, values, std::move(words) });
    return option;
}

} // namespace quendle
