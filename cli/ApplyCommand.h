#pragma once

// ours
#include "FileSystem.h"

// std
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace quendle {

// `apply CHANGES.json ROM...`: one change set, read once, applied to many ROMs,
// each in a transaction of its own. One line a ROM on standard output; the
// exit code is the worst of them.
class ApplyCommand {
public:
    struct Options {
        std::string document;
        std::vector<std::string> roms;
        bool dryRun = false;
        bool quiet = false;
        bool dialogue = true;
    };

    static int run(FileSystem& files, const Options& options, std::istream& in, std::ostream& out,
        std::ostream& err);
};

} // namespace quendle
