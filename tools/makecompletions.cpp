// Writes the shell completions of quendle-trades from the options its
// commands declare: makecompletions FOLDER makes quendle-trades.bash,
// _quendle-trades, quendle-trades.fish and options.txt there.

// ours
#include "CommandLine.h"
#include "CompletionScript.h"

// std
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " FOLDER\n";
        return 2;
    }
    bool quiet = false;
    quendle::CommandLine line(quiet);
    const quendle::CompletionScript scripts(line);
    const std::string folder = argv[1];
    const std::pair<const char*, std::string> files[] = {
        { "quendle-trades.bash", scripts.bash() },
        { "_quendle-trades", scripts.zsh() },
        { "quendle-trades.fish", scripts.fish() },
        { "options.txt", scripts.optionList() },
    };
    for (const auto& [name, text] : files) {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out << text;
        if (!out.flush()) {
            std::cerr << argv[0] << ": cannot write " << folder << "/" << name << '\n';
            return 1;
        }
    }
    return 0;
}
