// ours
#include "CommandLine.h"
#include "ApplyCommand.h"
#include "DiffCommand.h"
#include "ExitCode.h"
#include "ImportCommand.h"
#include "NearestName.h"
#include "PatchCommand.h"
#include "RawCommand.h"
#include "RomWords.h"
#include "SetCommand.h"
#include "ShowCommand.h"
#include "Version.h"

// std
#include <algorithm>
#include <utility>

// CLI11
#include <CLI/CLI.hpp>

namespace quendle {

namespace {

    std::string listed(const std::vector<std::string>& words)
    {
        std::string list;
        for (std::size_t k = 0; k < words.size(); ++k)
            list += (k == 0 ? "" : k + 1 == words.size() ? " and " : ", ") + words[k];
        return list;
    }

    std::vector<std::string> optionNames(const CLI::App& app)
    {
        std::vector<std::string> names;
        for (const CLI::Option* option : app.get_options()) {
            for (const std::string& name : option->get_lnames())
                names.push_back("--" + name);
            for (const std::string& name : option->get_snames())
                names.push_back("-" + name);
        }
        return names;
    }

    template <class T, class... Arguments> std::unique_ptr<Command> made(Arguments... arguments)
    {
        return std::make_unique<T>(arguments...);
    }

} // namespace

const char* CommandLine::firstWord(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view word(argv[i]);
        if (word == "--")
            return nullptr;
        if (!word.empty() && word[0] != '-')
            return argv[i];
    }
    return nullptr;
}

CommandLine::CommandLine(bool& quiet, const char* first)
    // The description is worded only for the help that shows it.
    : app_(std::make_unique<CLI::App>(std::string(), "quendle-trades"))
{
    const std::string exitCodes = "Exit status: 0 done; 1 the ROM or the input was refused (not "
                                  "a ROM of these games, no trade file, a bad value); 2 usage "
                                  "error; 3 an I/O failure. See quendle-trades(1).\n";
    CLI::App& app = *app_;
    app.set_version_flag("-V,--version", std::string("quendle-trades ") + kVersion);
    app.require_subcommand(1);
    app.fallthrough();
    app.add_flag("-q,--quiet", quiet,
        "Print nothing but errors, and the data show, export and read print; a dry run still "
        "lists what it would change");
    app.footer(exitCodes);
    // Each command in the order the help lists them; only the one named is
    // made when a name is given: a subcommand costs about as much as a
    // show's own work.
    using Make = std::unique_ptr<Command> (*)();
    static const std::pair<std::string_view, Make> kCommands[] = {
        { "show", [] { return made<ShowCommand>(ShowCommand::Form::Show); } },
        { "export", [] { return made<ShowCommand>(ShowCommand::Form::Export); } },
        { "set", [] { return made<SetCommand>(); } },
        { "import", [] { return made<ImportCommand>(); } },
        { "apply", [] { return made<ApplyCommand>(); } },
        { "read", [] { return made<RawCommand>(RawCommand::Direction::Read); } },
        { "write", [] { return made<RawCommand>(RawCommand::Direction::Write); } },
        { "diff", [] { return made<DiffCommand>(); } },
        { "make-patch", [] { return made<PatchCommand>(PatchCommand::Direction::Make); } },
        { "apply-patch", [] { return made<PatchCommand>(PatchCommand::Direction::Apply); } },
    };
    const bool known = first
        && std::any_of(std::begin(kCommands), std::end(kCommands),
            [&](const auto& entry) { return entry.first == first; });
    for (const auto& [name, make] : kCommands) {
        if (!known || name == first)
            commands_.push_back(make());
    }
    for (const auto& command : commands_) {
        CLI::App* sub = app.add_subcommand(command->name(), command->summary());
        sub->footer(exitCodes);
        // Building a command's options costs more than the rest of a show:
        // only the command the parse reaches builds its own.
        Command* owner = command.get();
        // Once: a second parse of the same line finds them declared.
        sub->preparse_callback([owner, sub, declared = false](std::size_t) mutable {
            Declarations declarations(*sub);
            if (!std::exchange(declared, true))
                owner->declare(declarations);
        });
        subcommands_.push_back(sub);
    }
}

