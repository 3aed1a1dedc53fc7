// ours
#include "TableReporter.h"

// std
#include <cstdio>

namespace quendle {

namespace {

    // The pattern must consume exactly one double, since the value goes through varargs
    // unconverted. Both the figures and the ratios of the table are rounded here.
    std::string format(const char* pattern, double value)
    {
        // snprintf bounds the text at 63 bytes and a terminator; a longer one would be cut, not
        // overflow. The count is in bytes, so the "µ" of a UTF-8 pattern takes two.
        char text[64];
        std::snprintf(text, sizeof text, pattern, value);
        return text;
    }

    // Tells figure() how to read a bare double: Time values arrive in µs, Memory values in KiB.
    // The counters carry no unit, so each table row has to name its own.
    enum class Unit { Time, Memory };

    // Scales times only: 2500 becomes "2.50 ms" and 850 stays "850.0 µs", while memory stays in
    // whole KiB whatever its size. Each side is scaled by itself, so one row may show ms beside
    // µs.
    std::string figure(double value, Unit unit)
    {
        if (unit == Unit::Memory)
            return format("%.0f KiB", value);
        if (value >= 1000)
            return format("%.2f ms", value / 1000);
        return format("%.1f µs", value);
    }

    // A counter the run did not set reads as 0 instead of failing. The lookup uses find because
    // the run is const and operator[] would have to insert.
    double counter(const benchmark::BenchmarkReporter::Run& run, const char* name)
    {
        const auto found = run.counters.find(name);
        return found == run.counters.end() ? 0 : found->second.value;
    }

} // namespace

// Results pile up in results_ over successive calls, so printTable belongs after the last run has
// been reported.
void TableReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        // Aggregate runs (mean, median, deviation over repetitions) are derived from others and
        // would otherwise be stored as measures of their own.
        if (run.run_type != Run::RT_Iteration)
            continue;
        Result result;
        // A failed run keeps measured false and its figures at 0. printTable relies on that flag
        // to leave the zeros out of the table, and prints the message beneath it.
        if (run.error_occurred) {
            result.error = run.error_message;
        } else {
            result.measured = true;
            result.program = counter(run, "quendle");
            result.floor = counter(run, "floor");
            result.ratio = counter(run, "ratio");
            result.ratioMin = counter(run, "ratio_min");
            result.ratioMax = counter(run, "ratio_max");
            // Counters are doubles, so the round count is turned back into the integer that
            // printTable groups by.
            result.rounds = static_cast<int>(counter(run, "rounds"));
        }
        // Names carry the run's settings after the case name
        // ("Select/iterations:1").
        std::string name = run.benchmark_name();
        // Searching for the whole marker, not for a slash, keeps case names that contain one:
        // "MoveArchive/4824/iterations:1" becomes "MoveArchive/4824". Whatever follows the marker
        // goes too.
        const auto at = name.find("/iterations:");
        if (at != std::string::npos)
            name.erase(at);
        // Runs that share a trimmed name, such as repetitions, overwrite each other, so the last
        // one counts.
        results_[name] = result;
    }
    // The console gets the full list, including the aggregates and failures passed over above.
    ConsoleReporter::ReportRuns(runs);
}

