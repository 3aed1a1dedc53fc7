// ours
#include "BenchRom.h"
#include "BenchView.h"
#include "CartridgeHeader.h"
#include "PairedBench.h"
#include "TradeEditor.h"
#include "TradeTable.h"

// std
#include <array>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <stdexcept>
#include <string>

// POSIX
#include <fcntl.h>
#include <unistd.h>

// The three commands through the editing model on a 64 MiB ROM with a file
// table, each interleaved with the least the system can do for the same
// bytes:
//   Select    open, a pread of each of the four 2-byte fields, close
//   Save      open read-write, a pwrite of each of the four fields (the
//             values the save writes), one fdatasync, close
//   Open ROM  open, a pread of the header's first 16 bytes (title and game
//             code), close

namespace quendle {
namespace {

    constexpr int kSelectBatch = 200;
    constexpr int kSaveBatch = 4;
    constexpr int kSaveRoundsFactor = 4;
    constexpr int kOpenBatch = 200;

    const std::string& rom()
    {
        static BenchRom files;
        static const std::string path = files.dense64MiB();
        return path;
    }

    struct Field {
        std::size_t offset; // within the record
        std::size_t width;
    };

    std::array<Field, 4> windowFields()
    {
        std::array<Field, 4> out {};
        for (std::size_t i = 0; i < kTradeFields.size(); ++i) {
            const auto& info = TradeRecord::info(TradeEditor::recordField(kTradeFields[i]));
            out[i] = { info.offset, info.width };
        }
        return out;
    }

    int openOrThrow(int flags)
    {
        const int fd = ::open(rom().c_str(), flags | O_CLOEXEC);
        if (fd < 0)
            throw std::runtime_error("cannot open " + rom());
        return fd;
    }

    void closeOrThrow(int fd)
    {
        if (::close(fd) != 0)
            throw std::runtime_error("close failed");
    }

    // The editor with the ROM open, as a user has it before the timed command.
    void openEditor(TradeEditor& editor, BenchView& view)
    {
        editor.openRom(rom());
        if (view.otherMessages() != 0 || editor.location().kind != TradeLocation::Kind::FileTable)
            throw std::runtime_error("the ROM's trades were not found through its file table");
    }

    void Select(benchmark::State& state)
    {
        BenchView view;
        TradeEditor editor(view);
        try {
            openEditor(editor, view);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        const TradeLocation location = editor.location();
        const auto fields = windowFields();
        int programTrade = 0;
        int floorTrade = 0;
        auto program = PairedBench::timed(kSelectBatch, [&] {
            editor.selectTrade(1 + programTrade++ % 4);
            if (view.otherMessages() != 0)
                throw std::runtime_error(view.lastMessage());
        });
        auto floor = PairedBench::timed(kSelectBatch, [&] {
            const std::int64_t record = location.recordOffset(1 + floorTrade++ % 4);
            std::uint8_t bytes[TradeRecord::kSize];
            const int fd = openOrThrow(O_RDONLY);
            for (const Field& field : fields) {
                const auto at
                    = static_cast<off_t>(record + static_cast<std::int64_t>(field.offset));
                if (::pread(fd, bytes + field.offset, field.width, at)
                    != static_cast<ssize_t>(field.width))
                    throw std::runtime_error("pread failed");
            }
            closeOrThrow(fd);
            benchmark::DoNotOptimize(bytes);
        });
        PairedBench::measure(state, program, floor);
    }

    void Save(benchmark::State& state)
    {
        BenchView view;
        TradeEditor editor(view);
        try {
            openEditor(editor, view);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        editor.selectTrade(1);
        const std::int64_t record = editor.location().recordOffset(1);
        const auto fields = windowFields();
        const std::size_t offered
            = TradeRecord::info(TradeEditor::recordField(TradeField::OfferedSpecies)).offset;
        // Both sides step the offered species through the same rows, so each
        // write changes the record and the floor writes what the save does.
        int programRow = 0;
        int floorRow = 0;
        auto program = PairedBench::timed(kSaveBatch, [&] {
            view.selectListRow(TradeList::OfferedSpecies, 1 + programRow++ % 400);
            if (!editor.saveRom())
                throw std::runtime_error(view.lastMessage());
        });
        TradeRecord::Bytes bytes = editor.record().bytes();
        auto floor = PairedBench::timed(kSaveBatch, [&] {
            const auto row = static_cast<std::uint16_t>(1 + floorRow++ % 400);
            bytes[offered] = static_cast<std::uint8_t>(row & 0xFF);
            bytes[offered + 1] = static_cast<std::uint8_t>(row >> 8);
            const int fd = openOrThrow(O_RDWR);
            for (const Field& field : fields) {
                const auto at
                    = static_cast<off_t>(record + static_cast<std::int64_t>(field.offset));
                if (::pwrite(fd, bytes.data() + field.offset, field.width, at)
                    != static_cast<ssize_t>(field.width))
                    throw std::runtime_error("pwrite failed");
            }
            if (::fdatasync(fd) != 0)
                throw std::runtime_error("fdatasync failed");
            closeOrThrow(fd);
        });
        PairedBench::measure(state, program, floor, kSaveRoundsFactor);
    }

    void OpenRom(benchmark::State& state)
    {
        BenchView view;
        TradeEditor editor(view);
        auto program = PairedBench::timed(kOpenBatch, [&] { openEditor(editor, view); });
        auto floor = PairedBench::timed(kOpenBatch, [&] {
            std::uint8_t
                header[CartridgeHeader::kGameCodeOffset + CartridgeHeader::kGameCodeLength];
            const int fd = openOrThrow(O_RDONLY);
            if (::pread(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header))
                throw std::runtime_error("pread failed");
            closeOrThrow(fd);
            benchmark::DoNotOptimize(header);
        });
        PairedBench::measure(state, program, floor);
    }

} // namespace

BENCHMARK(Select)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenRom)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace quendle