CommandLine::~CommandLine() = default;

void CommandLine::declareAll()
{
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        subcommands_[i]->preparse_callback({});
        Declarations declarations(*subcommands_[i]);
        commands_[i]->declare(declarations);
        commands_[i]->declareRest(declarations);
    }
}

void CommandLine::parse(int argc, const char* const* argv)
{
    Command* command = commands_.size() == 1 ? commands_.front().get() : nullptr;
    if (!command || !command->declaresOnDemand()) {
        app_->parse(argc, argv);
        return;
    }
    CLI::App& sub = *subcommands_.front();
    Declarations declarations(sub);
    // First the words that no option of the few takes, as CLI11 finds them.
    bool named = false;
    app_->allow_extras();
    sub.allow_extras();
    try {
        app_->parse(argc, argv);
        const std::vector<std::string> words = app_->remaining(true);
        // Every word placed: that is the parse every option would give.
        if (words.empty())
            return;
        command->declareNamed(declarations, words);
        named = true;
    } catch (const CLI::ParseError&) {
        // Help, the version, or a line that the few options cannot tell.
        command->declareRest(declarations);
    }
    app_->allow_extras(false);
    sub.allow_extras(false);
    app_->clear();
    try {
        app_->parse(argc, argv);
    } catch (const CLI::ParseError&) {
        if (!named)
            throw;
        // Told as with every option there, and a mistyped one compared with all.
        command->declareRest(declarations);
        app_->clear();
        app_->parse(argc, argv);
    }
}

Command* CommandLine::chosen() const
{
    for (std::size_t i = 0; i < subcommands_.size(); ++i) {
        if (subcommands_[i]->parsed())
            return commands_[i].get();
    }
    return nullptr;
}

std::optional<int> CommandLine::parse(
    int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    try {
        parse(argc, argv);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        if (const auto unknown = unknownCommand()) {
            err << "quendle-trades: " << *unknown << '\n';
            return kUsage;
        }
        // Help and the version.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            app_->description(
                "Read and set the in-game trades of " + RomWords::editedGames() + " ROMs.");
            return app_->exit(e, out, err) == 0 ? kDone : kUsage;
        }
        err << "quendle-trades: " << failure(e) << '\n';
        return kUsage;
    }
}

std::optional<std::string> CommandLine::unknownCommand() const
{
    // The program takes no argument of its own: with no command found, a
    // word left over is the command mistyped. CLI11 would only say that one
    // is required.
    if (chosen())
        return std::nullopt;
    for (const std::string& word : app_->remaining()) {
        if (word.empty() || word[0] == '-')
            continue;
        std::vector<std::string> names;
        for (const auto& command : commands_)
            names.emplace_back(command->name());
        const auto meant = NearestName::among(word, names);
        return "\"" + word + "\" is not a command"
            + (meant ? "; did you mean \"" + *meant + "\"?" : std::string("."))
            + " The commands are " + listed(names)
            + ". Run \"quendle-trades --help\" for how to use them.";
    }
    return std::nullopt;
}

std::string CommandLine::failure(const CLI::ParseError& error) const
{
    const Command* command = chosen();
    const CLI::App* sub = nullptr;
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        if (commands_[i].get() == command)
            sub = subcommands_[i];
    }
    std::string text = error.what();
    for (const std::string& word : app_->remaining(true)) {
        if (word.size() < 2 || word[0] != '-')
            continue;
        std::vector<std::string> names = optionNames(*app_);
        if (sub) {
            const auto own = optionNames(*sub);
            names.insert(names.end(), own.begin(), own.end());
        }
        if (const auto meant = NearestName::among(word.substr(0, word.find('=')), names))
            text += "; did you mean " + *meant + "?";
        break;
    }
    return text + " (see \"quendle-trades" + (command ? std::string(" ") + command->name() : "")
        + " --help\")";
}

} // namespace quendle
