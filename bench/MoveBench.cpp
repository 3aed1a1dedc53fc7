// ours
#include "CartridgeHeader.h"
#include "CartridgeImage.h"
#include "ChangeSet.h"
#include "MessageArchiveFixture.h"
#include "NarcBuilder.h"
#include "PairedBench.h"
#include "PosixFileSystem.h"
#include "RomHandle.h"
#include "TradeRomLayouts.h"
#include "TradeTable.h"

// std
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// POSIX
#include <fcntl.h>
#include <unistd.h>

// A names save whose names no longer fit their archive, so the message
// archive is laid out anew and moved into the free space, through the handle
// both programs use (open, plan, journal, write, flush), against the least
// the system can do for the same move: open, read the old archive, write the
// new one where the program put it, write its table entry and the header,
// one fdatasync, close. Between two moves, untimed, the ROM is put back as it
// was (the header, the table entry and the free space), and flushed, so that
// every timed move starts from the same bytes and flushes only its own.
// Each pair runs twice: on an archive of the names alone (a few KiB, where
// the flushes are all there is to time) and on one of 1.5 MiB, the size of
// a whole game's message archive, which is what a real move copies.

namespace quendle {
namespace {

    using Bytes = std::vector<std::uint8_t>;

    constexpr int kBatch = 2;
    constexpr int kRoundsFactor = 4;
    // 326 other members of this size make an archive of about 1.5 MiB.
    constexpr std::size_t kFullMemberSize = 4824;

    struct Span {
        std::int64_t offset;
        std::int64_t size;
    };

    class MoveRom {
    public:
        explicit MoveRom(std::size_t memberSize)
        {
            const char* base = std::getenv("QUENDLE_BENCH_DIR");
            if (!base)
                base = std::getenv("TMPDIR");
            std::string pattern = std::string(base ? base : "/tmp") + "/quendle-move.XXXXXX";
            if (!::mkdtemp(pattern.data()))
                throw std::runtime_error("cannot make a folder for the ROM");
            dir_ = pattern;
            path_ = dir_ + "/move.nds";
            CartridgeBuilder builder = TradeRomLayouts::builder(TradeRomLayouts::Layout::Shipped);
            // The other members' bytes: text-like, nothing the move looks into.
            std::vector<Bytes> members(TradeTable::kTradeNamesMember + 1, Bytes { 0, 0, 0, 0 });
            if (memberSize > 0) {
                for (std::size_t i = 0; i < members.size(); ++i) {
                    members[i].resize(memberSize);
                    for (std::size_t k = 0; k < memberSize; ++k)
                        members[i][k] = static_cast<std::uint8_t>(0x20 + (i * 7 + k * 13) % 90);
                }
            }
            members[TradeTable::kTradeNamesMember]
                = MessageArchiveFixture::namesFile(MessageArchiveFixture::Names::NoSpareRoom);
            builder.addFile(
                std::string(TradeTable::kMessageArchivePath), NarcBuilder::build(members));
            const CartridgeImage image = builder.build();
            if (!image.write(path_))
                throw std::runtime_error("cannot write " + path_);
            master_ = image.toBytes();
            const auto& archive = image.files.at(std::string(TradeTable::kMessageArchivePath));
            oldArchive_ = { archive.span.offset, archive.span.size };
            entry_ = { image.allocationTable.offset + 8 * archive.id, 8 };
        }
        ~MoveRom()
        {
            std::error_code ignored;
            std::filesystem::remove_all(dir_, ignored);
        }
        MoveRom(const MoveRom&) = delete;
        MoveRom& operator=(const MoveRom&) = delete;

        const std::string& path() const { return path_; }
        Span oldArchive() const { return oldArchive_; }
        Span entry() const { return entry_; }

        // The bytes the first move wrote, kept for the floor and for putting
        // the ROM back.
        void learn(Span moved)
        {
            moved_ = moved;
            newArchive_ = read(moved);
            newEntry_ = read(entry_);
            newHeader_ = read({ 0, CartridgeHeader::kSize });
        }
        Span moved() const { return moved_; }
        const Bytes& newArchive() const { return newArchive_; }
        const Bytes& newEntry() const { return newEntry_; }
        const Bytes& newHeader() const { return newHeader_; }

