// ours
#include "SetCommand.h"
#include "ChangeReport.h"
#include "CommandFailure.h"
#include "FieldInput.h"
#include "GameList.h"
#include "GameTable.h"
#include "Language.h"

// std
#include <algorithm>
#include <sstream>
#include <vector>

namespace quendle {

namespace {

    // The main window's four fields keep the short names the window's users
    // know; every field also answers to its own name.
    std::string optionNames(const TradeRecord::FieldInfo& info)
    {
        // The field held_item becomes --held-item. A short name goes in front of it, because
        // declareFields takes the text before the first comma as the option's name in messages.
        std::string own = "--" + std::string(info.name);
        std::replace(own.begin(), own.end(), '_', '-');
        switch (info.field) {
        case RecordField::RequestedSpecies:
            return "--requested," + own;
        case RecordField::OfferedSpecies:
            return "--offered," + own;
        case RecordField::HeldItem:
            return "--item," + own;
        default:
            return own;
        }
    }

    std::string optionHelp(const TradeRecord::FieldInfo& info)
    {
        // Fields with a text of their own return here; only the rest reach the second switch,
        // which words the help by the kind of value and falls back to the field's own minimum and
        // maximum.
        switch (info.field) {
        case RecordField::RequestedSpecies:
            return "Species you give: list row number or name";
        case RecordField::OfferedSpecies:
            return "Species offered: list row number or name";
        case RecordField::HeldItem:
            return "Hold item: list row number or name";
        case RecordField::Id:
            return "ID No., 0 to 65535 (fractions round, a half upwards)";
        default:
            break;
        }
        switch (info.values) {
        case TradeRecord::Values::Gender:
            return std::string(info.subject) + ": 0, 1, male or female";
        case TradeRecord::Values::Language:
            return std::string(info.subject) + ": number or name";
        default:
            return std::string(info.subject) + ", " + std::to_string(info.minimum) + " to "
                + std::to_string(info.maximum);
        }
    }

    std::vector<std::string> words(const GameList& list)
    {
        std::vector<std::string> rows;
        for (int row = 0; row < list.rowCount(); ++row) {
            std::string text(list.row(row));
            // Cuts the padding at the end of the row. A row of blanks alone becomes empty:
            // find_last_not_of gives npos, npos + 1 wraps to 0, and everything from 0 is erased.
            text.erase(text.find_last_not_of(' ') + 1);
            rows.push_back(text);
        }
        return rows;
    }

