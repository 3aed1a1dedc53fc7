#pragma once

namespace quendle {

// What a build script may rely on; the man page lists the same numbers.
enum ExitCode : int {
    kDone = 0,
    kRefused = 1, // no ROM of the games table, no trade file, a bad value or input file
    kUsage = 2, // the command line itself is wrong
    kIoFailure = 3, // the system failed a read or a write
};

} // namespace quendle
