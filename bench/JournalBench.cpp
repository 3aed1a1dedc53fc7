// ours
#include "BenchRom.h"
#include "Journal.h"
#include "PairedBench.h"
#include "PosixFileSystem.h"
#include "RollbackCheck.h"
#include "RomHandle.h"

// std
#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// What the check of a journal left by a cut-short save adds to an open:
// reading the journal, decoding it and deciding, on the descriptor the open
// already holds, whether the ROM holds one side of that save. Against an
// open of the same ROM with no journal beside it (RomHandle::open, read
// only: the file table, the trades' place, the names' place). Two journals:
// a save of three runs (names and two trades, a few hundred bytes), and the
// move of a 1.5 MiB message archive over padding, whose every sector piece
// is checked against its CRC. Both are kept apart from the ROM, so that the
// timed opens never find them and each check sees the same bytes.

namespace quendle {
namespace {

    constexpr int kBatch = 100;

    using Bytes = std::vector<std::uint8_t>;

    struct Fixture {
        BenchRom files;
        std::string rom = files.dense64MiB();
        std::unique_ptr<RomFile> file;
        FileIdentity identity;

        Fixture()
        {
            if (PosixFileSystem::instance().open(rom, FileSystem::Mode::Read, file)
                || file->identity(identity))
                throw std::runtime_error("cannot open " + rom);
        }

        // A journal of `runs` runs of `size` bytes each, spread over the ROM,
        // in the state a kill before the first write leaves: every byte old.
        std::string journal(const std::string& name, int runs, std::size_t size)
        {
            Journal journal;
            journal.file = identity;
            std::int64_t romSize = 0;
            file->size(romSize);
            journal.sizeBefore = romSize;
            journal.sizeAfter = romSize;
            for (int i = 0; i < runs; ++i) {
                Journal::Run run;
                run.offset = 0x100000 + i * 0x400000;
                run.bytes.resize(size);
                if (file->read(run.offset, run.bytes.data(), size))
                    throw std::runtime_error("cannot read the ROM");
                Bytes after = run.bytes;
                for (auto& b : after)
                    b ^= 0x5A;
                run.describeWrite(after.data(), after.size());
                journal.runs.push_back(std::move(run));
            }
            const std::string path = rom + "." + name;
            PosixFileSystem::instance().removeFile(path);
            if (PosixFileSystem::instance().createFile(path, journal.encode()))
                throw std::runtime_error("cannot write " + path);
            return path;
        }
    };

    Fixture& fixture()
    {
        static Fixture f;
        return f;
    }

    void openOnce(const std::string& rom)
    {
        RomHandle::Opening opening;
        auto handle
            = RomHandle::open(PosixFileSystem::instance(), rom, RomHandle::Access::Read, opening);
        if (!handle)
            throw std::runtime_error("the open failed");
        benchmark::DoNotOptimize(handle.get());
    }

    void check(const std::string& journalPath, RomFile& file, const FileIdentity& identity)
    {
        Bytes bytes;
        bool found = false;
        if (PosixFileSystem::instance().readFile(journalPath, Journal::kLargest, bytes, found))
            throw std::runtime_error("cannot read the journal");
        std::string problem;
        const auto journal = Journal::decode(bytes, problem);
        if (!journal)
            throw std::runtime_error(problem);
        const RollbackCheck decided = RollbackCheck::decide(*journal, identity, file);
        if (decided.verdict != RollbackCheck::Verdict::Apply)
            throw std::runtime_error("the check refused the journal: " + decided.reason);
        benchmark::DoNotOptimize(decided.restore.data());
    }

    void pair(benchmark::State& state, int runs, std::size_t size)
    {
        try {
            Fixture& f = fixture();
            const std::string journal = f.journal(std::to_string(runs) + "-runs", runs, size);
            auto program = PairedBench::timed(kBatch, [&] {
                openOnce(f.rom);
                check(journal, *f.file, f.identity);
            });
            auto floor = PairedBench::timed(kBatch, [&] { openOnce(f.rom); });
            PairedBench::measure(state, program, floor);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
        }
    }

    void JournalCheckThreeRuns(benchmark::State& state) { pair(state, 3, 64); }
    void JournalCheckMovedArchive(benchmark::State& state) { pair(state, 1, 1536 * 1024); }

} // namespace

BENCHMARK(JournalCheckThreeRuns)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(JournalCheckMovedArchive)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace quendle
