// ours
#include "TradesCommand.h"
#include "ApplyCommand.h"
#include "CommandFailure.h"
#include "FieldInput.h"
#include "FieldText.h"
#include "ImportCommand.h"
#include "RawCommand.h"
#include "RomCopy.h"
#include "RomWords.h"
#include "SetCommand.h"
#include "ShowCommand.h"
#include "Version.h"

// std
#include <algorithm>
#include <climits>
#include <iterator>
#include <sstream>
#include <string_view>

// CLI11
#include <CLI/CLI.hpp>

namespace quendle {

namespace {

    // In the order the help lists them.
    const char* const kCommands[] = { "show", "export", "set", "import", "apply", "read", "write" };

    const char* const kExitCodes = "Exit status: 0 done; 1 the ROM or the input was refused (not "
                                   "a Diamond/Pearl ROM, no trade file, a bad value); 2 usage "
                                   "error; 3 an I/O failure. See quendle-trades(1).\n";

    // The main window's four fields keep the short names the window's users
    // know; every field also answers to its own name.
    std::string optionNames(const TradeRecord::FieldInfo& info)
    {
        std::string own = "--" + std::string(info.name);
        for (char& c : own) {
            if (c == '_')
                c = '-';
        }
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

    std::int32_t rawNumber(const std::string& text, const char* what)
    {
        const auto value = FieldInput::integer(text);
        if (!value || *value < 0 || *value > INT32_MAX)
            throw CommandFailure(kUsage,
                std::string(what)
                    + " must be a number from 0 to 2147483647 (decimal or 0x...), not \"" + text
                    + "\"");
        return static_cast<std::int32_t>(*value);
    }

} // namespace

TradesCommand::TradesCommand(
    FileSystem& files, std::istream& in, std::ostream& out, std::ostream& err)
    : files_(files)
    , in_(in)
    , out_(out)
    , err_(err)
{
}

int TradesCommand::run(int argc, const char* const* argv)
{
    CLI::App app { "Read and set the in-game trades of a Pokémon Diamond or Pearl ROM.",
        "quendle-trades" };
    app.set_version_flag("-V,--version", std::string("quendle-trades ") + kVersion);
    app.require_subcommand(1);
    app.fallthrough();
    app.add_flag("-q,--quiet", quiet_, "Print only errors");
    app.footer(kExitCodes);

    // Building a command's options costs more than the rest of a show, so
    // only the one the command line names is built when that cannot change
    // what is parsed or printed; help, the version and anything unclear get
    // every command.
    const std::string only = soleCommand(argc, argv);
    const auto wanted = [&](const char* name) { return only.empty() || only == name; };
    const auto parsed = [](const CLI::App* command) { return command && command->parsed(); };

    std::string rom;
    bool json = false;
    CLI::App* show = nullptr;
    if (wanted("show")) {
        show = app.add_subcommand("show", "Print the game and the four trades");
        show->add_option("ROM", rom, "The ROM file (.nds)")->required();
        show->add_flag("--json", json, "Print JSON for scripts instead of a table");
    }

    CLI::App* exportCommand = nullptr;
    if (wanted("export")) {
        exportCommand
            = app.add_subcommand("export", "Write the four trades as JSON to standard output");
        exportCommand->add_option("ROM", rom, "The ROM file (.nds)")->required();
    }

    // With one command named, an option that no word of the command line
    // names cannot change what is parsed, so it is left out: CLI11 checks
    // each new option against all before it, which is most of a set's time.
    const auto named
        = [&](const char* names) { return only.empty() || namedOnCommandLine(names, argc, argv); };
    const auto optionOn
        = [&](CLI::App* command, const char* names, auto& value, const char* help) -> CLI::Option* {
        return named(names) ? command->add_option(names, value, help) : nullptr;
    };
    const auto flagOn = [&](CLI::App* command, const char* names, bool& value, const char* help) {
        if (named(names))
            command->add_flag(names, value, help);
    };
    // What every command that writes takes; `texts` and `copy` where it has them.
    const auto addWriteOptions = [&](CLI::App* command, bool& dryRun, bool& dialogue,
                                     std::vector<std::string>* texts, std::string* copy) {
        flagOn(command, "--dry-run", dryRun, "Print what would change; write nothing");
        flagOn(command, "--dialogue,!--no-dialogue", dialogue,
            "With a species change, also change what the trader says (the default), or not");
        CLI::Option* option = nullptr;
        if (texts
            && (option = optionOn(command, "--include-text", *texts,
                    "Also change a text that names the species but is another's words, as "
                    "BANK:ENTRY")))
            option->option_text(" BANK:ENTRY");
        if (copy
            && (option = optionOn(command, "--output,-o", *copy,
                    "Write the result to NEW.nds instead; the ROM itself is left as it is")))
            option->option_text(" NEW");
    };

    SetCommand::Options options;
    CLI::App* set = nullptr;
    // Every field of every game's records, by its name; which of them the
    // ROM's own records have is known once it is open.
    std::map<std::string, std::string> values;
    std::map<std::string, CLI::Option*> given;
    CLI::Option* nickname = nullptr;
    CLI::Option* trainer = nullptr;
    std::string output;
    if (wanted("set")) {
        set = app.add_subcommand("set", "Set fields of one trade, leaving the others as they are");
        set->add_option("ROM", rom, "The ROM file (.nds)")->required();
        set->add_option("TRADE", options.trade, "Trade 1 to the game's count (4, or 13 in HG/SS)")
            ->required()
            ->check(CLI::Range(1, static_cast<int>(GameInfo::kMaxTrades)));
        std::vector<CLI::Option*> ivOptions;
        std::vector<TradeRecord::FieldInfo> everyField;
        for (const TradeRecord::Format& format :
            { TradeRecord::Format {}, TradeRecord::Format { TradeRecord::kLargeSize, 0 } }) {
            for (const auto& info : TradeRecord::fields(format)) {
                const bool seen = std::any_of(everyField.begin(), everyField.end(),
                    [&](const auto& other) { return other.name == info.name; });
                if (info.editable() && !seen)
                    everyField.push_back(info);
            }
        }
        for (const auto& info : everyField) {
            const std::string key(info.name);
            const std::string names = optionNames(info);
            options.optionNames[key] = names.substr(0, names.find(','));
            if (!named(names.c_str()))
                continue;
            auto* option = set->add_option(names, values[key], optionHelp(info));
            option->option_text(" X");
            given[key] = option;
            if (info.name.substr(0, 3) == "iv_")
                ivOptions.push_back(option);
        }
        if (auto* ivs = optionOn(set, "--ivs", options.ivs,
                "All six IVs, HP,Attack,Defense,Speed,SpAtk,SpDef, each 0 to 31")) {
            for (auto* option : ivOptions)
                ivs->excludes(option);
        }
        optionOn(set, "--nature", options.nature,
            "Nature by name or 0-24: the smallest personality value at or above the current one "
            "with it and the same shininess");
        CLI::Option* shiny = nullptr;
        if (named("--shiny"))
            shiny = set->add_flag("--shiny", options.shiny,
                "Make it shiny: the smallest personality value at or above with the same nature");
        if (named("--not-shiny")) {
            auto* notShiny
                = set->add_flag("--not-shiny", options.notShiny, "Make it not shiny, likewise");
            if (shiny)
                shiny->excludes(notShiny);
        }
        if (named("--nickname")) {
            nickname = set->add_option("--nickname", "Nickname of the offered Pokémon");
            nickname->option_text(" TEXT");
        }
        if (named("--trainer")) {
            trainer = set->add_option("--trainer", "Name of its trainer");
            trainer->option_text(" TEXT");
        }
        addWriteOptions(set, options.dryRun, options.dialogue, &options.includeTexts, &output);
    }

    std::string file;
    bool importDryRun = false;
    bool importDialogue = true;
    std::vector<std::string> importTexts;
    CLI::App* import = nullptr;
    if (wanted("import")) {
        import = app.add_subcommand("import", "Apply a JSON file as export writes it");
        import->add_option("ROM", rom, "The ROM file (.nds)")->required();
        import->add_option("FILE", file, "The JSON file, or - for standard input")->required();
        addWriteOptions(import, importDryRun, importDialogue, &importTexts, &output);
    }

    ApplyCommand::Options applied;
    CLI::App* apply = nullptr;
    if (wanted("apply")) {
        apply = app.add_subcommand(
            "apply", "Apply one JSON file as export writes it to many ROMs, each on its own");
        apply->add_option("CHANGES", applied.document, "The JSON file, or - for standard input")
            ->required();
        apply->add_option("ROM", applied.roms, "The ROM files (.nds)")->required();
        addWriteOptions(apply, applied.dryRun, applied.dialogue, nullptr, nullptr);
    }

    std::string offset;
    std::string count;
    CLI::App* read = nullptr;
    if (wanted("read")) {
        read = app.add_subcommand("read", "Print COUNT bytes from OFFSET as hex");
        read->add_option("ROM", rom, "The ROM file (.nds)")->required();
        read->add_option("OFFSET", offset, "0-based offset, decimal or 0x...")->required();
        read->add_option("COUNT", count, "Number of bytes")->required();
    }

    std::string hex;
    bool force = false;
    CLI::App* write = nullptr;
    if (wanted("write")) {
        write = app.add_subcommand("write", "Write hex bytes at OFFSET, first pair lowest");
        write->add_option("ROM", rom, "The ROM file (.nds)")->required();
        write->add_option("OFFSET", offset, "0-based offset, decimal or 0x...")->required();
        write->add_option("HEX", hex, "The bytes as hex digits, two a byte")->required();
        write->add_flag("--force", force, "Allow writing into the header (bytes 0x0000 to 0x3FFF)");
    }

    for (auto* command : app.get_subcommands({}))
        command->footer(kExitCodes);

    if (auto unknown = unknownCommand(argc, argv)) {
        err_ << "quendle-trades: " << *unknown << '\n';
        return kUsage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, out_, err_) == 0 ? kDone : kUsage;
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e, out_, err_) == 0 ? kDone : kUsage;
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e, out_, err_) == 0 ? kDone : kUsage;
    } catch (const CLI::ParseError& e) {
        err_ << "quendle-trades: " << e.what() << " (see \"quendle-trades --help\")\n";
        return kUsage;
    }

    int result = kDone;
    try {
        if (parsed(show) || parsed(exportCommand)) {
            auto handle = openRom(rom, RomHandle::Access::Read, true);
            CommandContext context { *handle, in_, out_, err_, quiet_ };
            loadAll(*handle);
            ShowCommand::run(context, parsed(exportCommand) || json);
        } else if (parsed(set)) {
            for (const auto& [name, option] : given) {
                if (option->count() > 0)
                    options.fields[name] = values[name];
            }
            if (nickname && nickname->count() > 0)
                options.nickname = nickname->as<std::string>();
            if (trainer && trainer->count() > 0)
                options.trainer = trainer->as<std::string>();
            if (SetCommand::empty(options))
                throw CommandFailure(
                    kUsage, "set: give at least one field to set (see set --help)");
            // A set plans from nothing it read but the names: it reads no more.
            changeRom(
                rom, output, options.dryRun,
                [&](CommandContext& context) { SetCommand::run(context, options); }, false);
        } else if (parsed(import)) {
            changeRom(rom, output, importDryRun, [&](CommandContext& context) {
                ImportCommand::run(context, file, importDryRun, importDialogue, importTexts);
            });
        } else if (parsed(apply)) {
            applied.quiet = quiet_;
            result = ApplyCommand::run(files_, applied, in_, out_, err_);
        } else if (parsed(read)) {
            const std::int32_t at = rawNumber(offset, "OFFSET");
            const std::int32_t length = rawNumber(count, "COUNT");
            auto handle = openRom(rom, RomHandle::Access::Read, false);
            CommandContext context { *handle, in_, out_, err_, quiet_ };
            RawCommand::read(context, at, length);
        } else if (parsed(write)) {
            const std::int32_t at = rawNumber(offset, "OFFSET");
            if (hex.empty())
                throw CommandFailure(kUsage, "HEX must hold at least one hex digit");
            if (at < RawCommand::kProtectedEnd && !force)
                throw CommandFailure(kRefused,
                    "bytes 0x0000 to 0x3FFF hold the ROM's header and are not written without "
                    "--force. Nothing was written.");
            auto handle = openRom(rom, RomHandle::Access::ReadWrite, false);
            CommandContext context { *handle, in_, out_, err_, quiet_ };
            RawCommand::write(context, at, hex);
            closeRom(*handle);
        }
    } catch (const CommandFailure& failure) {
        err_ << "quendle-trades: " << failure.what() << '\n';
        result = failure.code();
    }
    out_.flush();
    if (!out_) {
        err_ << "quendle-trades: cannot write to standard output\n";
        return kIoFailure;
    }
    return result;
}

