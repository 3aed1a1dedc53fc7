#pragma once

// ours
#include "CommitResult.h"

// std
#include <cstddef>
#include <optional>
#include <string>

namespace quendle {

// The results a commit ends with before it writes, each in one place for
// every stage of the commit that ends with it.
class CommitOutcome {
public:
    static CommitResult refused(CommitResult::Reason reason, std::string message);
    static CommitResult failed(std::optional<FileError> error, std::string message = {});
    // Failed on the file layer before a byte was written.
    static CommitResult unwritten(std::optional<FileError> error);

    // What the trader of `trade` says, in `bank` of the message archive,
    // cannot be kept in step with its species; the programs each add how to
    // save the trade without it.
    static CommitResult dialogueRefused(int trade, int bank, const std::string& why);

    static std::string plural(std::size_t n, const char* one, const char* many);
};

} // namespace quendle
