// ours
#include "BenchRom.h"
#include "GameRomFixture.h"
#include "MessageArchiveFixture.h"
#include "TradeRomLayouts.h"

// std
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

// POSIX
#include <fcntl.h>
#include <unistd.h>

namespace quendle {

// Makes ROM files for the benchmarks in a fresh folder that lives as long as the object. Each
// builder writes a laid-out image first, then either fills its holes in place or lengthens the
// file, and returns the path, which stays good only until the destructor removes the folder. A
// step that fails throws std::runtime_error.
BenchRom::BenchRom()
{
    const char* base = std::getenv("QUENDLE_BENCH_DIR");
    if (!base || !*base)
        base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/quendle-bench-XXXXXX";
    // mkdtemp puts the folder's real name in place of the X's, so templ is the path from here on.
    if (!::mkdtemp(templ.data()))
        throw std::runtime_error("cannot make " + templ);
    dir_ = templ;
}

BenchRom::~BenchRom()
{
    // With an error code remove_all reports a failed removal instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string BenchRom::withFileTable(const std::string& name)
{
    const std::string path = dir_ + "/" + name;
    auto builder = TradeRomLayouts::builder(TradeRomLayouts::Layout::Shipped, "ADAE");
    MessageArchiveFixture::addTo(builder);
    if (!builder.build().write(path))
        throw std::runtime_error("cannot write " + path);
    return path;
}

std::string BenchRom::dense64MiB()
{
    const std::string path = withFileTable("dense.nds");
    fillHoles(path);
    return path;
}

std::string BenchRom::heartGoldDense64MiB()
{
    const std::string path = dir_ + "/heartgold-dense.nds";
    if (!GameRomFixture::make("IPKE").image.write(path))
        throw std::runtime_error("cannot write " + path);
    fillHoles(path);
    return path;
}

void BenchRom::fillHoles(const std::string& path)
{
    // Only the holes are filled: every laid-out byte lies in a written block,
    // and a hole reads as the zeros the layout left there.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    std::vector<std::uint8_t> chunk(1 << 20);
    for (std::size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<std::uint8_t>(i * 131 + 7);
    bool ok = fd >= 0;
    const off_t size = ok ? ::lseek(fd, 0, SEEK_END) : -1;
    for (off_t at = 0; ok && at < size;) {
        const off_t hole = ::lseek(fd, at, SEEK_HOLE);
        // The end of the file counts as a hole, so an answer of size means that none is left.
        if (hole < 0 || hole >= size)
            break;
        off_t data = ::lseek(fd, hole, SEEK_DATA);
        // ENXIO means that no data follows: the last hole runs to the end of the file.
        if (data < 0 && errno == ENXIO)
            data = size;
        ok = data > hole;
        for (off_t from = hole; ok && from < data;) {
            // A hole of 2.5 MiB is written as 1, 1 and 0.5 MiB.
            const auto count = static_cast<std::size_t>(
                std::min<off_t>(data - from, static_cast<off_t>(chunk.size())));
            ok = ::pwrite(fd, chunk.data(), count, from) == static_cast<ssize_t>(count);
            from += static_cast<off_t>(count);
        }
        at = data;
    }
    // fsync stands before ok so that it runs even after a failed write, whose failure still
    // counts.
    ok = fd >= 0 && ::fsync(fd) == 0 && ok;
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        throw std::runtime_error("cannot fill " + path);
}

std::string BenchRom::sparse(std::int64_t size)
{
    const std::string path = withFileTable("sparse-" + std::to_string(size) + ".nds");
    if (::truncate(path.c_str(), static_cast<off_t>(size)) != 0)
        throw std::runtime_error("cannot extend " + path);
    return path;
}

} // namespace quendle
