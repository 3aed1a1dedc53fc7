// ours
#include "PairedBench.h"

// std
#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace quendle {

namespace {

    // Runs a program and its floor in alternating rounds and boils the rounds down to medians and
    // a range of ratios. A side made by timed gives µs per call; measure passes both sides to run
    // and copies its result into the benchmark's counters. An exception from a side ends the
    // rounds in run, which returns its text, and measure then skips the benchmark. The round count
    // is shared by all pairs and read when measure runs, so it has to be set before.
    int roundCount = PairedBench::kDefaultRounds;

    // Takes its own copy, so sorting leaves the caller's round order alone. Needs at least one
    // value; an even count gives the mean of the middle two: 1, 2, 4, 9 gives 3.
    double median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }

} // namespace

int PairedBench::rounds() { return roundCount; }

void PairedBench::setRounds(int rounds) { roundCount = std::max(rounds, kLeastRounds); }

PairedBench::Side PairedBench::timed(int batch, std::function<void()> step)
{
    // The clock is read twice per batch, not per call, which spreads its cost over the batch.
    return [batch, step = std::move(step)] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < batch; ++i)
            step();
        const std::chrono::duration<double, std::micro> spent
            = std::chrono::steady_clock::now() - start;
        return spent.count() / batch;
    };
}

PairedBench::Result PairedBench::run(const Side& program, const Side& floor, int rounds)
{
    Result result;
    std::vector<double> programs;
    std::vector<double> floors;
    std::vector<double> ratios;
    try {
        program();
        floor();
        for (int round = 0; round < rounds; ++round) {
            double p;
            double f;
            if (round % 2 == 0) {
                p = program();
                f = floor();
            } else {
                f = floor();
                p = program();
            }
            // Written as a negation so that NaN is refused along with zero and negatives, before
            // the division below.
            if (!(f > 0))
                throw std::runtime_error("the floor measured nothing");
            programs.push_back(p);
            floors.push_back(f);
            ratios.push_back(p / f);
        }
    } catch (const std::exception& e) {
        result.error = e.what();
        return result;
    }
    result.rounds = rounds;
    result.program = median(programs);
    result.floor = median(floors);
    // Not the ratio of the two medians: programs 2, 6, 12 over floors 1, 2, 6 give ratios 2, 3, 2
    // and so 2, where the medians would give 6 / 2 = 3.
    result.ratio = median(ratios);
    result.ratioMin = *std::min_element(ratios.begin(), ratios.end());
    result.ratioMax = *std::max_element(ratios.begin(), ratios.end());
    return result;
}

void PairedBench::measure(
    benchmark::State& state, const Side& program, const Side& floor, int factor)
{
    Result result;
    for (auto _ : state)
        result = run(program, floor, rounds() * factor);
    if (!result.error.empty()) {
        state.SkipWithError(result.error.c_str());
        return;
    }
    state.counters["quendle"] = result.program;
    state.counters["floor"] = result.floor;
    state.counters["ratio"] = result.ratio;
    state.counters["ratio_min"] = result.ratioMin;
    state.counters["ratio_max"] = result.ratioMax;
    state.counters["rounds"] = result.rounds;
}

} // namespace quendle
