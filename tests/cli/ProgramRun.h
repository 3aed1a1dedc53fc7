#pragma once

// std
#include <string>
#include <vector>

namespace quendle {

// One run of the built quendle-trades as a script would start it: arguments,
// text on standard input, and what came back.
class ProgramRun {
public:
    struct Result {
        int exitCode = -1;
        std::string out;
        std::string err;
    };

    // `stdoutPath` replaces the captured standard output (e.g. /dev/full).
    static Result run(const std::vector<std::string>& args, const std::string& input = {},
        const std::string& stdoutPath = {});
};

} // namespace quendle
