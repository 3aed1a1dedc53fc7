// ours
#include "CommandFailure.h"

namespace quendle {

// Keeps the exit code beside the message that what() returns.
CommandFailure::CommandFailure(ExitCode code, const std::string& message)
    : std::runtime_error(message)
    , code_(code)
{
}

} // namespace quendle
