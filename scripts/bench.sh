#!/bin/sh
# Builds the benchmarks in Release and runs them: each measure is run
# interleaved with its floor, round after round, and printed with the median
# ratio and its range; then all of them as one Markdown table (also kept in
# build-bench/performance-table.md), and the system calls of quendle-trades'
# commands beside their floors', counted through strace (appended to the same
# file). Extra arguments go to quendle-bench:
# --rounds=N (10 or more, default 15) or Google Benchmark's own options, e.g.
# scripts/bench.sh --benchmark_filter=Save
# The ROMs are written under $QUENDLE_BENCH_DIR, else $TMPDIR, else /tmp.
# JOBS caps the build's parallel jobs (default: every processor).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build-bench}
jobs=${JOBS:-$(nproc)}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUENDLE_BUILD_BENCHMARKS=ON -DQUENDLE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target quendle-bench quendle-core-probe quendle-cli-calls
# The window measures need the windows; the rest runs without them.
if ! cmake --build "$build" -j "$jobs" --target quendle-window-probe; then
    echo "bench: the window probe did not build; its rows stay empty" >&2
fi

"$build/bench/quendle-bench" --table="$build/performance-table.md" "$@"
echo
if ! "$build/bench/quendle-cli-calls" "$build/performance-table.md"; then
    echo "bench: the system calls were not counted (strace missing or not allowed)" >&2
fi
