#pragma once

// std
#include <benchmark/benchmark.h>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace quendle {

// Prints Google Benchmark's usual console report and keeps the paired
// figures each run hands over as counters, so that the end of the run can set
// every measure beside its floor in one Markdown table.
class TableReporter : public benchmark::ConsoleReporter {
public:
    explicit TableReporter(OutputOptions options)
        : ConsoleReporter(options)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override;

    // The table in Markdown: medians of both sides, the ratio's median with
    // its range over the rounds, and the aim.
    void printTable(std::ostream& out) const;

private:
    struct Result {
        bool measured = false;
        double program = 0;
        double floor = 0;
        double ratio = 0;
        double ratioMin = 0;
        double ratioMax = 0;
        int rounds = 0;
        std::string error;
    };

    std::map<std::string, Result> results_;
};

} // namespace quendle
