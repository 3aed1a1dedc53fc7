// ours
#include "BenchRom.h"
#include "BenchView.h"
#include "TradeEditor.h"
#include "TradeTable.h"

// std
#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>

// POSIX
#include <fcntl.h>
#include <unistd.h>

// Select and save through the editing model on a 64 MiB ROM, each beside the
// least the system can do for the same bytes: one open, one pread or pwrite of
// the trade's 80-byte record and one close (for a save also with the
// fdatasync every save does).

namespace quendle {
namespace {

    const std::string& rom()
    {
        static BenchRom files;
        static const std::string path = files.dense64MiB();
        return path;
    }

    const off_t kRecord
        = static_cast<off_t>(TradeTable::fieldOffset(1, TradeField::OfferedSpecies));

    void SelectTrade(benchmark::State& state)
    {
        BenchView view;
        TradeEditor editor(view);
        editor.openRom(rom());
        int trade = 0;
        for (auto _ : state)
            editor.selectTrade(1 + trade++ % 4);
        if (view.otherMessages() != 0)
            state.SkipWithError(view.lastMessage().c_str());
    }

    void SaveTrade(benchmark::State& state)
    {
        BenchView view;
        TradeEditor editor(view);
        editor.openRom(rom());
        editor.selectTrade(1);
        int row = 0;
        for (auto _ : state) {
            view.selectListRow(TradeList::OfferedSpecies, 1 + row++ % 400);
            editor.saveRom();
        }
        if (view.otherMessages() != 0 || view.saved() != static_cast<int>(state.iterations()))
            state.SkipWithError(view.lastMessage().c_str());
    }

    void FloorRead(benchmark::State& state)
    {
        std::uint8_t record[TradeTable::kRecordSize];
        for (auto _ : state) {
            const int fd = ::open(rom().c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::pread(fd, record, sizeof record, kRecord) != sizeof record)
                state.SkipWithError("read failed");
            ::close(fd);
            benchmark::DoNotOptimize(record);
        }
    }

    void floorWrite(benchmark::State& state, bool sync)
    {
        std::uint8_t record[TradeTable::kRecordSize];
        const int in = ::open(rom().c_str(), O_RDONLY | O_CLOEXEC);
        const bool read = in >= 0 && ::pread(in, record, sizeof record, kRecord) == sizeof record;
        ::close(in);
        if (!read) {
            state.SkipWithError("read failed");
            return;
        }
        for (auto _ : state) {
            const int fd = ::open(rom().c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0 || ::pwrite(fd, record, sizeof record, kRecord) != sizeof record
                || (sync && ::fdatasync(fd) != 0))
                state.SkipWithError("write failed");
            ::close(fd);
        }
    }

    void FloorWrite(benchmark::State& state) { floorWrite(state, false); }
    void FloorWriteSync(benchmark::State& state) { floorWrite(state, true); }

} // namespace

BENCHMARK(SelectTrade)->Unit(benchmark::kMicrosecond);
BENCHMARK(FloorRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(SaveTrade)->Unit(benchmark::kMicrosecond);
BENCHMARK(FloorWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(FloorWriteSync)->Unit(benchmark::kMicrosecond);

} // namespace quendle
