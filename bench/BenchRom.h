#pragma once

// std
#include <cstdint>
#include <string>

namespace quendle {

// The ROM files the benchmarks work on, in a folder of their own under
// $QUENDLE_BENCH_DIR, else $TMPDIR, else /tmp: a disk, not memory, since a
// user's ROM lies on one. Removed with the folder.
//
// Both carry a file table as the games do (the shipped layout with its trade
// archive and message archive), so opening one finds the trades through it.
class BenchRom {
public:
    BenchRom();
    ~BenchRom();
    BenchRom(const BenchRom&) = delete;
    BenchRom& operator=(const BenchRom&) = delete;

    // 64 MiB whose every byte is written, as a real dump's are: the holes
    // between the laid-out files are filled with a pattern.
    std::string dense64MiB();
    // A HeartGold (US) ROM of the sample's layout, 64 MiB, filled the same way.
    std::string heartGoldDense64MiB();
    // The same layout, then extended to `size` by ftruncate: the tables and
    // files where they were, everything after 64 MiB a hole.
    std::string sparse(std::int64_t size);

private:
    std::string withFileTable(const std::string& name);
    static void fillHoles(const std::string& path);

    std::string dir_;
};

} // namespace quendle
