#!/bin/sh
# One step of make, said in one line: prints MESSAGE, runs the command with
# its output kept in LOG, and shows that log only when the command fails.
#
#     scripts/step.sh [--from REGEX] MESSAGE LOG COMMAND [ARGUMENT...]
#
# --from also shows the log from its first line matching REGEX (an extended
# regular expression) when the command succeeds: a test run's summary.
set -u

from=""
if [ "${1:-}" = --from ]; then
    from=$2
    shift 2
fi
if [ $# -lt 3 ]; then
    echo "usage: $0 [--from REGEX] MESSAGE LOG COMMAND [ARGUMENT...]" >&2
    exit 2
fi
message=$1
log=$2
shift 2

printf '%s\n' "$message"
mkdir -p "$(dirname "$log")" || exit 1
"$@" >"$log" 2>&1 </dev/null
status=$?
if [ "$status" -ne 0 ]; then
    # Ninja's progress lines and the tests that passed say nothing about
    # what went wrong.
    grep -Ev '^\[[0-9]+/[0-9]+\] |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed |^ +Start +[0-9]+: ' "$log" >&2
    printf '%s failed (status %d); the whole output is in %s\n' "${message%…}" "$status" "$log" >&2
    exit "$status"
fi
if [ -n "$from" ]; then
    awk -v re="$from" 'shown || $0 ~ re { shown = 1; print }' "$log"
fi
