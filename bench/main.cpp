// ours
#include "PairedBench.h"
#include "TableReporter.h"

// std
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

// POSIX
#include <unistd.h>

// Google Benchmark's own options, plus --table=FILE to write the Markdown
// table there as well as to the standard output, and --rounds=N (at least
// 10, by default 15) for the interleaved rounds of every pair.
int main(int argc, char** argv)
{
    std::string tableFile;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--table=", 0) == 0) {
            tableFile = arg.substr(8);
        } else if (arg.rfind("--rounds=", 0) == 0) {
            const int rounds = std::atoi(arg.c_str() + 9);
            if (rounds < quendle::PairedBench::kLeastRounds) {
                std::cerr << "--rounds takes " << quendle::PairedBench::kLeastRounds
                          << " or more\n";
                return 2;
            }
            quendle::PairedBench::setRounds(rounds);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    // Colours only on a terminal, so that a saved report reads plainly.
    quendle::TableReporter reporter(::isatty(STDOUT_FILENO)
            ? benchmark::ConsoleReporter::OO_ColorTabular
            : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::cout << "\n";
    reporter.printTable(std::cout);
    if (!tableFile.empty()) {
        std::ofstream out(tableFile);
        reporter.printTable(out);
    }
    return 0;
}
