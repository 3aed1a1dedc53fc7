#!/bin/sh
# Builds the benchmarks in Release and runs them: each measure is run
# interleaved with its floor, round after round, and printed with the median
# ratio and its range; then all of them as one Markdown table (also kept in
# build-bench/performance-table.md). Extra arguments go to quendle-bench:
# --rounds=N (10 or more, default 15) or Google Benchmark's own options, e.g.
# scripts/bench.sh --benchmark_filter=Save
# The ROMs are written under $QUENDLE_BENCH_DIR, else $TMPDIR, else /tmp.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build-bench}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUENDLE_BUILD_BENCHMARKS=ON -DQUENDLE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target quendle-bench quendle-core-probe
# The window measures need the windows; the rest runs without them.
if ! cmake --build "$build" --target quendle-window-probe; then
    echo "bench: the window probe did not build; its rows stay empty" >&2
fi

"$build/bench/quendle-bench" --table="$build/performance-table.md" "$@"
