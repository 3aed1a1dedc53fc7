// ours
#include "CompletionScript.h"
#include "CommandLine.h"

// std
#include <algorithm>
#include <map>

// CLI11
#include <CLI/CLI.hpp>

namespace quendle {

namespace {

    // The long name wins, so an option declared as "--output,-o" gives "--output" and one with
    // only a short name gives "-o". The option must have one or the other: with no long name the
    // code takes the front of the short names unchecked, and an argument known only by its
    // position has neither.
    std::string firstName(const CLI::Option& option)
    {
        return option.get_lnames().empty() ? "-" + option.get_snames().front()
                                           : "--" + option.get_lnames().front();
    }

    // Turns what CLI11 holds for one command into the plain data the three scripts are written
    // from. A null command stands for the program itself: it has no offers, so each of its options
    // is left with Values::Anything.
    CompletionScript::Entry entryOf(const CLI::App& app, const Command* command)
    {
        // CLI11 knows nothing of what kind of value an option takes; the command's offers do, and
        // they name the option by its pointer. Two offers for one option leave the later one in
        // the map.
        std::map<const CLI::Option*, const Command::Offer*> offers;
        if (command) {
            for (const auto& offer : command->offers())
                offers[offer.option] = &offer;
        }
        CompletionScript::Entry entry { app.get_name(), app.get_description(), {}, {} };
        for (const CLI::Option* option : app.get_options()) {
            const auto offer = offers.find(option);
            const auto values
                = offer == offers.end() ? Command::Values::Anything : offer->second->values;
            // An argument is recognised by having a positional name and never reaches the options.
            // A string or an int expects one value, so `many` stays false; a vector expects a
            // large maximum, and a negative one is read as unbounded too.
            if (option->get_positional()) {
                entry.arguments.push_back({ option->get_name(true), values,
                    option->get_expected_max() > 1 || option->get_expected_max() < 0 });
                continue;
            }
            // CLI11 adds the help option to each command by itself. It is dropped here because the
            // scripts write their own help entry, and it would otherwise be offered twice.
            if (option == app.get_help_ptr())
                continue;
            CompletionScript::Option out;
            for (const std::string& name : option->get_lnames())
                out.names.push_back("--" + name);
            for (const std::string& name : option->get_snames())
                out.names.push_back("-" + name);
            // A flag expects no value, so its maximum is 0. Anything else makes the scripts treat
            // the following word as this option's value.
            out.valued = option->get_expected_max() != 0;
            out.help = option->get_description();
            out.values = values;
            if (offer != offers.end())
                out.words = offer->second->words;
            // One name is enough to identify an excluded option. Of the three scripts, only the
            // zsh one uses these.
            for (const CLI::Option* other : option->get_excludes())
                out.excludes.push_back(firstName(*other));
            entry.options.push_back(out);
        }
        return entry;
    }

    // Text between single quotes, for both zsh and fish.
    std::string quoted(const std::string& text, const char* quote)
    {
        std::string out = "'";
        for (char c : text)
            out += c == '\'' ? std::string(quote) : std::string(1, c);
        return out + "'";
    }

    // The separator goes before a word once something has been written, so there is none at either
    // end and an empty list gives an empty string.
    std::string joined(const std::vector<std::string>& words, const char* between = " ")
    {
        std::string out;
        for (const auto& word : words)
            out += (out.empty() ? "" : between) + word;
        return out;
    }

    // Null means the value is not a file of a known kind. Callers test for that first and only
    // then look at Values::Words, so a new file kind added here reaches all three scripts without
    // further changes.
    const char* suffix(Command::Values values)
    {
        switch (values) {
        case Command::Values::RomFile:
            return "nds";
        case Command::Values::JsonFile:
            return "json";
        case Command::Values::PatchFile:
            return "bps";
        default:
            return nullptr;
        }
    }

