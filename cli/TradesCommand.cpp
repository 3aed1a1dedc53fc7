// ours
#include "TradesCommand.h"
#include "ChangeWriter.h"
#include "CommandFailure.h"
#include "ErrorSink.h"
#include "FieldInput.h"
#include "FieldText.h"
#include "HexFunctions.h"
#include "Personality.h"
#include "ShowText.h"
#include "TradeJson.h"
#include "TradeRom.h"
#include "TradeSnapshot.h"
#include "Version.h"

// std
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

// CLI11
#include <CLI/CLI.hpp>

namespace quendle {

namespace {

    // The cartridge header and the reserved bytes after it, up to where the
    // program code begins: nothing a trade edit has any business touching.
    constexpr std::int64_t kProtectedEnd = 0x4000;

    const char* const kExitCodes = "Exit status: 0 done; 1 the ROM or the input was refused (not "
                                   "a Diamond/Pearl ROM, no trade file, a bad value); 2 usage "
                                   "error; 3 an I/O failure. See quendle-trades(1).\n";

    // The main window's four fields keep the short names the window's users
    // know; every field also answers to its own name.
    std::string optionNames(RecordField field)
    {
        const std::string own = "--" + FieldText::option(field);
        switch (field) {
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

    std::string optionHelp(RecordField field)
    {
        const auto& info = TradeRecord::info(field);
        switch (field) {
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
    app.set_version_flag("--version", std::string("quendle-trades ") + kVersion);
    app.require_subcommand(1);
    app.footer(kExitCodes);

    std::string rom;
    bool json = false;
    auto* show = app.add_subcommand("show", "Print the game and the four trades");
    show->add_option("ROM", rom, "The ROM file (.nds)")->required();
    show->add_flag("--json", json, "Print JSON for scripts instead of a table");

    auto* exportCommand
        = app.add_subcommand("export", "Write the four trades as JSON to standard output");
    exportCommand->add_option("ROM", rom, "The ROM file (.nds)")->required();

    SetOptions options;
    auto* set
        = app.add_subcommand("set", "Set fields of one trade, leaving the others as they are");
    set->add_option("ROM", rom, "The ROM file (.nds)")->required();
    set->add_option("TRADE", options.trade, "Trade 1 to 4")->required()->check(CLI::Range(1, 4));
    std::map<RecordField, std::string> values;
    std::map<RecordField, CLI::Option*> given;
    std::vector<CLI::Option*> ivOptions;
    for (const auto& info : TradeRecord::fields()) {
        if (!info.editable())
            continue;
        auto* option
            = set->add_option(optionNames(info.field), values[info.field], optionHelp(info.field));
        option->option_text(" X");
        given[info.field] = option;
        if (info.name.substr(0, 3) == "iv_")
            ivOptions.push_back(option);
    }
    auto* ivs = set->add_option(
        "--ivs", options.ivs, "All six IVs, HP,Attack,Defense,Speed,SpAtk,SpDef, each 0 to 31");
    for (auto* option : ivOptions)
        ivs->excludes(option);
    set->add_option("--nature", options.nature,
        "Nature by name or 0-24: the smallest personality value at or above the current one with "
        "it and the same shininess");
    auto* shiny = set->add_flag("--shiny", options.shiny,
        "Make it shiny: the smallest personality value at or above with the same nature");
    auto* notShiny = set->add_flag("--not-shiny", options.notShiny, "Make it not shiny, likewise");
    shiny->excludes(notShiny);
    auto* nickname = set->add_option("--nickname", "Nickname of the offered Pokémon");
    nickname->option_text(" TEXT");
    auto* trainer = set->add_option("--trainer", "Name of its trainer");
    trainer->option_text(" TEXT");
    set->add_flag("--dry-run", options.dryRun, "Print what would change; write nothing");

    std::string file;
    bool importDryRun = false;
    auto* import = app.add_subcommand("import", "Apply a JSON file as export writes it");
    import->add_option("ROM", rom, "The ROM file (.nds)")->required();
    import->add_option("FILE", file, "The JSON file, or - for standard input")->required();
    import->add_flag("--dry-run", importDryRun, "Print what would change; write nothing");

    std::string offset;
    std::string count;
    auto* read = app.add_subcommand("read", "Print COUNT bytes from OFFSET as hex");
    read->add_option("ROM", rom, "The ROM file (.nds)")->required();
    read->add_option("OFFSET", offset, "0-based offset, decimal or 0x...")->required();
    read->add_option("COUNT", count, "Number of bytes")->required();

    std::string hex;
    bool force = false;
    auto* write = app.add_subcommand("write", "Write hex bytes at OFFSET, first pair lowest");
    write->add_option("ROM", rom, "The ROM file (.nds)")->required();
    write->add_option("OFFSET", offset, "0-based offset, decimal or 0x...")->required();
    write->add_option("HEX", hex, "The bytes as hex digits, two a byte")->required();
    write->add_flag("--force", force, "Allow writing into the header (bytes 0x0000 to 0x3FFF)");

    for (auto* command : app.get_subcommands({}))
        command->footer(kExitCodes);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e, out_, err_);
        return code == 0 ? kDone : kUsage;
    }

    int result = kDone;
    try {
        if (show->parsed()) {
            this->show(rom, json);
        } else if (exportCommand->parsed()) {
            exportTrades(rom);
        } else if (set->parsed()) {
            for (const auto& [field, option] : given) {
                if (option->count() > 0)
                    options.fields[field] = values[field];
            }
            if (nickname->count() > 0)
                options.nickname = nickname->as<std::string>();
            if (trainer->count() > 0)
                options.trainer = trainer->as<std::string>();
            this->set(rom, options);
        } else if (import->parsed()) {
            this->import(rom, file, importDryRun);
        } else if (read->parsed()) {
            readBytes(rom, offset, count);
        } else if (write->parsed()) {
            writeBytes(rom, offset, hex, force);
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

void TradesCommand::show(const std::string& rom, bool json)
{
    const TradeSnapshot snapshot = TradeSnapshot::load(files_, rom);
    if (json)
        writeJson(snapshot);
    else
        ShowText::write(snapshot, out_);
}

void TradesCommand::exportTrades(const std::string& rom)
{
    writeJson(TradeSnapshot::load(files_, rom));
}

void TradesCommand::writeJson(const TradeSnapshot& snapshot)
{
    out_ << TradeJson::document(snapshot).dump(
        2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
         << '\n';
}

void TradesCommand::set(const std::string& rom, const SetOptions& options)
{
    if (options.fields.empty() && options.ivs.empty() && options.nature.empty() && !options.shiny
        && !options.notShiny && !options.nickname && !options.trainer)
        throw CommandFailure(kUsage, "set: give at least one field to set (see set --help)");
    const TradeSnapshot snapshot = TradeSnapshot::load(files_, rom);
    TradeChange change(snapshot, options.trade);
    std::vector<std::string> errors;
    const auto take = [&](RecordField field, const std::string& text) {
        const auto parsed = FieldInput::fromText(field, text);
        if (parsed.value)
            change.set(field, *parsed.value);
        else
            errors.push_back(
                optionNames(field).substr(0, optionNames(field).find(',')) + ": " + parsed.error);
    };
    for (const auto& [field, text] : options.fields)
        take(field, text);
    if (!options.ivs.empty()) {
        static const RecordField kIvs[]
            = { RecordField::IvHp, RecordField::IvAttack, RecordField::IvDefense,
                  RecordField::IvSpeed, RecordField::IvSpAtk, RecordField::IvSpDef };
        std::vector<std::string> parts;
        std::stringstream list(options.ivs);
        for (std::string part; std::getline(list, part, ',');)
            parts.push_back(part);
        if (parts.size() != 6 || options.ivs.back() == ',') {
            errors.push_back("--ivs: give six numbers separated by commas, HP,Attack,Defense,"
                             "Speed,SpAtk,SpDef, each 0 to 31");
        } else {
            for (std::size_t i = 0; i < parts.size(); ++i)
                take(kIvs[i], parts[i]);
        }
    }
    const auto ids = [&change] {
        return std::make_pair(static_cast<std::uint16_t>(change.values().value(RecordField::Id)),
            static_cast<std::uint16_t>(change.values().value(RecordField::SecretId)));
    };
    if (!options.nature.empty() && errors.empty()) {
        const auto nature = FieldInput::nature(options.nature);
        if (!nature.value) {
            errors.push_back("--nature: " + nature.error);
        } else {
            const auto [id, secret] = ids();
            const auto picked
                = Personality::withNature(change.values().value(RecordField::Personality), id,
                    secret, static_cast<int>(*nature.value));
            if (picked)
                change.set(RecordField::Personality, *picked);
            else
                errors.push_back("--nature: no personality value at or above the current one has "
                                 "that nature and the same shininess");
        }
    }
    if ((options.shiny || options.notShiny) && errors.empty()) {
        const auto [id, secret] = ids();
        const auto picked = Personality::withShininess(
            change.values().value(RecordField::Personality), id, secret, options.shiny);
        if (picked)
            change.set(RecordField::Personality, *picked);
        else
            errors.push_back(std::string(options.shiny ? "--shiny" : "--not-shiny")
                + ": no personality value at or above the current one has that shininess and "
                  "the same nature");
    }
    if (options.nickname) {
        if (auto why = change.setNickname(*options.nickname); !why.empty())
            errors.push_back("--nickname: " + why);
    }
    if (options.trainer) {
        if (auto why = change.setTrainerName(*options.trainer); !why.empty())
            errors.push_back("--trainer: " + why);
    }
    if (!errors.empty()) {
        std::string message
            = "trade " + std::to_string(options.trade) + " was not changed; nothing was written:";
        for (const auto& error : errors)
            message += "\n  " + error;
        throw CommandFailure(kRefused, message);
    }
    ChangeWriter(files_, snapshot, out_, err_).apply({ change }, options.dryRun);
}

std::string TradesCommand::readInput(const std::string& file)
{
    if (file == "-") {
        std::string text((std::istreambuf_iterator<char>(in_)), std::istreambuf_iterator<char>());
        if (in_.bad())
            throw CommandFailure(kIoFailure, "cannot read standard input");
        return text;
    }
    errno = 0;
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        throw CommandFailure(kIoFailure,
            "cannot open " + file + ": " + (errno ? std::strerror(errno) : "unknown reason"));
    std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad())
        throw CommandFailure(kIoFailure,
            "cannot read " + file + ": " + (errno ? std::strerror(errno) : "unknown reason"));
    return text;
}

void TradesCommand::import(const std::string& rom, const std::string& file, bool dryRun)
{
    const TradeSnapshot snapshot = TradeSnapshot::load(files_, rom);
    const std::string source = file == "-" ? std::string("standard input") : file;
    const std::string text = readInput(file);
    using json = nlohmann::ordered_json;
    // The parser keeps the last of two equal keys; a file that says two
    // things about one field is refused instead.
    std::vector<std::set<std::string>> keys;
    std::string duplicate;
    const json::parser_callback_t noDuplicates = [&](int, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::object_start)
            keys.emplace_back();
        else if (event == json::parse_event_t::object_end && !keys.empty())
            keys.pop_back();
        else if (event == json::parse_event_t::key && !keys.empty()
            && !keys.back().insert(parsed.get<std::string>()).second && duplicate.empty())
            duplicate = parsed.get<std::string>();
        return true;
    };
    json document;
    try {
        document = json::parse(text, noDuplicates);
    } catch (const json::parse_error& e) {
        throw CommandFailure(
            kRefused, source + " is not JSON (" + e.what() + "); nothing was written.");
    }
    if (!duplicate.empty())
        throw CommandFailure(kRefused,
            source + " gives the key \"" + duplicate
                + "\" twice in one object; nothing was written.");
    const auto changes = TradeJson::plan(document, snapshot, source);
    ChangeWriter(files_, snapshot, out_, err_).apply(changes, dryRun);
}

void TradesCommand::acceptedForRaw(const std::string& rom)
{
    refuseUnlessAccepted(rom, TradeRom::open(files_, rom));
}

void TradesCommand::refuseUnlessAccepted(const std::string& rom, const TradeRom::Opened& opened)
{
    if (opened.status == TradeRom::Opened::Status::Failed)
        throw CommandFailure(kIoFailure, opened.error ? opened.error->description : rom);
    if (opened.status == TradeRom::Opened::Status::Refused)
        throw CommandFailure(kRefused,
            rom + " is not a Pokémon Diamond or Pearl ROM"
                + (opened.gameCode.empty() ? std::string(": it holds no game code")
                                           : ": its game code is \"" + opened.gameCode + "\"")
                + ". Nothing was read or written.");
}

namespace {

    // Requests outside the file or bad hex are the input's fault; the rest is
    // the system's.
    int exitFor(int number)
    {
        switch (number) {
        case FileError::TypeMismatch:
        case FileError::InputPastEnd:
        case FileError::BadFilePosition:
        case FileError::WritePastEnd:
            return kRefused;
        default:
            return kIoFailure;
        }
    }

} // namespace

void TradesCommand::readBytes(
    const std::string& rom, const std::string& offset, const std::string& count)
{
    const std::int32_t at = rawNumber(offset, "OFFSET");
    const std::int32_t length = rawNumber(count, "COUNT");
    acceptedForRaw(rom);
    ErrorSink sink(err_);
    const std::string text = HexFunctions(sink, files_).ReadHex(rom, at, length);
    if (sink.reported())
        throw CommandFailure(
            static_cast<ExitCode>(exitFor(sink.lastNumber())), "nothing was read.");
    out_ << text << '\n';
}

void TradesCommand::writeBytes(
    const std::string& rom, const std::string& offset, const std::string& hex, bool force)
{
    const std::int32_t at = rawNumber(offset, "OFFSET");
    if (hex.empty())
        throw CommandFailure(kUsage, "HEX must hold at least one hex digit");
    if (at < kProtectedEnd && !force)
        throw CommandFailure(kRefused,
            "bytes 0x0000 to 0x3FFF hold the ROM's header and are not written without --force. "
            "Nothing was written.");
    // The game code is checked on the descriptor that writes, under a lock on
    // the bytes written: they go to the file that was checked or nowhere.
    std::unique_ptr<RomFile> file;
    if (auto failure = files_.open(rom, FileSystem::Mode::ReadWrite, file))
        throw CommandFailure(kIoFailure, failure->description + " Nothing was written.");
    // A position before the start is the write's own refusal (Error 63).
    if (at >= 0) {
        const auto length = static_cast<std::int64_t>((hex.size() + 1) / 2);
        if (auto failure = file->lock(at, length))
            throw CommandFailure(kIoFailure, failure->description + " Nothing was written.");
    }
    refuseUnlessAccepted(rom, TradeRom::identify(*file));
    ErrorSink sink(err_);
    const bool written = HexFunctions(sink, files_).WriteHex(*file, at, hex);
    auto closed = file->close();
    if (sink.reported()) {
        const int number = sink.lastNumber();
        throw CommandFailure(static_cast<ExitCode>(exitFor(number)),
            number == FileError::TypeMismatch || number == FileError::WritePastEnd
                ? "nothing was written."
                : "the bytes may not have been written.");
    }
    if (closed)
        throw CommandFailure(
            kIoFailure, closed->description + " The bytes may not have been written.");
    if (!written)
        throw CommandFailure(kIoFailure, "the bytes may not have been written.");
}

} // namespace quendle