// The rows, not results_, set the order and extent of the table: a measure that was filtered out
// still gets its line, and a result without a row shows up only if it failed.
void TableReporter::printTable(std::ostream& out) const
{
    // name is the key into results_ and must equal the trimmed benchmark name exactly, or the row
    // reads as not measured. The other texts go into Markdown cells unescaped, so a "|" in them
    // would split the cell. aim is only printed; nothing compares the ratio with it.
    struct Row {
        const char* measure;
        const char* name;
        const char* floor;
        Unit unit;
        const char* aim;
    };
    static const Row rows[] = {
        { "Select a trade", "Select", "open + 4 preads of the fields + close", Unit::Time,
            "≤ 1.5×" },
        { "Save a trade", "Save", "open + 4 pwrites + fdatasync + close", Unit::Time, "≤ 1.2×" },
        { "Names save moving a message archive of 1.5 MiB", "MoveArchive/4824",
            "C: open, read the old archive, write the new one, its table entry and the header, "
            "fdatasync, close",
            Unit::Time, "≤ 1.2×" },
        { "Names save moving a message archive of the names alone (5 KiB)", "MoveArchive/0",
            "the same C floor", Unit::Time, "≤ 1.2×" },
        { "Names save moving a message archive of 1.5 MiB, against a journalled floor",
            "MoveArchiveJournalled/4824",
            "C: the same, the old header and entry and the padding's byte and count first into a "
            "journal (fsync, rename, folder fsync), removed after (folder fsync)",
            Unit::Time, "–" },
        { "Names save moving a message archive of 5 KiB, against a journalled floor",
            "MoveArchiveJournalled/0", "the same journalled C floor", Unit::Time, "–" },
        { "Open ROM (file table)", "OpenRom", "open + pread of header bytes 0–15 + close",
            Unit::Time, "≤ 3×" },
        { "Open with a journal of three runs to check", "JournalCheckThreeRuns",
            "the same open, no journal", Unit::Time, "≤ 1.1×" },
        { "Open with the journal of a 1.5 MiB archive move to check", "JournalCheckMovedArchive",
            "the same open, no journal", Unit::Time, "≤ 1.1×" },
        { "Peak memory, model: open, select, save, 64 MiB ROM", "PeakMemory/model_64MiB",
            "same probe idle", Unit::Memory, "–" },
        { "Peak memory, model: open, select, save, 4 GiB sparse ROM", "PeakMemory/model_4GiB",
            "same on the 64 MiB ROM", Unit::Memory, "flat: 1.00×" },
        { "Peak memory, editor window: open, select, save, 64 MiB ROM", "PeakMemory/window_64MiB",
            "bare Qt window with the same menus", Unit::Memory, "–" },
        { "Peak memory, editor window: open, select, save, 4 GiB sparse ROM",
            "PeakMemory/window_4GiB", "same on the 64 MiB ROM", Unit::Memory, "flat: 1.00×" },
        { "Process start to the main window's first expose, before drawing", "StartUp/exposed",
            "bare Qt window with the same menus", Unit::Time, "–" },
        { "Process start to the main window's first frame drawn", "StartUp/painted",
            "bare Qt window with the same menus", Unit::Time, "≤ 1.1×" },
        { "quendle-trades show, whole process", "Cli/show",
            "C: open, header, name table, 2 allocation entries, archive heads, 4 records, names, "
            "print",
            Unit::Time, "≤ 1.5×" },
        { "quendle-trades set, one field: one place written", "Cli/set",
            "C: the same open, the commit lock, the same reads once, the record's lock, record, "
            "fallocate, pwrite, fdatasync, fstat",
            Unit::Time, "≤ 1.5×" },
        { "quendle-trades import, four trades: four places and a journal", "Cli/import",
            "C: the same with the document, 5 locks, journal written and fsynced, folder fsynced, "
            "4 pwrites, fdatasync, unlink, folder fsynced",
            Unit::Time, "≤ 1.5×" },
        { "quendle-trades show, HeartGold, 13 trades", "Cli/show-heartgold",
            "the C show floor on the same ROM", Unit::Time, "≤ 1.5×" },
        { "quendle-trades set, HeartGold", "Cli/set-heartgold", "the C set floor on the same ROM",
            Unit::Time, "≤ 1.5×" },
        { "quendle-trades import, HeartGold, 13 trades", "Cli/import-heartgold",
            "the C import floor on the same ROM", Unit::Time, "≤ 1.5×" },
        { "Empty C++ main, libstdc++ shared", "Runtime/empty-cxx-shared", "empty C main",
            Unit::Time, "–" },
        { "Empty C++ main, libstdc++ linked in", "Runtime/empty-cxx-static", "empty C main",
            Unit::Time, "–" },
        { "C++ main writing to std::cout, libstdc++ shared", "Runtime/streams-cxx-shared",
            "empty C main", Unit::Time, "–" },
        { "C++ main writing to std::cout, libstdc++ linked in", "Runtime/streams-cxx-static",
            "empty C main", Unit::Time, "–" },
        { "show linked: libstdc++ shared (the old link)", "Link/shared", "C show floor", Unit::Time,
            "–" },
        { "show linked: libstdc++ shared, -z now", "Link/shared-now", "C show floor", Unit::Time,
            "–" },
        { "show linked: -static-libstdc++ -static-libgcc", "Link/static-runtime", "C show floor",
            Unit::Time, "–" },
        { "show linked: the same, -O1 --as-needed --gc-sections", "Link/trimmed", "C show floor",
            Unit::Time, "–" },
        { "show linked: the same, -z relro -z now (as packaged)", "Link/trimmed-now",
            "C show floor", Unit::Time, "–" },
        { "show linked: the same, -z pack-relative-relocs", "Link/trimmed-relr", "C show floor",
            Unit::Time, "–" },
        { "show linked: the same, -no-pie (not kept: no PIE)", "Link/no-pie", "C show floor",
            Unit::Time, "–" },
        { "show linked: -static (not kept: a static binary)", "Link/static", "C show floor",
            Unit::Time, "–" },
    };

    out << "| Measure | Quendle (median) | Floor (median) | Ratio median [min–max] | Aim |\n";
    out << "|---|---|---|---|---|\n";
    // Groups the measures by round count, for instance 15 with Select and OpenRom, 60 with Save.
    std::map<int, std::vector<std::string>> byRounds;
    for (const Row& row : rows) {
        const auto found = results_.find(row.name);
        out << "| " << row.measure << " | ";
        // Both tests are needed: a failed run does have an entry, but its figures are zeros. The
        // end test comes first because the iterator may not be dereferenced there.
        if (found == results_.end() || !found->second.measured) {
            out << "(not measured) | " << row.floor << " | – | " << row.aim << " |\n";
            continue;
        }
        const Result& r = found->second;
        byRounds[r.rounds].push_back(row.measure);
        // The ratio is the stored median of the rounds' ratios, not the quotient of the two
        // medians shown. With rounds of 1 to 2, 3 to 1 and 4 to 4, the medians are 3 and 2, yet
        // the ratio is 1.00.
        out << figure(r.program, row.unit) << " | " << row.floor << ": "
            << figure(r.floor, row.unit) << " | " << format("%.2f", r.ratio) << " ["
            << format("%.2f", r.ratioMin) << "–" << format("%.2f", r.ratioMax) << "] | " << row.aim
            << " |\n";
    }
    // The usual count once, then the measures that ran another.
    if (!byRounds.empty()) {
        auto usual = byRounds.begin();
        for (auto it = byRounds.begin(); it != byRounds.end(); ++it) {
            // The strict comparison settles a tie for the smaller count, as the map is walked in
            // ascending order.
            if (it->second.size() > usual->second.size())
                usual = it;
        }
        out << "\nInterleaved rounds per ratio: " << usual->first;
        for (const auto& [count, measures] : byRounds) {
            if (count == usual->first)
                continue;
            for (const std::string& measure : measures)
                out << "; " << measure << ": " << count;
        }
        out << ".\n";
    }
    // Goes through the results rather than the rows, so a failure is told even when its benchmark
    // has no row. The name given is the benchmark's, not the row's wording.
    for (const auto& [name, result] : results_) {
        if (!result.error.empty())
            out << "\n" << name << " was not measured: " << result.error << "\n";
    }
}

} // namespace quendle
