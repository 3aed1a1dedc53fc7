#pragma once

// ours
#include "ExitCode.h"

// std
#include <stdexcept>
#include <string>

namespace quendle {

// Ends a command: the message goes to standard error and the code is the
// program's exit status. Thrown before anything is written, or after a write
// with a message that says what was written.
class CommandFailure : public std::runtime_error {
public:
    CommandFailure(ExitCode code, const std::string& message);

    ExitCode code() const { return code_; }

private:
    ExitCode code_;
};

} // namespace quendle
