// ours
#include "BenchRom.h"
#include "ChildProcess.h"
#include "PairedBench.h"

// std
#include <array>
#include <benchmark/benchmark.h>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// nlohmann
#include <nlohmann/json.hpp>

// POSIX
#include <unistd.h>

// quendle-trades as a script meets it: each run a whole process, from just
// before the spawn to its exit, interleaved with a floor in plain C that makes
// the same system calls (bench/floor/):
//   show     the four trades of a 64 MiB ROM with a file table
//   set      one field of one trade (set ROM 1 --id N): one place written
//   import   an exported document whose four IDs differ: four places
//            written, behind a rollback journal
// Then what the C++ runtime costs a process (empty mains, C against C++), and
// show again with quendle-trades linked each way that was weighed.

namespace quendle {
namespace {

    constexpr int kShowBatch = 20;
    constexpr int kWriteBatch = 4;
    constexpr int kWriteRoundsFactor = 4;
    constexpr int kStartBatch = 40;

    using Command = std::function<std::vector<std::string>()>;

    // The Diamond ROM, or with `heartGold` the HeartGold one of 13 trades.
    const std::string& rom(bool heartGold = false)
    {
        static BenchRom files;
        static const std::string diamond = files.dense64MiB();
        if (!heartGold)
            return diamond;
        static const std::string soul = files.heartGoldDense64MiB();
        return soul;
    }
    int tradesOf(bool heartGold) { return heartGold ? 13 : 4; }

    std::string beside(const std::string& name) { return ChildProcess::besideSelf(name); }

    void runOrThrow(const std::vector<std::string>& argv)
    {
        const auto result = ChildProcess::run(argv);
        if (result.exitStatus != 0)
            throw std::runtime_error(argv[0] + " did not exit with 0");
    }

    PairedBench::Side whole(int batch, Command command)
    {
        return PairedBench::timed(batch, [command = std::move(command)] { runOrThrow(command()); });
    }

    Command fixed(std::vector<std::string> argv)
    {
        return [argv = std::move(argv)] { return argv; };
    }

    // Two documents as `export` writes them, which differ from each other and
    // from the floor's values in all four IDs, so that every run writes four
    // places.
    std::array<std::string, 2> makeDocuments(bool heartGold)
    {
        const auto exported
            = ChildProcess::run({ QUENDLE_TRADES_PROGRAM, "export", rom(heartGold) });
        std::string text;
        for (const auto& line : exported.lines)
            text += line.text + "\n";
        if (exported.exitStatus != 0)
            throw std::runtime_error("quendle-trades export failed");
        auto document = nlohmann::ordered_json::parse(text);
        std::array<std::string, 2> out;
        for (int k = 0; k < 2; ++k) {
            for (int trade = 0; trade < tradesOf(heartGold); ++trade)
                document["trades"][trade]["id"] = 3000 + 10 * trade + k;
            out[k] = rom(heartGold) + ".import-" + std::to_string(k) + ".json";
            std::ofstream(out[k]) << document.dump(2) << '\n';
        }
        return out;
    }
    const std::array<std::string, 2>& documents(bool heartGold)
    {
        static const std::array<std::string, 2> diamond = makeDocuments(false);
        if (!heartGold)
            return diamond;
        static const std::array<std::string, 2> soul = makeDocuments(true);
        return soul;
    }

    void pair(benchmark::State& state, const std::vector<std::string>& programs,
        const std::function<void()>& measure)
    {
        for (const std::string& program : programs) {
            if (::access(program.c_str(), X_OK) != 0) {
                state.SkipWithError(("not built: " + program).c_str());
                return;
            }
        }
        try {
            measure();
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
        }
    }

    void Show(benchmark::State& state, const std::string& program, bool heartGold = false)
    {
        const std::string floor = beside("quendle-show-floor");
        pair(state, { program, floor }, [&] {
            PairedBench::measure(state,
                whole(kShowBatch, fixed({ program, "show", rom(heartGold) })),
                whole(kShowBatch, fixed({ floor, rom(heartGold) })));
        });
    }

    void Set(benchmark::State& state, bool heartGold)
    {
        const std::string floor = beside("quendle-set-floor");
        pair(state, { QUENDLE_TRADES_PROGRAM, floor }, [&] {
            int program = 0;
            int floorRun = 0;
            PairedBench::measure(state,
                whole(kWriteBatch,
                    [&] {
                        return std::vector<std::string> { QUENDLE_TRADES_PROGRAM, "set",
                            rom(heartGold), "1", "--id", std::to_string(1000 + program++ % 2) };
                    }),
                whole(kWriteBatch,
                    [&] {
                        return std::vector<std::string> { floor, rom(heartGold), "1",
                            std::to_string(2000 + floorRun++ % 2) };
                    }),
                kWriteRoundsFactor);
        });
    }

    void Import(benchmark::State& state, bool heartGold)
    {
        const std::string floor = beside("quendle-import-floor");
        pair(state, { QUENDLE_TRADES_PROGRAM, floor }, [&] {
            const auto& docs = documents(heartGold);
            int program = 0;
            int floorRun = 0;
            PairedBench::measure(state,
                whole(kWriteBatch,
                    [&] {
                        return std::vector<std::string> { QUENDLE_TRADES_PROGRAM, "import",
                            rom(heartGold), docs[static_cast<std::size_t>(program++ % 2)] };
                    }),
                whole(kWriteBatch,
                    [&] {
                        const int k = floorRun++ % 2;
                        std::vector<std::string> argv { floor, rom(heartGold),
                            docs[static_cast<std::size_t>(k)] };
                        for (int trade = 0; trade < tradesOf(heartGold); ++trade)
                            argv.push_back(std::to_string(4000 + 10 * trade + k));
                        return argv;
                    }),
                kWriteRoundsFactor);
        });
    }

    void Start(benchmark::State& state, const std::string& program, const std::string& floor)
    {
        pair(state, { program, floor }, [&] {
            PairedBench::measure(state, whole(kStartBatch, fixed({ program })),
                whole(kStartBatch, fixed({ floor })));
        });
    }

    void registerOne(const std::string& name, std::function<void(benchmark::State&)> run)
    {
        benchmark::RegisterBenchmark(name.c_str(), std::move(run))
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }

    const bool registered = [] {
        registerOne("Cli/show", [](benchmark::State& s) { Show(s, QUENDLE_TRADES_PROGRAM); });
        registerOne("Cli/set", [](benchmark::State& s) { Set(s, false); });
        registerOne("Cli/import", [](benchmark::State& s) { Import(s, false); });
        // HeartGold: 13 trades in a deeper file table.
        registerOne("Cli/show-heartgold",
            [](benchmark::State& s) { Show(s, QUENDLE_TRADES_PROGRAM, true); });
        registerOne("Cli/set-heartgold", [](benchmark::State& s) { Set(s, true); });
        registerOne("Cli/import-heartgold", [](benchmark::State& s) { Import(s, true); });
        for (const char* probe : { "empty-cxx-shared", "empty-cxx-static", "streams-cxx-shared",
                 "streams-cxx-static" }) {
            const std::string name = probe;
            registerOne("Runtime/" + name, [name](benchmark::State& s) {
                Start(s, beside("quendle-" + name), beside("quendle-empty-c"));
            });
        }
        for (const char* link : { "shared", "shared-now", "static-runtime", "trimmed",
                 "trimmed-now", "trimmed-relr", "no-pie", "static" }) {
            const std::string name = link;
            registerOne("Link/" + name,
                [name](benchmark::State& s) { Show(s, beside("quendle-trades-" + name)); });
        }
        return true;
    }();

} // namespace
} // namespace quendle
