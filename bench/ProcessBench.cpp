// ours
#include "BenchRom.h"
#include "ChildProcess.h"
#include "PairedBench.h"

// std
#include <benchmark/benchmark.h>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

// POSIX
#include <unistd.h>

// Peak memory and time to the window's first frame, each measured in probe
// processes of their own, run interleaved with a floor probe. Memory: the
// model or the editor window on a 64 MiB ROM beside the same probe idle or a
// bare Qt window, and on a 4 GiB sparse ROM beside the same probe on the
// 64 MiB one. Start-up: the editor window beside a bare Qt main window with
// the same menus. The probes lie beside this program; the window probe is
// there only when the windows were built.

namespace quendle {
namespace {

    constexpr int kStartsPerBatch = 5;

    const std::string& coreProbe()
    {
        static const std::string path = ChildProcess::besideSelf("quendle-core-probe");
        return path;
    }

    const std::string& windowProbe()
    {
        static const std::string path = ChildProcess::besideSelf("quendle-window-probe");
        return path;
    }

    BenchRom& files()
    {
        static BenchRom instance;
        return instance;
    }
    const std::string& rom64()
    {
        static const std::string path = files().dense64MiB();
        return path;
    }
    const std::string& rom4G()
    {
        static const std::string path = files().sparse(4LL << 30);
        return path;
    }

    const std::vector<std::string> kOffscreen { "QT_QPA_PLATFORM=offscreen" };

    enum class Probe { CoreIdle, Core64MiB, Core4GiB, WindowBare, Editor, Editor64MiB, Editor4GiB };

    // Made when first run, so that listing or filtering writes no ROM.
    std::vector<std::string> command(Probe probe)
    {
        switch (probe) {
        case Probe::CoreIdle:
            return { coreProbe() };
        case Probe::Core64MiB:
            return { coreProbe(), rom64() };
        case Probe::Core4GiB:
            return { coreProbe(), rom4G() };
        case Probe::WindowBare:
            return { windowProbe(), "bare" };
        case Probe::Editor:
            return { windowProbe(), "editor" };
        case Probe::Editor64MiB:
            return { windowProbe(), "editor", rom64() };
        case Probe::Editor4GiB:
            return { windowProbe(), "editor", rom4G() };
        }
        return {};
    }

    bool isWindow(Probe probe) { return probe >= Probe::WindowBare; }
    bool saves(Probe probe)
    {
        return probe == Probe::Core64MiB || probe == Probe::Core4GiB || probe == Probe::Editor64MiB
            || probe == Probe::Editor4GiB;
    }

    ChildProcess::Result runProbe(Probe probe)
    {
        const auto result = ChildProcess::run(command(probe), kOffscreen);
        if (result.exitStatus != 0 || (saves(probe) && result.timeOf("saved yes").count() < 0))
            throw std::runtime_error("a probe failed or did not save: " + command(probe)[0]);
        return result;
    }

    // The probe's peak resident memory in KiB.
    PairedBench::Side peakOf(Probe probe)
    {
        return [probe] {
            const long kib = runProbe(probe).value("vmhwm");
            if (kib <= 0)
                throw std::runtime_error("a probe did not report its memory");
            return static_cast<double>(kib);
        };
    }

    // Mean µs from just before the spawn to the probe's `line`: "exposed" when
    // the window is first shown, "painted" once its first frame is drawn.
    PairedBench::Side startOf(Probe probe, const std::string& line)
    {
        return [probe, line] {
            double total = 0;
            for (int i = 0; i < kStartsPerBatch; ++i) {
                const auto at = runProbe(probe).timeOf(line);
                if (at.count() < 0)
                    throw std::runtime_error("the window never printed " + line);
                total += std::chrono::duration<double, std::micro>(at).count();
            }
            return total / kStartsPerBatch;
        };
    }

    void pair(
        benchmark::State& state, PairedBench::Side program, PairedBench::Side floor, bool window)
    {
        const std::string& probe = window ? windowProbe() : coreProbe();
        if (::access(probe.c_str(), X_OK) != 0) {
            state.SkipWithError(("not built: " + probe).c_str());
            return;
        }
        PairedBench::measure(state, program, floor);
    }

    void registerMemory(const std::string& name, Probe program, Probe floor)
    {
        benchmark::RegisterBenchmark(name.c_str(),
            [=](benchmark::State& state) {
                pair(state, peakOf(program), peakOf(floor), isWindow(program));
            })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }

    void registerStart(const std::string& name, const std::string& line)
    {
        benchmark::RegisterBenchmark(name.c_str(),
            [=](benchmark::State& state) {
                pair(state, startOf(Probe::Editor, line), startOf(Probe::WindowBare, line), true);
            })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }

    const bool registered = [] {
        registerMemory("PeakMemory/model_64MiB", Probe::Core64MiB, Probe::CoreIdle);
        registerMemory("PeakMemory/model_4GiB", Probe::Core4GiB, Probe::Core64MiB);
        registerMemory("PeakMemory/window_64MiB", Probe::Editor64MiB, Probe::WindowBare);
        registerMemory("PeakMemory/window_4GiB", Probe::Editor4GiB, Probe::Editor64MiB);
        registerStart("StartUp/exposed", "exposed");
        registerStart("StartUp/painted", "painted");
        return true;
    }();

} // namespace
} // namespace quendle
