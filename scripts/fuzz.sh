#!/bin/sh
# Fuzzes every target for a bounded time, split between them:
#   scripts/fuzz.sh [SECONDS]        (default 60; the session target gets half,
#                                     the others share the rest, the hex text
#                                     a little)
# Builds them with clang in build-fuzz (FUZZ_BUILD to change), starts from the
# committed seeds in fuzz/corpus/<target> and keeps new finds in
# build-fuzz/corpus/<target>. FUZZ_JOBS=N fuzzes with N processes a target;
# FUZZ_MERGE=1 merges the new finds into the committed seeds afterwards.
# Ends with 1 when an input crashes or breaks an invariant; the input is kept
# in build-fuzz/artifacts/.
set -eu

seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
jobs=${FUZZ_JOBS:-1}

case $seconds in
'' | *[!0-9]*)
    echo "usage: $0 [SECONDS]" >&2
    exit 2
    ;;
esac

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DQUENDLE_BUILD_FUZZERS=ON -DQUENDLE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target quendle_fuzz_session quendle_fuzz_hex quendle_fuzz_message \
    quendle_fuzz_filetable quendle_fuzz_freespace quendle_fuzz_journal quendle_fuzz_patch

session_seconds=$((seconds / 2))
[ "$session_seconds" -ge 1 ] || session_seconds=1
hex_seconds=$((seconds / 20))
[ "$hex_seconds" -ge 1 ] || hex_seconds=1
other_seconds=$(((seconds - session_seconds - hex_seconds) / 5))
[ "$other_seconds" -ge 1 ] || other_seconds=1

# The editor moves a few bytes at a time, so a large allocation is a fault too.
options="-timeout=10 -malloc_limit_mb=64 -print_final_stats=1"
[ "$jobs" -gt 1 ] && options="$options -fork=$jobs"

status=0
for target in session hex message filetable freespace journal patch; do
    case $target in
    session) limit=$session_seconds ;;
    hex) limit=$hex_seconds ;;
    *) limit=$other_seconds ;;
    esac
    corpus="$build/corpus/$target"
    artifacts="$build/artifacts"
    mkdir -p "$corpus" "$artifacts"
    rm -f "$artifacts/$target"-*
    echo "== fuzzing $target for $limit s"
    # shellcheck disable=SC2086
    if ! "$build/fuzz/quendle_fuzz_$target" $options -max_total_time="$limit" \
        -artifact_prefix="$artifacts/$target-" "$corpus" "$root/fuzz/corpus/$target" \
        >"$build/fuzz-$target.log" 2>&1; then
        status=1
        echo "!! $target failed; the end of $build/fuzz-$target.log:" >&2
        tail -n 60 "$build/fuzz-$target.log" >&2
        for kept in "$artifacts/$target"-*; do
            [ -e "$kept" ] && echo "!! input kept in $kept" >&2
        done
    else
        grep -E "stat::number_of_executed_units|stat::new_units_added" "$build/fuzz-$target.log" \
            | sed "s/^/   /"
    fi
    if [ "${FUZZ_MERGE:-0}" = 1 ]; then
        "$build/fuzz/quendle_fuzz_$target" -merge=1 "$root/fuzz/corpus/$target" "$corpus" \
            >>"$build/fuzz-$target.log" 2>&1
    fi
done
exit $status
