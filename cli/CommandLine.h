#pragma once

// ours
#include "Command.h"

// std
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace CLI {
class App;
class ParseError;
}

namespace quendle {

// The command line of quendle-trades: the program's own options and one
// subcommand per command. A command declares its options only when the
// parse reaches its name, so a run builds the options of its own command
// alone; declareAll() builds every one, for the completions.
class CommandLine {
public:
    // With `first`, the first word of a command line that is no option:
    // when it names a command, only that command is added, since the
    // program's own options take no value and so that word can only be the
    // command (help lists the commands only when no command is named).
    explicit CommandLine(bool& quiet, const char* first = nullptr);
    // The first word of argv that is no option, or null: what CLI11 takes
    // for the command. Past "--" every word is an argument.
    static const char* firstWord(int argc, const char* const* argv);
    ~CommandLine();

    CLI::App& app() { return *app_; }
    // Parses argv; throws CLI11's errors. A command that declares options on
    // demand is parsed first with only those the line names, and again with
    // all of them if that fails, so that what is parsed, printed and
    // suggested is what a parse with every option declared gives.
    void parse(int argc, const char* const* argv);
    // Parses argv, and when the run ends there (help, the version, a usage
    // error) prints what it has to and gives the exit code.
    std::optional<int> parse(
        int argc, const char* const* argv, std::ostream& out, std::ostream& err);
    void declareAll();
    // In the order the help lists them.
    const std::vector<std::unique_ptr<Command>>& commands() const { return commands_; }
    const std::vector<CLI::App*>& subcommands() const { return subcommands_; }
    // The command the parse reached, or null.
    Command* chosen() const;

    // After a failed parse: the message for a first word that names no
    // command, or none.
    std::optional<std::string> unknownCommand() const;
    // After a failed parse: CLI11's message, with the option a mistyped one
    // most likely meant and where to read more.
    std::string failure(const CLI::ParseError& error) const;

private:
    std::unique_ptr<CLI::App> app_;
    std::vector<std::unique_ptr<Command>> commands_;
    std::vector<CLI::App*> subcommands_;
};

} // namespace quendle
