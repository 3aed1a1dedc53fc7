#pragma once

// ours
#include "Command.h"

// std
#include <string>

namespace quendle {

// `diff A B`: every field, name and dialogue text that differs between two
// ROMs of one game, trade by trade. Its exit status is diff(1)'s: 0 for no
// differences, 1 for some, 2 for trouble.
class DiffCommand : public Command {
public:
    static constexpr int kSame = 0;
    static constexpr int kDiffer = 1;
    static constexpr int kTrouble = 2;

    const char* name() const override { return "diff"; }
    std::string summary() const override;
    void declare(Declarations& command) override;
    int runAlone(FileSystem& files, std::istream& in, std::ostream& out, std::ostream& err,
        bool quiet) override;

private:
    std::string first_;
    std::string second_;
    bool json_ = false;
};

} // namespace quendle