        void restore() const
        {
            const int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0)
                throw std::runtime_error("cannot open " + path_);
            // The old copy too: a move gives it back to padding.
            for (const Span span :
                { Span { 0, CartridgeHeader::kSize }, entry_, moved_, oldArchive_ }) {
                const auto count = static_cast<std::size_t>(span.size);
                if (::pwrite(fd, master_.data() + span.offset, count, span.offset)
                    != static_cast<ssize_t>(count))
                    throw std::runtime_error("cannot put the ROM back");
            }
            if (::fdatasync(fd) != 0 || ::close(fd) != 0)
                throw std::runtime_error("cannot flush the ROM back");
        }

    private:
        Bytes read(Span span) const
        {
            Bytes out(static_cast<std::size_t>(span.size));
            const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
            const bool ok = fd >= 0
                && ::pread(fd, out.data(), out.size(), span.offset)
                    == static_cast<ssize_t>(out.size());
            if (fd >= 0)
                ::close(fd);
            if (!ok)
                throw std::runtime_error("cannot read " + path_);
            return out;
        }

        std::string dir_;
        std::string path_;
        Bytes master_;
        Span oldArchive_ {};
        Span entry_ {};
        Span moved_ {};
        Bytes newArchive_;
        Bytes newEntry_;
        Bytes newHeader_;
    };

    CommitResult moveNames(const std::string& path)
    {
        RomHandle::Opening opening;
        auto handle = RomHandle::open(
            PosixFileSystem::instance(), path, RomHandle::Access::ReadWrite, opening);
        if (!handle)
            throw std::runtime_error(opening.message);
        ChangeSet changes;
        changes.setName(0, "Alakazamzz"); // ten letters: no room left in the names' file
        CommitResult result = handle->commit(changes);
        if (result.status != CommitResult::Status::Saved || !result.archiveMoved)
            throw std::runtime_error("the names save did not move the archive: " + result.message);
        return result;
    }

    // Times only `step`; puts the ROM back before each call.
    PairedBench::Side eachFromTheStart(const MoveRom& rom, std::function<void()> step)
    {
        return [&rom, step = std::move(step)] {
            std::chrono::steady_clock::duration spent {};
            for (int i = 0; i < kBatch; ++i) {
                rom.restore();
                const auto start = std::chrono::steady_clock::now();
                step();
                spent += std::chrono::steady_clock::now() - start;
            }
            return std::chrono::duration<double, std::micro>(spent).count() / kBatch;
        };
    }

    // The ROM, after one move that shows the floor what to write.
    std::unique_ptr<MoveRom> movedOnce(benchmark::State& state)
    {
        try {
            auto rom = std::make_unique<MoveRom>(static_cast<std::size_t>(state.range(0)));
            const CommitResult first = moveNames(rom->path());
            rom->learn({ first.archiveTo.offset, first.archiveTo.size });
            return rom;
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return nullptr;
        }
    }

    void MoveArchive(benchmark::State& state)
    {
        const auto rom = movedOnce(state);
        if (!rom)
            return;
        const MoveRom& r = *rom;
        auto program = eachFromTheStart(r, [&r] { moveNames(r.path()); });
        Bytes old(static_cast<std::size_t>(r.oldArchive().size));
        auto floor = eachFromTheStart(r, [&r, &old] {
            const int fd = ::open(r.path().c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0)
                throw std::runtime_error("cannot open " + r.path());
            const auto put = [fd](const Bytes& bytes, std::int64_t at) {
                if (::pwrite(fd, bytes.data(), bytes.size(), at)
                    != static_cast<ssize_t>(bytes.size()))
                    throw std::runtime_error("pwrite failed");
            };
            if (::pread(fd, old.data(), old.size(), r.oldArchive().offset)
                != static_cast<ssize_t>(old.size()))
                throw std::runtime_error("pread failed");
            benchmark::DoNotOptimize(old.data());
            put(r.newArchive(), r.moved().offset);
            put(r.newEntry(), r.entry().offset);
            put(r.newHeader(), 0);
            if (::fdatasync(fd) != 0 || ::close(fd) != 0)
                throw std::runtime_error("fdatasync failed");
        });
        PairedBench::measure(state, program, floor, kRoundsFactor);
    }

