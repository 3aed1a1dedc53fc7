#pragma once

// std
#include <benchmark/benchmark.h>
#include <functional>
#include <string>

namespace quendle {

// A measure and its floor run interleaved: each round runs one batch of
// each, the program first in even rounds and the floor first in odd ones, so
// that a drift of the machine (cache, disk, other load) falls on both alike.
// Every round gives a ratio; the report is the median ratio with its least
// and greatest, beside the median figure of each side.
class PairedBench {
public:
    static constexpr int kDefaultRounds = 15;
    static constexpr int kLeastRounds = 10;

    // One batch of one side: its figure, per operation for a time (µs) or as
    // measured for a size (KiB). Throws std::runtime_error when the side
    // failed, so that a broken run reports no figure.
    using Side = std::function<double()>;

    struct Result {
        int rounds = 0;
        double program = -1; // median over the rounds
        double floor = -1;
        double ratio = -1; // median of the rounds' ratios
        double ratioMin = -1;
        double ratioMax = -1;
        std::string error;
    };

    // The rounds every pair runs; set once from the command line.
    static int rounds();
    static void setRounds(int rounds);

    // A side that times `batch` calls of `step` and gives µs per call.
    static Side timed(int batch, std::function<void()> step);

    // One batch of each side first, untimed, so that the first round does not
    // pay for a cold cache; then the rounds.
    static Result run(const Side& program, const Side& floor, int rounds = PairedBench::rounds());

    // Runs the pair as one Google Benchmark iteration and hands the figures
    // to the reporter as counters. A pair whose rounds vary much with the
    // machine's load (a flush to a shared disk) runs `factor` times the rounds,
    // of smaller batches, so that program and floor stay close in time.
    static void measure(
        benchmark::State& state, const Side& program, const Side& floor, int factor = 1);
};

} // namespace quendle
