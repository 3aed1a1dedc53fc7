#pragma once

// ours
#include "CommitResult.h"
#include "RomHandle.h"

// std
#include <ostream>
#include <string>
#include <vector>

namespace quendle {

// Tells what a commit of `set`, `import` or `apply` came to: one line per
// change on `out` (the same for a dry run and a real one), and on `err` the
// outcome, or the failure with what it left behind as a CommandFailure.
class ChangeReport {
public:
    struct Streams {
        std::ostream& out;
        std::ostream& err;
        bool quiet = false;
    };

    // Throws CommandFailure for anything but a save, an unchanged ROM or a
    // dry run.
    // What the commit found on its way (a journal rolled back or set aside).
    static void notices(const CommitResult& result, const std::string& path, std::ostream& err);
    static void tell(const CommitResult& result, const RomHandle& rom, Streams streams);

    // "trade 2: offered_species 441 (Chatot) -> 25 (Pikachu)", one a change.
    static void lines(const CommitResult& result, const RomHandle& rom, std::ostream& out);

    // The texts of other trades' words to change too, as BANK:ENTRY; throws
    // CommandFailure (usage) for another form.
    static void includeTexts(const std::vector<std::string>& texts, ChangeSet& changes);

    // The exit code and message of a commit that did not end well.
    static int exitCode(const CommitResult& result);
    static std::string failure(const CommitResult& result, const std::string& path);
};

} // namespace quendle
