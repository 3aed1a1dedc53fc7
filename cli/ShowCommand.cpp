// ours
#include "ShowCommand.h"
#include "ShowText.h"
#include "TradeJson.h"

namespace quendle {

// Writes one listing of the ROM to the context's output: the JSON document when asked, else the
// text table. Bytes that are not valid UTF-8 become replacement characters in the JSON, where a
// strict dump would throw.
void ShowCommand::run(CommandContext& context, bool json)
{
    if (json)
        context.out << TradeJson::document(context.rom)
                           .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                    << '\n';
    else
        ShowText::write(context.rom, context.out);
}

} // namespace quendle
