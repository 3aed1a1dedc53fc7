// ours
#include "TableReporter.h"

// std
#include <cstdio>

namespace quendle {

namespace {

    double toMicroseconds(double value, benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond:
            return value / 1e3;
        case benchmark::kMicrosecond:
            return value;
        case benchmark::kMillisecond:
            return value * 1e3;
        case benchmark::kSecond:
            return value * 1e6;
        }
        return value;
    }

    std::string format(const char* pattern, double value)
    {
        char text[64];
        std::snprintf(text, sizeof text, pattern, value);
        return text;
    }

    std::string time(double microseconds)
    {
        if (microseconds < 0)
            return "(not measured)";
        if (microseconds >= 1000)
            return format("%.1f ms", microseconds / 1000);
        return format("%.1f µs", microseconds);
    }

    std::string memory(double kib) { return kib < 0 ? "(not measured)" : format("%.0f KiB", kib); }

    std::string ratio(double value, double floor)
    {
        return value < 0 || floor <= 0 ? "–" : format("%.2f", value / floor);
    }

} // namespace

void TableReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        if (run.run_type != Run::RT_Iteration)
            continue;
        Result result;
        if (run.error_occurred) {
            result.error = run.error_message;
        } else {
            result.microseconds = toMicroseconds(run.GetAdjustedRealTime(), run.time_unit);
            const auto peak = run.counters.find("peak_KiB");
            if (peak != run.counters.end())
                result.peakKiB = peak->second.value;
        }
        // Names carry the run's settings after the first slash that follows
        // the case name ("peakMemory/core_floor/iterations:3/manual_time").
        std::string name = run.benchmark_name();
        for (const char* suffix : { "/iterations:", "/manual_time", "/real_time" }) {
            const auto at = name.find(suffix);
            if (at != std::string::npos)
                name.erase(at);
        }
        results_[name] = result;
    }
    ConsoleReporter::ReportRuns(runs);
}

const TableReporter::Result* TableReporter::find(const std::string& name) const
{
    const auto found = results_.find(name);
    return found == results_.end() ? nullptr : &found->second;
}

void TableReporter::printTable(std::ostream& out) const
{
    static const Result missing;
    auto get = [&](const char* name) -> const Result& {
        const Result* r = find(name);
        return r ? *r : missing;
    };
    auto timeRow = [&](const std::string& what, const char* name, const std::string& floorWhat,
                       const char* floorName) {
        const Result& r = get(name);
        const Result& f = get(floorName);
        out << "| " << what << " | " << time(r.microseconds) << " | " << floorWhat << ": "
            << time(f.microseconds) << " | " << ratio(r.microseconds, f.microseconds) << " |\n";
    };
    auto memoryRow = [&](const std::string& what, const char* name, const std::string& floorWhat,
                         const char* floorName) {
        const Result& r = get(name);
        const Result& f = get(floorName);
        out << "| " << what << " | " << memory(r.peakKiB) << " | " << floorWhat << ": "
            << memory(f.peakKiB) << " | " << ratio(r.peakKiB, f.peakKiB) << " |\n";
    };

    out << "| Measure | Quendle | Floor (same run) | Ratio |\n";
    out << "|---|---|---|---|\n";
    timeRow("Select a trade, 64 MiB ROM", "SelectTrade", "open + pread of the record + close",
        "FloorRead");
    timeRow("Save a trade, 64 MiB ROM", "SaveTrade", "open + pwrite of the record + close",
        "FloorWrite");
    timeRow("Save a trade, 64 MiB ROM", "SaveTrade",
        "open + pwrite of the record + fdatasync + close", "FloorWriteSync");
    memoryRow("Peak memory, model: open, select, save, 64 MiB ROM", "peakMemory/core_64MiB",
        "same probe doing nothing", "peakMemory/core_floor");
    memoryRow("Peak memory, model: open, select, save, 4 GiB sparse ROM", "peakMemory/core_4GiB",
        "same probe doing nothing", "peakMemory/core_floor");
    memoryRow("Peak memory, editor window: open, select, save, 64 MiB ROM",
        "peakMemory/window_editor_64MiB", "bare Qt window with a menu bar",
        "peakMemory/window_bare");
    memoryRow("Peak memory, editor window: open, select, save, 4 GiB sparse ROM",
        "peakMemory/window_editor_4GiB", "bare Qt window with a menu bar",
        "peakMemory/window_bare");
    timeRow("Process start to main window shown", "timeToShown/editor",
        "bare Qt window with a menu bar", "timeToShown/bare");

    for (const auto& [name, result] : results_) {
        if (!result.error.empty())
            out << "\n" << name << " was not measured: " << result.error << "\n";
    }
}

} // namespace quendle
