#pragma once

// std
#include <cstdint>
#include <string>

namespace quendle {

// The ROM files the benchmarks work on, in a folder of their own under
// $QUENDLE_BENCH_DIR, else $TMPDIR, else /tmp: a disk, not memory, since a
// user's ROM lies on one. Removed with the folder.
class BenchRom {
public:
    BenchRom();
    ~BenchRom();
    BenchRom(const BenchRom&) = delete;
    BenchRom& operator=(const BenchRom&) = delete;

    // A Diamond ROM whose every byte is written, as a real dump's are.
    std::string dense64MiB();
    // A Diamond ROM of the given size that holds only its header and table.
    std::string sparse(std::int64_t size);

private:
    std::string dir_;
};

} // namespace quendle
