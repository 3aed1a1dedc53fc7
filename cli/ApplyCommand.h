#pragma once

// ours
#include "Command.h"

// std
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace quendle {

// `apply CHANGES.json ROM...`: one change set, read once, applied to many ROMs,
// each in a transaction of its own. One line a ROM on standard output; the
// exit code is the worst of them.
class ApplyCommand : public Command {
public:
    struct Options {
        std::string document;
        std::vector<std::string> roms;
    };

    const char* name() const override { return "apply"; }
    std::string summary() const override;
    void declare(Declarations& command) override;
    // The write options, as the line names them.
    bool declaresOnDemand() const override { return true; }
    int runAlone(FileSystem& files, std::istream& in, std::ostream& out, std::ostream& err,
        bool quiet) override;

private:
    Options options_;
    WriteOptions write_;
};

} // namespace quendle
