#pragma once

// std
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quendle {

// Runs a command under strace and counts, file by file, what it asked of the
// system: opens, reads and writes with their offsets and sizes, locks,
// reserved space, flushes and removals. The tests hold quendle-trades to its
// counts with it, and the benchmarks set them beside their floors'. Counts,
// not times: they are the same on every machine.
class SystemCallTrace {
public:
    struct Span {
        std::int64_t offset = -1; // -1 for a read or write at the file position
        std::int64_t length = 0;
    };

    struct FileCalls {
        int opens = 0; // that gave a descriptor, creations included
        int creations = 0; // opens with O_CREAT that gave one
        int failedOpens = 0;
        std::vector<Span> reads; // the bytes each read returned
        std::vector<Span> writes;
        std::vector<Span> locks; // read or write locks taken, not releases
        std::vector<Span> writeLocks; // those of them that shut out readers too
        int readsBeforeFirstLock = -1; // -1 when nothing was locked
        std::vector<Span> reserves; // fallocate
        int flushes = 0; // fsync and fdatasync
        int removals = 0;

        std::int64_t bytesRead() const;
        // Reads that returned a byte of [offset, offset + length).
        int readsOf(std::int64_t offset, std::int64_t length) const;
        // Locks taken on exactly that span.
        int locksOf(std::int64_t offset, std::int64_t length) const;
    };

    struct Result {
        bool traced = false; // strace ran the command and left its log
        int exitCode = -1; // the command's, -1 when it did not exit
        std::string error; // why nothing was traced
        std::map<std::string, FileCalls> files; // by canonical path

        // The calls on `path` (any spelling of it); none when it was untouched.
        const FileCalls& of(const std::string& path) const;
    };

    // Runs `argv` (argv[0] a path) with no input and its output dropped.
    static Result run(const std::vector<std::string>& argv);

    // Whether strace can trace here: it is installed and ptrace is allowed.
    static bool available();
};

} // namespace quendle
