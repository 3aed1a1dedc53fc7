#pragma once

// ours
#include "Command.h"

// std
#include <string>

namespace quendle {

// `make-patch ORIGINAL EDITED -o PATCH`: the BPS patch that turns one ROM of
// a game into another. `apply-patch ROM PATCH -o NEW`: what a BPS patch,
// anyone's, makes of a ROM, into a new file; the ROM is only read.
class PatchCommand : public Command {
public:
    enum class Direction { Make, Apply };
    explicit PatchCommand(Direction direction)
        : direction_(direction)
    {
    }

    const char* name() const override
    {
        return direction_ == Direction::Make ? "make-patch" : "apply-patch";
    }
    std::string summary() const override;
    void declare(Declarations& command) override;
    int runAlone(FileSystem& files, std::istream& in, std::ostream& out, std::ostream& err,
        bool quiet) override;

private:
    Direction direction_;
    std::string first_; // ORIGINAL, or the ROM
    std::string second_; // EDITED, or the patch
    std::string output_;
};

} // namespace quendle
