// ours
#include "BenchRom.h"
#include "ChildProcess.h"

// std
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>

// POSIX
#include <unistd.h>

// Peak memory and time to the first shown window, each measured in a probe
// process of its own beside a floor from the same run: the model alone beside
// the same probe doing nothing, the editor window beside a bare Qt main window
// with a menu bar. The probes lie beside this program; the window probe is
// there only when the windows were built.

namespace quendle {
namespace {

    std::string besideMe(const std::string& name)
    {
        char self[4096];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0)
            return name;
        std::string path(self, static_cast<std::size_t>(n));
        return path.substr(0, path.rfind('/') + 1) + name;
    }

    const std::string& coreProbe()
    {
        static const std::string path = besideMe("quendle-core-probe");
        return path;
    }

    const std::string& windowProbe()
    {
        static const std::string path = besideMe("quendle-window-probe");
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

    enum class Probe { CoreFloor, Core64MiB, Core4GiB, WindowBare, Editor64MiB, Editor4GiB };

    // Made when first run, so that listing or filtering writes no ROM.
    std::vector<std::string> command(Probe probe)
    {
        switch (probe) {
        case Probe::CoreFloor:
            return { coreProbe() };
        case Probe::Core64MiB:
            return { coreProbe(), rom64() };
        case Probe::Core4GiB:
            return { coreProbe(), rom4G() };
        case Probe::WindowBare:
            return { windowProbe(), "bare" };
        case Probe::Editor64MiB:
            return { windowProbe(), "editor", rom64() };
        case Probe::Editor4GiB:
            return { windowProbe(), "editor", rom4G() };
        }
        return {};
    }

    // Runs the probe once an iteration; the counter is the highest peak seen.
    void peakMemory(benchmark::State& state, Probe probe)
    {
        const bool mustSave = probe != Probe::CoreFloor && probe != Probe::WindowBare;
        const std::vector<std::string> argv = command(probe);
        if (::access(argv[0].c_str(), X_OK) != 0) {
            state.SkipWithError(("not built: " + argv[0]).c_str());
            return;
        }
        long peak = 0;
        for (auto _ : state) {
            const auto result = ChildProcess::run(argv, kOffscreen);
            const long kib = result.value("vmhwm");
            if (result.exitStatus != 0 || kib <= 0
                || (mustSave && result.timeOf("saved yes").count() < 0)) {
                state.SkipWithError("the probe did not save, or did not report its memory");
                return;
            }
            peak = std::max(peak, kib);
            state.SetIterationTime(std::chrono::duration<double>(result.lines.back().at).count());
        }
        state.counters["peak_KiB"] = static_cast<double>(peak);
    }

    void timeToShown(benchmark::State& state, const std::string& mode)
    {
        if (::access(windowProbe().c_str(), X_OK) != 0) {
            state.SkipWithError(("not built: " + windowProbe()).c_str());
            return;
        }
        for (auto _ : state) {
            const auto result = ChildProcess::run({ windowProbe(), mode }, kOffscreen);
            const auto shown = result.timeOf("shown");
            if (result.exitStatus != 0 || shown.count() < 0) {
                state.SkipWithError("the window was never shown");
                return;
            }
            state.SetIterationTime(std::chrono::duration<double>(shown).count());
        }
    }

    // Every probe runs the same way; only what it measures differs.
    const bool registered = [] {
        const std::pair<const char*, Probe> memoryProbes[] = { { "core_floor", Probe::CoreFloor },
            { "core_64MiB", Probe::Core64MiB }, { "core_4GiB", Probe::Core4GiB },
            { "window_bare", Probe::WindowBare }, { "window_editor_64MiB", Probe::Editor64MiB },
            { "window_editor_4GiB", Probe::Editor4GiB } };
        for (const auto& [name, probe] : memoryProbes) {
            benchmark::RegisterBenchmark(
                (std::string("peakMemory/") + name).c_str(), peakMemory, probe)
                ->Iterations(3)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
        for (const std::string mode : { "bare", "editor" }) {
            benchmark::RegisterBenchmark(("timeToShown/" + mode).c_str(), timeToShown, mode)
                ->Iterations(20)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
        return true;
    }();

} // namespace
} // namespace quendle
