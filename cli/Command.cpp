// ours
#include "Command.h"
#include "ExitCode.h"

// std
#include <algorithm>

namespace quendle {

int Command::runAlone(FileSystem&, std::istream&, std::ostream&, std::ostream&, bool)
{
    // The answer of a command that does not open its own ROMs; one with Use::OwnRoms overrides
    // this.
    return kUsage;
}

void Command::declareNamed(Declarations& command, const std::vector<std::string>& words)
{
    // The pointer is set by writeOptionsOnDemand(), which apply calls in declare(), so declare()
    // has to run first. Without it, nothing is added.
    if (onDemand_)
        declareWriteOptions(command, *onDemand_, onDemandExtras_,
            [&](const std::string& names) { return named(names, words); });
}

void Command::declareRest(Declarations& command)
{
    if (onDemand_)
        declareWriteOptions(command, *onDemand_, onDemandExtras_);
}

void Command::writeOptionsOnDemand(WriteOptions& options, int extras)
{
    // Keeps the address, not a copy: the options must live until the parse has filled them.
    onDemand_ = &options;
    onDemandExtras_ = extras;
}

bool Command::named(const std::string& names, const std::vector<std::string>& words)
{
    for (std::size_t start = 0; start < names.size();) {
        // For "--dialogue,!--no-dialogue" the first name ends at 10 and the next starts at 11. The
        // last name has no comma, so min() turns npos into the length, and the step past it ends
        // the loop.
        const std::size_t end = std::min(names.find(',', start), names.size());
        std::string name = names.substr(start, end - start);
        start = end + 1;
        // The exclamation mark tells CLI11 that the flag sets false; it is never typed, so it goes
        // before the comparison.
        if (!name.empty() && name[0] == '!')
            name.erase(0, 1);
        for (const std::string& word : words) {
            // Cuts off a value: "--output=new.nds" is compared as "--output". Without an equals
            // sign the whole word is compared.
            if (word.substr(0, word.find('=')) == name)
                return true;
        }
    }
    return false;
}

void Command::declareWriteOptions(Declarations& command, WriteOptions& options, int extras,
    const std::function<bool(const std::string&)>& wanted)
{
    const auto wants = [&](const std::string& names) {
        // The first name is enough to find an option that is already declared, since all names of
        // a list are declared together.
        return !command.has(names.substr(0, names.find(','))) && (!wanted || wanted(names));
    };
    if (wants("--dry-run"))
        command.flag("--dry-run", options.dryRun, "Print what would change; write nothing");
    if (wants("--dialogue,!--no-dialogue"))
        command.flag("--dialogue,!--no-dialogue", options.dialogue,
            "With a species change, also change what the trader says (the default), or not");
    // extras is a set of bits: 1 adds this option, 2 the copy and patch options, 3 all of them.
    if ((extras & kIncludeTexts) && wants("--include-text"))
        command
            .values("--include-text", options.includeTexts,
                "Also change a text that names the species but is another's words, as "
                "BANK:ENTRY")
            .text(" BANK:ENTRY");
    if ((extras & kCopy) && wants("--output,-o"))
        offer(command
                  .value("--output,-o", options.output,
                      "Write the result to NEW.nds instead; the ROM itself is left as it is")
                  .text(" NEW"),
            Values::RomFile);
    if ((extras & kCopy) && wants("--patch"))
        offer(command
                  .value("--patch", options.patch,
                      "Write the change as a BPS patch of the ROM to PATCH.bps instead; the ROM "
                      "itself is left as it is")
                  .text(" PATCH"),
            Values::PatchFile);
}

Declarations::Item Command::declareRom(Declarations& command, std::string& path)
{
    return offer(command.value("ROM", path, "The ROM file (.nds)").required(), Values::RomFile);
}

Declarations::Item Command::offer(
    Declarations::Item item, Values values, std::vector<std::string> words)
{
    // Keeps the option's pointer beside its kind of value for offers(), and hands the item back so
    // that the caller can go on configuring it.
    offers_.push_back({ item.option(), values, std::move(words) });
    return item;
}

} // namespace quendle
