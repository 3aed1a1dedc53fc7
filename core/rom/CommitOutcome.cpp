// ours
#include "CommitOutcome.h"

// std
#include <utility>

namespace quendle {

// `error` stays empty and `romChanged` false, so wrote() is false for a refusal.
CommitResult CommitOutcome::refused(CommitResult::Reason reason, std::string message)
{
    CommitResult out;
    out.status = CommitResult::Status::Refused;
    out.reason = reason;
    out.message = std::move(message);
    return out;
}

// `reason` stays None and `romChanged` false, so this suits only failures that left the ROM's
// bytes alone.
CommitResult CommitOutcome::failed(std::optional<FileError> error, std::string message)
{
    CommitResult out;
    out.status = CommitResult::Status::Failed;
    out.error = std::move(error);
    out.message = std::move(message);
    return out;
}

CommitResult CommitOutcome::unwritten(std::optional<FileError> error)
{
    return failed(std::move(error), "Nothing was written.");
}

CommitResult CommitOutcome::dialogueRefused(int trade, int bank, const std::string& why)
{
    CommitResult out = refused(CommitResult::Reason::Dialogue,
        "What the trader of trade " + std::to_string(trade)
            + " says cannot be kept in step with its species: " + why);
    // Set only here; in the other results built in this class the bank stays at -1.
    out.dialogueBank = bank;
    return out;
}

// Only 1 takes the singular, so 0 reads as "0 names".
std::string CommitOutcome::plural(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace quendle