    const char* const kHeader = "made at build time from the options its commands declare";

} // namespace

// The commands must be declared before anything is read: until then a command may hold no options,
// and its entry would come out empty without any error.
CompletionScript::CompletionScript(CommandLine& line)
{
    line.declareAll();
    program_ = entryOf(line.app(), nullptr);
    // entryOf left the program's help out, so it is put back by hand, first in the list. The
    // commands get theirs as fixed text within each script instead.
    program_.options.insert(program_.options.begin(),
        Option { { "--help", "-h" }, false, "Print the help and exit", {}, {}, {} });
    // Relies on commands() and subcommands() running in step: index i must be the same command in
    // both, or the options of one would be paired with the offers of another.
    for (std::size_t i = 0; i < line.commands().size(); ++i)
        commands_.push_back(entryOf(*line.subcommands()[i], line.commands()[i].get()));
}

// Each name gets its own line, so an option with a long and a short name gives two. The help of a
// command does not appear, since its entry leaves it out.
std::string CompletionScript::optionList() const
{
    std::string out;
    for (const auto& option : program_.options) {
        for (const auto& name : option.names)
            out += "- " + name + "\n";
    }
    for (const auto& entry : commands_) {
        for (const auto& option : entry.options) {
            for (const auto& name : option.names)
                out += entry.name + " " + name + "\n";
        }
    }
    return out;
}

// Writes one branch of the script's `case $command in` for each command, setting the three
// variables that the rest of the bash function reads.
std::string CompletionScript::bashCommandCases() const
{
    std::string out;
    for (const auto& entry : commands_) {
        std::vector<std::string> flags;
        std::vector<std::string> valued;
        // The split decides how the script counts arguments: after a name in `valued` it skips the
        // next word, after one in `flags` it does not.
        for (const auto& option : entry.options)
            for (const auto& name : option.names)
                (option.valued ? valued : flags).push_back(name);
        // One word per argument, in the order declared, since the script picks by index. Two ROMs
        // give "nds nds", one or more patches "bps+", and a repeated argument of no known kind
        // "-+".
        std::vector<std::string> arguments;
        for (const auto& argument : entry.arguments) {
            const char* kind = suffix(argument.values);
            arguments.push_back(std::string(kind ? kind : "-") + (argument.many ? "+" : ""));
        }
        out += "        " + entry.name + ")\n            flags=\"" + joined(flags)
            + "\"\n            valued=\"" + joined(valued) + "\"\n            arguments=\""
            + joined(arguments) + "\"\n            ;;\n";
    }
    return out;
}

// Writes the branches of `case $prev in`, which complete the value of the option just before the
// cursor.
std::string CompletionScript::bashValueCases() const
{
    // One case a value list; the same option means the same in every command.
    std::map<std::string, std::string> cases;
    // The key is itself the case pattern, such as "--output | -o", so an option several commands
    // share with the same names yields a single branch, and the last command's action is the one
    // kept. An option with no action gets no branch; the script then finds it in `valued` and
    // offers nothing.
    for (const auto& entry : commands_) {
        for (const auto& option : entry.options) {
            std::string action;
            if (const char* kind = suffix(option.values))
                action = std::string("_filedir ") + kind;
            else if (option.values == Command::Values::Words)
                action = "COMPREPLY=($(compgen -W \"" + joined(option.words) + "\" -- \"$cur\"))";
            if (!action.empty())
                cases[joined(option.names, " | ")] = action;
        }
    }
    std::string out;
    for (const auto& [names, action] : cases)
        out += "        " + names + ")\n            " + action
            + "\n            return\n            ;;\n";
    return out;
}

// Only the command names, the program's options and the two sets of cases vary; the rest of the
// function is fixed text. It finds the command first, then completes a value, an option or an
// argument, in that order.
std::string CompletionScript::bash() const
{
    std::vector<std::string> names;
    for (const auto& entry : commands_)
        names.push_back(entry.name);
    std::vector<std::string> own;
    for (const auto& option : program_.options)
        own.insert(own.end(), option.names.begin(), option.names.end());
    // `_init_completion -s` splits "--output=fo" into prev "--output" and cur "fo", so the value
    // cases serve both spellings; `$split && return` ends the rest. The first word without a dash
    // is the command, which holds only while the program's own options take no value. `n` then
    // counts the arguments already given: with kinds "nds bps+", n=0 offers .nds and n=1 or more
    // offers .bps, while with "nds nds" n=2 offers nothing, as the last kind has no "+".
    return std::string("# bash completion for quendle-trades, ") + kHeader
        + "   -*- shell-script -*-\n\n"
          "_quendle_trades()\n{\n"
          "    local cur prev words cword split\n"
          "    _init_completion -s -n : || return\n\n"
          "    local commands=\""
        + joined(names)
        + "\"\n"
          "    local i command=\"\" command_at=0\n"
          "    for ((i = 1; i < cword; i++)); do\n"
          "        if [[ ${words[i]} != -* ]]; then\n"
          "            command=${words[i]}\n"
          "            command_at=$i\n"
          "            break\n"
          "        fi\n"
          "    done\n\n"
          "    if [[ -z $command ]]; then\n"
          "        if [[ $cur == -* ]]; then\n"
          "            COMPREPLY=($(compgen -W \""
        + joined(own)
        + "\" -- \"$cur\"))\n"
          "        else\n"
          "            COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\"))\n"
          "        fi\n"
          "        return\n"
          "    fi\n\n"
          "    # Options that take no value, those that take the next word, and what\n"
          "    # each argument is: a file of a kind (+ for one or more), or - for anything.\n"
          "    local flags valued arguments\n"
          "    case $command in\n"
        + bashCommandCases()
        + "        *) return ;;\n"
          "    esac\n\n"
          "    case $prev in\n"
        + bashValueCases()
        + "    esac\n"
          "    # A species, an item, a number or a name: nothing to offer.\n"
          "    [[ \" $valued \" == *\" $prev \"* ]] && return\n"
          "    $split && return\n\n"
          "    if [[ $cur == -* ]]; then\n"
          "        COMPREPLY=($(compgen -W \"$flags $valued -h --help\" -- \"$cur\"))\n"
          "        return\n"
          "    fi\n\n"
          "    # Which argument of the command this is, options and their values left out.\n"
          "    local n=0\n"
          "    for ((i = command_at + 1; i < cword; i++)); do\n"
          "        if [[ ${words[i]} == --*=* ]]; then\n"
          "            continue\n"
          "        elif [[ ${words[i]} == -* ]]; then\n"
          "            [[ \" $valued \" == *\" ${words[i]} \"* ]] && ((i++))\n"
          "        else\n"
          "            ((n++))\n"
          "        fi\n"
          "    done\n"
          "    local kinds=($arguments) kind\n"
          "    ((${#kinds[@]})) || return\n"
          "    if ((n < ${#kinds[@]})); then\n"
          "        kind=${kinds[n]}\n"
          "    else\n"
          "        kind=${kinds[${#kinds[@]} - 1]}\n"
          "        [[ $kind == *+ ]] || return\n"
          "    fi\n"
          "    [[ ${kind%+} != - ]] && _filedir \"${kind%+}\"\n"
          "} &&\n"
          "    complete -F _quendle_trades quendle-trades\n\n"
          "# ex: filetype=sh\n";
}

std::string CompletionScript::zshCommand(const Entry& entry) const
{
    // The braces stand outside the quotes so that zsh expands them into two specs, one for -h and
    // one for --help. "(- *)" stops offering everything else once help is given.
    std::string out = "    " + entry.name + ")\n        _arguments \\\n"
        + "            '(- *)'{-h,--help}'[print the help of the command and exit]' \\\n";
    for (const auto& option : entry.options) {
        std::string help = option.help;
        // Brackets and colons delimit the parts of an _arguments spec, so each gets a backslash:
        // "Slot [1:4]" becomes "Slot \[1\:4\]". The step of 2 passes both the backslash and the
        // character it escapes; a smaller one would find the same character again without end.
        for (std::size_t at = 0; (at = help.find_first_of("[]:", at)) != std::string::npos; at += 2)
            help.insert(at, "\\");
        // An option with two names lists both as excluded, so that after -o zsh no longer offers
        // --output. With a single name this is not needed, as _arguments offers a given option
        // only once.
        std::vector<std::string> excluded = option.excludes;
        if (option.names.size() > 1)
            excluded.insert(excluded.end(), option.names.begin(), option.names.end());
        // In the file pattern, (#i) makes the suffix match in either case, and (-.) keeps regular
        // files, following symbolic links. A valued option with nothing to offer still needs
        // ":value:", or zsh would take it for a flag.
        std::string action;
        if (const char* kind = suffix(option.values))
            action = std::string(":file:_files -g \"*.(#i)") + kind + "(-.)\"";
        else if (option.values == Command::Values::Words)
            action = ":value:(" + joined(option.words) + ")";
        else if (option.valued)
            action = ":value:";
        const std::string exclusion = excluded.empty() ? "" : "(" + joined(excluded) + ")";
        // Each name becomes its own spec, as in '(--output -o)--output=[help]:file:...'. The "="
        // lets the value follow either after an equals sign or as the next word.
        for (const auto& name : option.names)
            out += "            "
                + quoted(exclusion + name + (option.valued ? "=" : "") + "[" + help + "]" + action,
                    "'\\''")
                + " \\\n";
    }
    // zsh counts arguments from 1. A repeated one is written as "*" and uses up no number: one ROM
    // followed by several files gives "1:" and then "*:".
    int position = 1;
    for (const auto& argument : entry.arguments) {
        std::string line = argument.many ? "*" : std::to_string(position++);
        line += ":" + argument.name + ":";
        if (const char* kind = suffix(argument.values))
            line += std::string("_files -g \"*.(#i)") + kind + "(-.)\"";
        out += "            " + quoted(line, "'\\''") + " \\\n";
    }
    // The specs above each end in a backslash, so this line finishes the same _arguments call.
    // Without it the last continuation would swallow the ";;".
    return out + "            && ret=0\n        ;;\n";
}

std::string CompletionScript::zsh() const
{
    std::string commands;
    for (const auto& entry : commands_)
        commands += "        " + quoted(entry.name + ":" + entry.summary, "'\\''") + "\n";
    std::string out
        = std::string("#compdef quendle-trades\n\n# zsh completion for quendle-trades, ") + kHeader
        + "\n\nlocal curcontext=$curcontext state state_descr line ret=1\n"
          "typeset -A opt_args\n\n"
          "_arguments -C \\\n";
    for (const auto& option : program_.options) {
        // --quiet excludes only its own names, so a command can still follow it. The program's
        // other options get "(- *)", after which zsh offers nothing more.
        std::string exclusion = option.names[0] == "--quiet" || option.names[0] == "-q"
            ? "(" + joined(option.names) + ")"
            : "(- *)";
        for (const auto& name : option.names)
            out += "    " + quoted(exclusion + name + "[" + option.help + "]", "'\\''") + " \\\n";
    }
    // The double colon in '*::argument' makes zsh narrow `words` to the command and what follows
    // it. That is why $words[1] is the command's name in the case below, and why the positions in
    // zshCommand start after it.
    out += "    '1:command:->command' \\\n"
           "    '*::argument:->argument' && ret=0\n\n"
           "case $state in\n"
           "command)\n"
           "    local -a commands\n"
           "    commands=(\n"
        + commands
        + "    )\n"
          "    _describe -t commands 'quendle-trades command' commands && ret=0\n"
          "    ;;\n"
          "argument)\n"
          "    curcontext=${curcontext%:*:*}:quendle-trades-$words[1]:\n"
          "    case $words[1] in\n";
    for (const auto& entry : commands_)
        out += zshCommand(entry);
    return out + "    esac\n    ;;\nesac\n\nreturn ret\n";
}

// The condition is put in single quotes, so fish evaluates it at completion time and expands no
// variable in it on loading. Names lose their dashes: "--output" and "-o" become "-l output -s o".
std::string CompletionScript::fishOption(const std::string& condition, const Option& option) const
{
    std::string out = "complete -c quendle-trades -n " + quoted(condition, "\\'");
    for (const auto& name : option.names)
        out += (name.substr(0, 2) == "--" ? " -l " + name.substr(2) : " -s " + name.substr(1));
    // -r says a value must follow, and -k keeps the order __fish_complete_suffix returns. -x also
    // rules out file names, which suits word lists and free text; a flag gets none of these.
    if (const char* kind = suffix(option.values))
        out += std::string(" -r -k -a '(__fish_complete_suffix .") + kind + ")'";
    else if (option.values == Command::Values::Words)
        out += " -x -a " + quoted(joined(option.words), "\\'");
    else if (option.valued)
        out += " -x";
    return out + " -d " + quoted(option.help, "\\'") + "\n";
}

std::string CompletionScript::fish() const
{
    std::vector<std::string> names;
    std::vector<std::string> valued;
    for (const auto& entry : commands_) {
        names.push_back(entry.name);
        for (const auto& option : entry.options) {
            for (const auto& name : option.names) {
                // The script strips the leading "--" from a word before looking it up, so the long
                // names are stored without it. The list is shared by all commands, and the search
                // keeps each name in it once.
                if (option.valued && name.substr(0, 2) == "--"
                    && std::find(valued.begin(), valued.end(), name.substr(2)) == valued.end())
                    valued.push_back(name.substr(2));
            }
        }
    }
    // The generated function answers whether the cursor stands at a given argument. "1" holds when
    // exactly one argument precedes it, "1+" when at least one does. It fails when the first word
    // without a dash is another command, or when the word before the cursor is an option still
    // waiting for its value.
    std::string out = std::string("# fish completion for quendle-trades, ") + kHeader
        + "\n\nset -l commands " + joined(names) + "\nset -l valued " + joined(valued)
        + "\n\n"
          "# How many arguments the command already has, options and their values left\n"
          "# out; \"argument 0\" is the first after the command's name.\n"
          "function __quendle_trades_argument -a command wanted\n"
          "    set -l valued $argv[3..-1]\n"
          "    set -l tokens (commandline -opc)\n"
          "    set -l seen 0\n"
          "    set -l count 0\n"
          "    set -l skip 0\n"
          "    for token in $tokens[2..-1]\n"
          "        if test $skip = 1\n"
          "            set skip 0\n"
          "        else if test $seen = 0\n"
          "            if not string match -q -- '-*' $token\n"
          "                test \"$token\" = \"$command\"; or return 1\n"
          "                set seen 1\n"
          "            end\n"
          "        else if string match -q -- '--*=*' $token\n"
          "        else if string match -q -- '-*' $token\n"
          "            contains -- (string replace -r '^--' '' -- $token) $valued; and set skip 1\n"
          "        else\n"
          "            set count (math $count + 1)\n"
          "        end\n"
          "    end\n"
          "    test $seen = 1; or return 1\n"
          "    test $skip = 0; or return 1\n"
          "    switch $wanted\n"
          "        case '*+'\n"
          "            test $count -ge (string trim -c + -- $wanted)\n"
          "        case '*'\n"
          "            test $count -eq $wanted\n"
          "    end\n"
          "end\n\n"
          "complete -c quendle-trades -f\n\n"
          "# Before the command.\n"
          "set -l first \"not __fish_seen_subcommand_from $commands\"\n";
    // The names are spelled out rather than written as $commands: that variable is local to the
    // loading of the script and would be gone by the time the quoted condition is evaluated.
    for (const auto& option : program_.options)
        out += fishOption("not __fish_seen_subcommand_from " + joined(names), option);
    for (const auto& entry : commands_)
        out += "complete -c quendle-trades -n $first -a " + entry.name + " -d "
            + quoted(entry.summary, "\\'") + "\n";
    // The entries leave help out, so this one line offers it for all commands. Its condition is in
    // double quotes, which puts the command names in while the script loads.
    out += "complete -c quendle-trades -n \"__fish_seen_subcommand_from $commands\" -s h -l help "
           "-d 'Print the help of the command and exit'\n";
    for (const auto& entry : commands_) {
        out += "\n# " + entry.name + "\n";
        int position = 0;
        for (const auto& argument : entry.arguments) {
            const char* kind = suffix(argument.values);
            // Positions count from 0 here, unlike in zsh. The number advances even for an argument
            // that gets no line of its own, so those after it keep their true place.
            const std::string at = std::to_string(position++) + (argument.many ? "+" : "");
            if (kind)
                out += "complete -c quendle-trades -n \"__quendle_trades_argument " + entry.name
                    + " " + at + " $valued\" -k -a '(__fish_complete_suffix ." + kind + ")'\n";
        }
        for (const auto& option : entry.options)
            out += fishOption("__fish_seen_subcommand_from " + entry.name, option);
    }
    return out;
}

} // namespace quendle
