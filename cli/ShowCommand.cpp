// ours
#include "ShowCommand.h"
#include "ShowText.h"
#include "TradeJson.h"

namespace quendle {

// One class serves both commands: the form set at construction picks the name, the summary and the
// output. rom() asks for a listing, so trades and names are read before run() prints.
const char* ShowCommand::name() const { return form_ == Form::Show ? "show" : "export"; }

std::string ShowCommand::summary() const
{
    return form_ == Form::Show ? "Print the game and its trades"
                               : "Write the game's trades as JSON to standard output";
}

void ShowCommand::declare(Declarations& command)
{
    declareRom(command, rom_);
    if (form_ == Form::Show)
        command.flag("--json", json_, "Print JSON for scripts instead of a table");
}

Command::Rom ShowCommand::rom() { return { Use::List, rom_, true, {}, false, {} }; }

void ShowCommand::run(CommandContext& context)
{
    // Export has no --json flag, so its form is tested too. `replace` turns bytes that are not
    // valid UTF-8 into U+FFFD, where the default handler would throw.
    if (json_ || form_ == Form::Export)
        context.out << TradeJson::document(context.rom)
                           .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                    << '\n';
    else
        ShowText::write(context.rom, context.out);
}

} // namespace quendle
