#pragma once

// std
#include <chrono>
#include <string>
#include <vector>

namespace quendle {

// Runs a probe program and reads what it prints, timing each line from just
// before the spawn: the probes print "painted" when their window has drawn
// its first frame and "vmhwm <KiB>" when their steps are done. Their
// standard error is dropped.
class ChildProcess {
public:
    struct Line {
        std::string text;
        std::chrono::nanoseconds at; // since just before the spawn
    };
    struct Result {
        bool started = false;
        int exitStatus = -1; // -1 when it did not exit normally
        std::vector<Line> lines;

        // The value after "<key> " on the first line that starts so, or -1.
        long value(const std::string& key) const;
        // When the first line equal to `text` arrived, or -1 ns.
        std::chrono::nanoseconds timeOf(const std::string& text) const;
    };

    // `environment` entries (NAME=value) are added to this process's own.
    static Result run(
        const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});

    // The path of a program that lies beside the running one.
    static std::string besideSelf(const std::string& name);
};

} // namespace quendle