bool TradesCommand::namedOnCommandLine(const char* names, int argc, const char* const* argv)
{
    // A superset of what CLI11 matches: "--name" alone or as "--name=VALUE",
    // and a short "-n" anywhere in a cluster of short options; a word that
    // only looks like one (a value, say) merely builds the option for nothing.
    const std::string_view list(names);
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        std::string_view name = list.substr(start, end - start);
        start = end + 1;
        if (!name.empty() && name[0] == '!')
            name.remove_prefix(1);
        const bool isLong = name.size() > 2 && name[0] == '-' && name[1] == '-';
        for (int i = 1; i < argc; ++i) {
            const std::string_view word(argv[i]);
            if (isLong && word.substr(0, name.size()) == name
                && (word.size() == name.size() || word[name.size()] == '='))
                return true;
            if (!isLong && name.size() == 2 && word.size() > 1 && word[0] == '-' && word[1] != '-'
                && word.find(name[1], 1) != std::string_view::npos)
                return true;
        }
    }
    return false;
}

std::optional<std::string> TradesCommand::unknownCommand(int argc, const char* const* argv)
{
    // The first word that is no option names the command; CLI11 would only
    // say that one is required.
    const std::vector<std::string> known(std::begin(kCommands), std::end(kCommands));
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.empty() || word[0] == '-')
            continue;
        if (std::find(known.begin(), known.end(), word) != known.end())
            return std::nullopt;
        std::string list;
        for (std::size_t k = 0; k < known.size(); ++k)
            list += (k == 0 ? "" : k + 1 == known.size() ? " and " : ", ") + known[k];
        return "\"" + word + "\" is not a command. The commands are " + list
            + ". Run \"quendle-trades --help\" for how to use them.";
    }
    return std::nullopt;
}

