// ours
#include "Command.h"
#include "ExitCode.h"

// CLI11
#include <CLI/CLI.hpp>

namespace quendle {

int Command::runAlone(FileSystem&, std::istream&, std::ostream&, std::ostream&, bool)
{
    return kUsage;
}

void Command::declareNamed(CLI::App&, const std::vector<std::string>&) { }

void Command::declareRest(CLI::App&) { }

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
