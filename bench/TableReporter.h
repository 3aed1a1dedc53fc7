#pragma once

// std
#include <benchmark/benchmark.h>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace quendle {

// Prints Google Benchmark's usual console report and keeps every result, so
// that the end of the run can set each measure beside its floor in one table.
class TableReporter : public benchmark::ConsoleReporter {
public:
    explicit TableReporter(OutputOptions options)
        : ConsoleReporter(options)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override;

    // The table in Markdown, with the ratio of each measure to its floor.
    void printTable(std::ostream& out) const;

private:
    struct Result {
        double microseconds = -1; // per iteration; -1 when skipped
        double peakKiB = -1;
        std::string error;
    };
    const Result* find(const std::string& name) const;

    std::map<std::string, Result> results_;
};

} // namespace quendle