    // The same move against a floor that makes it all-or-nothing as the
    // program does: the old bytes of the header and the table entry, and the
    // padding under the new copy as its byte and count, into a journal beside
    // the ROM, flushed, named, its folder flushed; the writes and one
    // fdatasync; the journal removed and the folder flushed again.
    void MoveArchiveJournalled(benchmark::State& state)
    {
        const auto rom = movedOnce(state);
        if (!rom)
            return;
        const MoveRom& r = *rom;
        const std::string folder = std::filesystem::path(r.path()).parent_path().string();
        const std::string part = r.path() + ".floor-journal.part";
        const std::string journal = r.path() + ".floor-journal";
        auto program = eachFromTheStart(r, [&r] { moveNames(r.path()); });
        Bytes old(static_cast<std::size_t>(r.oldArchive().size));
        Bytes padding(static_cast<std::size_t>(r.moved().size));
        Bytes before(static_cast<std::size_t>(CartridgeHeader::kSize + r.entry().size + 5));
        auto floor = eachFromTheStart(r, [&] {
            const auto syncFolder = [&folder] {
                const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (dir < 0 || ::fsync(dir) != 0 || ::close(dir) != 0)
                    throw std::runtime_error("cannot flush the folder");
            };
            const int fd = ::open(r.path().c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0)
                throw std::runtime_error("cannot open " + r.path());
            const auto get = [fd](std::uint8_t* into, std::int64_t count, std::int64_t at) {
                const auto n = static_cast<std::size_t>(count);
                if (::pread(fd, into, n, at) != static_cast<ssize_t>(n))
                    throw std::runtime_error("pread failed");
            };
            const auto put = [fd](const Bytes& bytes, std::int64_t at) {
                if (::pwrite(fd, bytes.data(), bytes.size(), at)
                    != static_cast<ssize_t>(bytes.size()))
                    throw std::runtime_error("pwrite failed");
            };
            get(old.data(), r.oldArchive().size, r.oldArchive().offset);
            benchmark::DoNotOptimize(old.data());
            get(before.data(), CartridgeHeader::kSize, 0);
            get(before.data() + CartridgeHeader::kSize, r.entry().size, r.entry().offset);
            get(padding.data(), r.moved().size, r.moved().offset);
            const auto odd = std::find_if(padding.begin(), padding.end(),
                [&padding](std::uint8_t b) { return b != padding.front(); });
            if (odd != padding.end())
                throw std::runtime_error("the new copy does not go over padding");
            std::uint8_t* fill = before.data() + CartridgeHeader::kSize + r.entry().size;
            fill[0] = padding.front();
            for (int i = 0; i < 4; ++i)
                fill[1 + i] = static_cast<std::uint8_t>(padding.size() >> (8 * i));
            const int j = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (j < 0
                || ::write(j, before.data(), before.size()) != static_cast<ssize_t>(before.size())
                || ::fsync(j) != 0 || ::close(j) != 0)
                throw std::runtime_error("cannot write the journal");
            if (::rename(part.c_str(), journal.c_str()) != 0)
                throw std::runtime_error("cannot name the journal");
            syncFolder();
            put(r.newArchive(), r.moved().offset);
            put(r.newEntry(), r.entry().offset);
            put(r.newHeader(), 0);
            if (::fdatasync(fd) != 0 || ::close(fd) != 0)
                throw std::runtime_error("fdatasync failed");
            if (::unlink(journal.c_str()) != 0)
                throw std::runtime_error("cannot remove the journal");
            syncFolder();
        });
        PairedBench::measure(state, program, floor, kRoundsFactor);
    }

} // namespace

// The argument: the size of each member but the names', 0 for 4 bytes.
BENCHMARK(MoveArchive)->Arg(0)->Arg(kFullMemberSize)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MoveArchiveJournalled)
    ->Arg(0)
    ->Arg(kFullMemberSize)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace quendle