std::string TradesCommand::soleCommand(int argc, const char* const* argv)
{
    const auto isCommand = [](const std::string& word) {
        return std::find(std::begin(kCommands), std::end(kCommands), word) != std::end(kCommands);
    };
    std::string first;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // Help lists every command, and -h or -V may hide in a cluster of
        // short flags.
        const bool cluster = word.size() > 1 && word[0] == '-' && word[1] != '-';
        if (word == "--help" || word == "--version"
            || (cluster && word.find_first_of("hV") != std::string::npos))
            return {};
        if (word.empty() || word[0] == '-')
            continue;
        if (first.empty()) {
            if (!isCommand(word))
                return {};
            first = word;
        } else if (word != first && isCommand(word)) {
            // A later word that names another command, as an argument
            // perhaps: leave it to the full parser.
            return {};
        }
    }
    return first;
}

std::unique_ptr<RomHandle> TradesCommand::openRom(
    const std::string& path, RomHandle::Access access, bool needTrades, bool readEverything)
{
    RomHandle::Opening opening;
    RomHandle::Options options;
    options.readEverything = readEverything;
    // Every command sets fields and names on the bytes it finds under the lock.
    options.followMoves = true;
    // A command that saves takes the commit lock before its look-up and
    // plans from what it read under it.
    options.holdCommitLock = access == RomHandle::Access::ReadWrite;
    auto handle = RomHandle::open(files_, path, access, opening, options);
    for (const auto* list : { &opening.notices, &opening.warnings }) {
        for (const std::string& notice : *list)
            err_ << "quendle-trades: " << path << ": " << notice << '\n';
    }
    const std::string nothing
        = access == RomHandle::Access::Read ? "Nothing was read." : "Nothing was read or written.";
    if (!handle) {
        if (opening.status == RomHandle::Opening::Status::Refused)
            throw CommandFailure(
                kRefused, path + " is " + RomWords::notARom(opening.gameCode) + ". " + nothing);
        std::string text = opening.message;
        if (opening.error)
            text += (text.empty() ? "" : " ") + opening.error->description;
        throw CommandFailure(kIoFailure, text + (text.empty() ? "" : ". ") + nothing);
    }
    if (!needTrades)
        return handle;
    const TradeLocation& location = handle->location();
    switch (location.kind) {
    case TradeLocation::Kind::FixedOffsets:
    case TradeLocation::Kind::FileTable:
        break;
    case TradeLocation::Kind::NotFound:
    case TradeLocation::Kind::Damaged:
        throw CommandFailure(kRefused,
            path + ": " + RomWords::tradeFile(handle->game(), location)
                + ". Nothing was read or changed.");
    case TradeLocation::Kind::ReadFailed:
        throw CommandFailure(kIoFailure, location.error ? location.error->description : path);
    }
    return handle;
}

