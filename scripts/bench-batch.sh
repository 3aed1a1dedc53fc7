#!/bin/sh
# The batch form against its floor: quendle-trades -q apply, one change of one
# field, on N copies of the sample ROM, against the C floor that does for each
# ROM what a set of one field does, the two run in turn, A B A B, and the
# ratio taken pair by pair. Each side alternates between two values, so that
# every run writes. The document is the change alone, or with "export" as the
# second argument the whole exported document with that one value changed,
# every other field and name as the ROM holds it. Needs a Release build in
# build-bench (scripts/bench.sh) and farm-bench on the PATH.
#   scripts/bench-batch.sh [N] [change|export]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build-bench}
count=${1:-1000}
document=${2:-change}
dir=$(mktemp -d "${QUENDLE_BENCH_DIR:-${TMPDIR:-/tmp}}/quendle-batch.XXXXXX")
trap 'rm -rf "$dir"' EXIT
cmake --build "$build" --target quendle-trades quendle-apply-floor quendle-makesample >/dev/null
"$build/tools/quendle-makesample" "$dir" >/dev/null
i=1
while [ "$i" -le "$count" ]; do
    cp --sparse=always "$dir/diamond-sample.nds" "$dir/r$i.nds"
    i=$((i + 1))
done
case $document in
change)
    echo '{"format": 1, "trades": [{"trade": 2, "id": 1111}]}' > "$dir/doc0.json"
    echo '{"format": 1, "trades": [{"trade": 2, "id": 2222}]}' > "$dir/doc1.json"
    ;;
export)
    "$build/cli/quendle-trades" export "$dir/diamond-sample.nds" > "$dir/exported.json"
    for n in 0 1; do
        # The ID of trade 2 only: the first "id" after its "trade".
        sed '/"trade": 2,/,/"id":/ s/"id": [0-9]*/"id": '"$(( (n + 1) * 1111 ))"'/' \
            "$dir/exported.json" > "$dir/doc$n.json"
    done
    ;;
*)
    echo "usage: $0 [N] [change|export]" >&2
    exit 2
    ;;
esac
cat > "$dir/a.sh" <<SCRIPT
#!/bin/sh
cd "$dir"
n=\$(cat cnt.a 2>/dev/null || echo 0); echo \$((n + 1)) > cnt.a
exec "$build/cli/quendle-trades" -q apply doc\$((n % 2)).json r*.nds
SCRIPT
cat > "$dir/b.sh" <<SCRIPT
#!/bin/sh
cd "$dir"
n=\$(cat cnt.b 2>/dev/null || echo 0); echo \$((n + 1)) > cnt.b
exec "$build/bench/quendle-apply-floor" 2 \$(( (n % 2) == 0 ? 1111 : 2222 )) r*.nds
SCRIPT
chmod +x "$dir/a.sh" "$dir/b.sh"
farm-bench -n "${RUNS:-10}" --warmup 1 --timeout 600 --vs "$dir/b.sh" -- "$dir/a.sh"
