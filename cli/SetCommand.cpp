// ours
#include "SetCommand.h"
#include "ChangeReport.h"
#include "CommandFailure.h"
#include "FieldInput.h"

// std
#include <sstream>
#include <vector>

namespace quendle {

// Gathers the options for one trade into a single change set and commits it. run() collects the
// refusals of fields, IVs, nature and names instead of stopping at the first, then throws them
// together before the commit, so one bad value means nothing is written. empty() tells whether the
// options ask for a change to the trade itself; the dry run, dialogue and text settings don't
// count.
bool SetCommand::empty(const Options& options)
{
    return options.fields.empty() && options.ivs.empty() && options.nature.empty() && !options.shiny
        && !options.notShiny && !options.nickname && !options.trainer;
}

void SetCommand::run(CommandContext& context, const Options& options)
{
    RomHandle& rom = context.rom;
    const GameInfo& game = rom.game();
    const int trade = options.trade;
    ChangeSet changes;
    std::vector<std::string> errors;
    // Good values enter the change set even after another has failed; the throw further down
    // discards them all.
    const auto take = [&](RecordField field, const std::string& text, const std::string& option) {
        const auto parsed = FieldInput::fromText(game, field, text);
        if (parsed.value)
            changes.setField(trade, field, *parsed.value);
        else
            errors.push_back(option + ": " + parsed.error);
    };
    // Stops at once, as the field changes and name indexes below all depend on this number.
    if (trade > rom.tradeCount())
        throw CommandFailure(kUsage,
            "TRADE: " + rom.gameName() + " has trades 1 to " + std::to_string(rom.tradeCount())
                + " only; nothing was written.");
    const TradeRecord::Format format = game.recordFormat();
    for (const auto& [key, text] : options.fields) {
        const auto name = options.optionNames.find(key);
        // The placeholder appears only in messages, when a key has no option name recorded.
        const std::string option
            = name == options.optionNames.end() ? std::string("--?") : name->second;
        // The lookup depends on the game's record format, so a key can be known for one game and
        // refused for another.
        const auto field = TradeRecord::fieldNamed(key, format);
        if (!field) {
            errors.push_back(option + ": the records of " + rom.gameName() + " have no such field");
            continue;
        }
        take(*field, text, option);
    }
    if (!options.ivs.empty()) {
        // Must keep the order the message below gives, with Speed ahead of the two special values,
        // because parts are matched by position.
        static const RecordField kIvs[]
            = { RecordField::IvHp, RecordField::IvAttack, RecordField::IvDefense,
                  RecordField::IvSpeed, RecordField::IvSpAtk, RecordField::IvSpDef };
        std::vector<std::string> parts;
        std::stringstream list(options.ivs);
        for (std::string part; std::getline(list, part, ',');)
            parts.push_back(part);
        // getline() yields no empty part after a final comma, so "1,2,3,4,5,6," also splits into
        // six and needs its own test. An empty part in the middle does count and goes to take().
        if (parts.size() != 6 || options.ivs.back() == ',') {
            errors.push_back("--ivs: give six numbers separated by commas, HP,Attack,Defense,"
                             "Speed,SpAtk,SpDef, each 0 to 31");
        } else {
            for (std::size_t i = 0; i < parts.size(); ++i)
                take(kIvs[i], parts[i], "--ivs");
        }
    }
    // The personality is picked under the lock, from the value the file then
    // holds: two runs at once end as one after the other would.
    if (!options.nature.empty()) {
        const auto nature = FieldInput::nature(options.nature);
        if (!nature.value)
            errors.push_back("--nature: " + nature.error);
        else
            changes.setNature(trade, static_cast<int>(*nature.value));
    }
    // With neither flag, nothing is asked about shininess. If both are set, shiny wins.
    if (options.shiny || options.notShiny)
        changes.setShiny(trade, options.shiny);
    const auto name
        = [&](const std::optional<std::string>& text, std::size_t index, const char* option) {
              // Not given at all; an empty string is a given name and goes on to the checks.
              if (!text)
                  return;
              const auto& names = rom.names();
              if (!names.names) {
                  errors.push_back(std::string(option) + ": " + names.problem);
                  return;
              }
              // A name equal to the present one is no change and skips the rules, so it can't be
              // refused here.
              if (*text == (*names.names)[index])
                  return;
              // check() answers with the reason for refusal, and an empty answer lets the name in.
              if (const std::string why = rom.nameRules().check(index, *text); !why.empty())
                  errors.push_back(std::string(option) + ": " + why);
              else
                  changes.setName(index, *text);
          };
    name(options.nickname, rom.nameRules().nicknameIndex(trade), "--nickname");
    name(options.trainer, rom.nameRules().trainerIndex(trade), "--trainer");
    // Must stay ahead of the commit, which would otherwise write the good values without the bad
    // ones.
    if (!errors.empty()) {
        std::string message
            = "trade " + std::to_string(trade) + " was not changed; nothing was written:";
        for (const auto& error : errors)
            message += "\n  " + error;
        throw CommandFailure(kRefused, message);
    }
    changes.setDialogue(options.dialogue);
    ChangeReport::includeTexts(options.includeTexts, changes);
    // A dry run takes the same path up to here, so it meets the same refusals as a real one.
    ChangeReport::tell(
        rom.commit(changes, options.dryRun), rom, { context.out, context.err, context.quiet });
}

} // namespace quendle
