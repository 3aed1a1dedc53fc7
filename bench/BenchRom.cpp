// ours
#include "BenchRom.h"
#include "RomFixture.h"
#include "TradeTable.h"

// std
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

// POSIX
#include <fcntl.h>
#include <unistd.h>

namespace quendle {

BenchRom::BenchRom()
{
    const char* base = std::getenv("QUENDLE_BENCH_DIR");
    if (!base || !*base)
        base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/quendle-bench-XXXXXX";
    if (!::mkdtemp(templ.data()))
        throw std::runtime_error("cannot make " + templ);
    dir_ = templ;
}

BenchRom::~BenchRom()
{
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string BenchRom::sparse(std::int64_t size)
{
    const std::string path = dir_ + "/sparse-" + std::to_string(size) + ".nds";
    if (!RomFixture::write(path, "ADAE", RomFixture::shippedTrades(), size))
        throw std::runtime_error("cannot write " + path);
    return path;
}

std::string BenchRom::dense64MiB()
{
    const std::string path = dir_ + "/dense.nds";
    if (!RomFixture::write(path, "ADAE", RomFixture::shippedTrades()))
        throw std::runtime_error("cannot write " + path);
    // Fill everything but the header and the table, so that no read or write
    // lands in a hole.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    std::vector<std::uint8_t> chunk(1 << 20);
    for (std::size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<std::uint8_t>(i * 131 + 7);
    const std::int64_t tableStart = TradeTable::kTableOffset;
    const std::int64_t tableEnd = tableStart + TradeTable::kRecordSize * TradeTable::kTradeCount;
    bool ok = fd >= 0;
    for (std::int64_t at = 16; ok && at < RomFixture::kRomSize;) {
        std::int64_t end
            = std::min<std::int64_t>(RomFixture::kRomSize, at + (std::int64_t { 1 } << 20));
        if (at < tableStart && end > tableStart)
            end = tableStart;
        if (at >= tableStart && at < tableEnd) {
            at = tableEnd;
            continue;
        }
        const auto count = static_cast<std::size_t>(end - at);
        ok = ::pwrite(fd, chunk.data(), count, static_cast<off_t>(at))
            == static_cast<ssize_t>(count);
        at = end;
    }
    ok = fd >= 0 && ::fsync(fd) == 0 && ok;
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        throw std::runtime_error("cannot fill " + path);
    return path;
}

} // namespace quendle