    // How many trades the games have, fewest and most: "4, or 13 in HeartGold/SoulSilver".
    std::string tradeCounts()
    {
        // Reads the first entry unchecked, so the table must hold at least one game.
        int fewest = GameTable::begin()->tradeCount;
        for (const GameInfo* game = GameTable::begin(); game != GameTable::end(); ++game)
            fewest = std::min(fewest, game->tradeCount);
        std::string text = std::to_string(fewest);
        // Families already in the text. A family is named once, with the count of its first game
        // that differs from the fewest; its later games are skipped.
        std::vector<GameFamily> named;
        for (const GameInfo* game = GameTable::begin(); game != GameTable::end(); ++game) {
            if (game->tradeCount == fewest
                || std::find(named.begin(), named.end(), game->family) != named.end())
                continue;
            named.push_back(game->family);
            text += ", or " + std::to_string(game->tradeCount) + " in "
                + std::string(GameTable::familyName(game->family));
        }
        return text;
    }

} // namespace

std::string SetCommand::summary() const
{
    return "Set fields of one trade, leaving the others as they are";
}

std::vector<TradeRecord::FieldInfo> SetCommand::everyField()
{
    std::vector<TradeRecord::FieldInfo> fields;
    // Options are declared before a ROM is open, so the fields of both record forms are gathered.
    // The default form goes first: a field found in both keeps that form's info, and the large
    // form adds only names not yet seen.
    for (const TradeRecord::Format& format :
        { TradeRecord::Format {}, TradeRecord::Format { TradeRecord::kLargeSize, 0 } }) {
        for (const auto& info : TradeRecord::fields(format)) {
            const bool seen = std::any_of(fields.begin(), fields.end(),
                [&](const auto& other) { return other.name == info.name; });
            if (info.editable() && !seen)
                fields.push_back(info);
        }
    }
    return fields;
}

void SetCommand::declareFields(
    Declarations& command, const std::function<bool(const std::string&)>& wanted)
{
    for (const auto& info : everyField()) {
        const std::string key(info.name);
        const std::string names = optionNames(info);
        // Recorded even for a field that is skipped below, so that plan() finds a name for its
        // messages whichever options were declared.
        options_.optionNames[key] = names.substr(0, names.find(','));
        // A field from an earlier pass is left alone, which lets declareNamed and declareRest both
        // come through here without declaring an option twice.
        if (given_.count(key) || !wanted(names))
            continue;
        // The text lands in values_ under the field's name, and rom() picks it up there. A
        // std::map keeps its entries in place while others are added, so earlier options are not
        // disturbed by later ones.
        auto option = command.value(names, values_[key], optionHelp(info)).text(" X");
        given_[key] = option;
        if (info.values == TradeRecord::Values::Gender)
            offer(option, Values::Words, { "male", "female" });
        if (info.values == TradeRecord::Values::Language) {
            std::vector<std::string> languages;
            for (const auto& language : Language::kAll)
                languages.emplace_back(language.name);
            offer(option, Values::Words, languages);
        }
    }
}

void SetCommand::declareValues(
    Declarations& command, const std::function<bool(const std::string&)>& wanted)
{
    declareFields(command, wanted);
    // Declares an option only when it is wanted and its item is still unset. The work sits inside
    // `make`, so the list of natures, for one, is not built for a line that does not name
    // --nature.
    const auto add = [&](Declarations::Item& item, const char* names, auto&& make) {
        if (!item && wanted(names))
            item = make();
    };
    add(ivs_, "--ivs", [&] {
        return command.value("--ivs", options_.ivs,
            "All six IVs, HP,Attack,Defense,Speed,SpAtk,SpDef, each 0 to 31");
    });
    add(nature_, "--nature", [&] {
        return offer(command.value("--nature", options_.nature,
                         "Nature by name or 0-24: the smallest personality value at or above "
                         "the current one with it and the same shininess"),
            Values::Words, words(GameList::natures()));
    });
    add(shiny_, "--shiny", [&] {
        return command.flag("--shiny", options_.shiny,
            "Make it shiny: the smallest personality value at or above with the same nature");
    });
    add(notShiny_, "--not-shiny", [&] {
        return command.flag("--not-shiny", options_.notShiny, "Make it not shiny, likewise");
    });
    // The text goes to a plain string first; rom() moves it into the optional only when the option
    // was given, which keeps an empty nickname apart from none.
    add(nickname_, "--nickname", [&] {
        return command.value("--nickname", nicknameText_, "Nickname of the offered Pokémon")
            .text(" TEXT");
    });
    add(trainer_, "--trainer", [&] {
        return command.value("--trainer", trainerText_, "Name of its trainer").text(" TEXT");
    });
    declareWriteOptions(command, write_, kIncludeTexts | kCopy, wanted);
    // Whichever of a pair are there by now; excluding twice changes nothing.
    if (shiny_ && notShiny_)
        shiny_.excludes(notShiny_);
    // Done on every pass, since --ivs and a single IV may be declared in different ones. They
    // exclude each other because both would set the same field of the trade.
    for (const auto& [key, option] : given_) {
        if (ivs_ && key.substr(0, 3) == "iv_")
            ivs_.excludes(option);
    }
}

void SetCommand::declare(Declarations& command)
{
    declareRom(command, rom_);
    // The game is not known yet, so the range is that of the game with the most trades; run()
    // checks the number again against the open ROM.
    command.value("TRADE", options_.trade, "Trade 1 to the game's count (" + tradeCounts() + ")")
        .required()
        .range(1, static_cast<int>(GameInfo::kMaxTrades));
}

void SetCommand::declareNamed(Declarations& command, const std::vector<std::string>& words)
{
    // Takes only the options the words of the line name; the others stay undeclared until
    // declareRest.
    declareValues(command, [&](const std::string& names) { return named(names, words); });
}

void SetCommand::declareRest(Declarations& command)
{
    // Accepts every name; what declareNamed has already declared is skipped further down.
    declareValues(command, [](const std::string&) { return true; });
}

bool SetCommand::empty() const
{
    // The write options do not count: a line with --dry-run and no value to set is still empty.
    // The name fields are optionals, so a name given as empty text does count.
    return options_.fields.empty() && options_.ivs.empty() && options_.nature.empty()
        && !options_.shiny && !options_.notShiny && !options_.nickname && !options_.trainer;
}

Command::Rom SetCommand::rom()
{
    // Moves what was parsed into options_, which is all that empty() and plan() look at, so this
    // must run before either. An option counts by having been given, not by its text: an empty
    // value is kept and left for plan() to judge.
    for (const auto& [name, option] : given_) {
        if (option.count() > 0)
            options_.fields[name] = values_[name];
    }
    if (nickname_ && nickname_.count() > 0)
        options_.nickname = nicknameText_;
    if (trainer_ && trainer_.count() > 0)
        options_.trainer = trainerText_;
    // Thrown before the ROM is opened, so a line with nothing to set touches no file.
    if (empty())
        throw CommandFailure(kUsage, "set: give at least one field to set (see set --help)");
    // A set plans from nothing it read but the names: it reads no more.
    return { Use::Change, rom_, false, write_.output, write_.dryRun, write_.patch };
}

ChangeSet SetCommand::plan(RomHandle& rom, std::vector<std::string>& errors) const
{
    // Wrong values are collected instead of thrown, so one run names them all. The change set
    // returned beside errors holds only the values that passed, and the caller must not commit it.
    const GameInfo& game = rom.game();
    const int trade = options_.trade;
    ChangeSet changes;
    const auto take = [&](RecordField field, const std::string& text, const std::string& option) {
        const auto parsed = FieldInput::fromText(game, field, text);
        if (parsed.value)
            changes.setField(trade, field, *parsed.value);
        else
            errors.push_back(option + ": " + parsed.error);
    };
    const TradeRecord::Format format = game.recordFormat();
    for (const auto& [key, text] : options_.fields) {
        const auto name = options_.optionNames.find(key);
        const std::string option
            = name == options_.optionNames.end() ? std::string("--?") : name->second;
        // The options cover the fields of every game, so one may be missing from this ROM's
        // records. That is an error for this field alone, and the loop goes on to check the
        // others.
        const auto field = TradeRecord::fieldNamed(key, format);
        if (!field) {
            errors.push_back(option + ": the records of " + rom.gameName() + " have no such field");
            continue;
        }
        take(*field, text, option);
    }
    if (!options_.ivs.empty()) {
        // In the order the option's help gives, with Speed before SpAtk: the third number goes to
        // Defense, the fourth to Speed.
        static const RecordField kIvs[]
            = { RecordField::IvHp, RecordField::IvAttack, RecordField::IvDefense,
                  RecordField::IvSpeed, RecordField::IvSpAtk, RecordField::IvSpDef };
        std::vector<std::string> parts;
        std::stringstream list(options_.ivs);
        for (std::string part; std::getline(list, part, ',');)
            parts.push_back(part);
        // getline yields no empty part after a last comma, so "1,2,3,4,5,6," also splits into six
        // and needs the second test. "1,,3,4,5,6" passes here with an empty second part, which
        // then goes through `take` like any other value.
        if (parts.size() != 6 || options_.ivs.back() == ',') {
            errors.push_back("--ivs: give six numbers separated by commas, HP,Attack,Defense,"
                             "Speed,SpAtk,SpDef, each 0 to 31");
        } else {
            for (std::size_t i = 0; i < parts.size(); ++i)
                take(kIvs[i], parts[i], "--ivs");
        }
    }
    // The personality is picked under the lock, from the value the file then
    // holds: two runs at once end as one after the other would.
    if (!options_.nature.empty()) {
        const auto nature = FieldInput::nature(options_.nature);
        if (!nature.value)
            errors.push_back("--nature: " + nature.error);
        else
            changes.setNature(trade, static_cast<int>(*nature.value));
    }
    // The two options exclude each other, so `shiny` alone carries the answer: --not-shiny arrives
    // here as false. With neither given, no wish about shininess is recorded.
    if (options_.shiny || options_.notShiny)
        changes.setShiny(trade, options_.shiny);
    const auto name
        = [&](const std::optional<std::string>& text, std::size_t index, const char* option) {
              if (!text)
                  return;
              const auto& names = rom.names();
              // A ROM whose names could not be read is an error only when a name is to be set; the
              // other fields can be changed without them.
              if (!names.names) {
                  errors.push_back(std::string(option) + ": " + names.problem);
                  return;
              }
              // The name already there is no change, and is let through before the rules are
              // asked: giving it again is accepted even if they would turn it down.
              if (*text == (*names.names)[index])
                  return;
              if (const std::string why = rom.nameRules().check(index, *text); !why.empty())
                  errors.push_back(std::string(option) + ": " + why);
              else
                  changes.setName(index, *text);
          };
    name(options_.nickname, rom.nameRules().nicknameIndex(trade), "--nickname");
    name(options_.trainer, rom.nameRules().trainerIndex(trade), "--trainer");
    return changes;
}

void SetCommand::run(CommandContext& context)
{
    RomHandle& rom = context.rom;
    const int trade = options_.trade;
    // Comes before plan(), which uses the number to find the trade's names. In a game with 4
    // trades, 13 has passed the parser's range and is stopped here.
    if (trade > rom.tradeCount())
        throw CommandFailure(kUsage,
            "TRADE: " + rom.gameName() + " has trades 1 to " + std::to_string(rom.tradeCount())
                + " only; nothing was written.");
    std::vector<std::string> errors;
    ChangeSet changes = plan(rom, errors);
    // All or nothing: one wrong value keeps the good ones from being written too, and the message
    // lists each problem on a line of its own.
    if (!errors.empty()) {
        std::string message
            = "trade " + std::to_string(trade) + " was not changed; nothing was written:";
        for (const auto& error : errors)
            message += "\n  " + error;
        throw CommandFailure(kRefused, message);
    }
    changes.setDialogue(write_.dialogue);
    ChangeReport::includeTexts(write_.includeTexts, changes);
    // The whole change goes to one commit, which is also told of a dry run; the report is made
    // from what the commit returns.
    ChangeReport::tell(
        rom.commit(changes, write_.dryRun), rom, { context.out, context.err, context.quiet });
}

} // namespace quendle
