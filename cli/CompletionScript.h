#pragma once

// ours
#include "Command.h"

// std
#include <string>
#include <vector>

namespace quendle {

class CommandLine;

// The shell completions of quendle-trades, written from the options and
// arguments its commands declare, so that no option goes without one.
class CompletionScript {
public:
    struct Option {
        std::vector<std::string> names; // "--output", "-o"
        bool valued = false;
        std::string help;
        Command::Values values = Command::Values::Anything;
        std::vector<std::string> words;
        std::vector<std::string> excludes; // the first names of the options it excludes
    };
    struct Argument {
        std::string name;
        Command::Values values = Command::Values::Anything;
        bool many = false;
    };
    struct Entry {
        std::string name;
        std::string summary;
        std::vector<Option> options; // help left out
        std::vector<Argument> arguments;
    };

    // `line` with every command declared.
    explicit CompletionScript(CommandLine& line);

    std::string bash() const;
    std::string zsh() const;
    std::string fish() const;
    // Every command's options, "COMMAND OPTION" a line, and the program's
    // own as "- OPTION": what a test holds each script to.
    std::string optionList() const;

private:
    std::string bashCommandCases() const;
    std::string bashValueCases() const;
    std::string zshCommand(const Entry& entry) const;
    std::string fishOption(const std::string& condition, const Option& option) const;

    Entry program_;
    std::vector<Entry> commands_;
};

} // namespace quendle