void TradesCommand::changeRom(const std::string& rom, const std::string& output, bool dryRun,
    const std::function<void(CommandContext&)>& command, bool readEverything)
{
    if (output.empty() || dryRun) {
        auto handle = openRom(rom, dryRun ? RomHandle::Access::Read : RomHandle::Access::ReadWrite,
            true, readEverything);
        CommandContext context { *handle, in_, out_, err_, quiet_ };
        command(context);
        closeRom(*handle);
        return;
    }
    RomCopy copy(files_, rom, output);
    if (const std::string why = copy.refusal(); !why.empty())
        throw CommandFailure(kUsage, "--output: " + why + ". Nothing was written.");
    // Opened first so that a save cut short is rolled back before it is
    // copied, and a ROM that is refused is never copied at all.
    openRom(rom, RomHandle::Access::Read, true)->close();
    if (auto failure = copy.begin())
        throw CommandFailure(
            kIoFailure, failure->description + ". " + output + " was not written.");
    // What the command says is held back until the copy has its name: a
    // "Saved." of the part file is no saved output.
    std::ostringstream heldOut;
    std::ostringstream heldErr;
    const auto release = [&] {
        out_ << heldOut.str();
        err_ << heldErr.str();
    };
    try {
        auto handle = openRom(copy.part(), RomHandle::Access::ReadWrite, true, readEverything);
        CommandContext context { *handle, in_, heldOut, heldErr, quiet_ };
        command(context);
        closeRom(*handle);
    } catch (const CommandFailure&) {
        release();
        throw;
    }
    if (auto failure = copy.finish())
        throw CommandFailure(kIoFailure,
            failure->description + ". " + output
                + (copy.named() ? " may not have reached the disk." : " was not written."));
    release();
    if (!quiet_)
        err_ << "quendle-trades: Wrote " << output << "; " << rom << " is as it was.\n";
}

void TradesCommand::loadAll(RomHandle& rom)
{
    // Everything a listing shows is read before a line of it is written, so
    // that a failed read leaves no half listing behind.
    for (int trade = 1; trade <= rom.tradeCount(); ++trade) {
        const auto& loaded = rom.trade(trade);
        // A record the file cuts short still has the fields before its end.
        if (loaded.error && loaded.error->number != FileError::InputPastEnd)
            throw CommandFailure(kIoFailure, loaded.error->description);
    }
    const auto& names = rom.names();
    if (names.error)
        throw CommandFailure(kIoFailure, names.error->description);
}

void TradesCommand::closeRom(RomHandle& rom)
{
    if (auto failure = rom.close())
        throw CommandFailure(
            kIoFailure, failure->description + ". The bytes may not have reached the disk.");
}

} // namespace quendle
