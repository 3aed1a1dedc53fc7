#!/bin/bash
# scripts/install-deps.sh and make's deps step, run with stand-ins for id,
# dpkg-query, apt-get and sudo on a PATH of their own: a user who is not root
# and has no sudo is stopped in one line before apt is asked anything, and the
# others reach apt the way they may.
#
#     install-deps-test.sh SOURCE_DIR
set -u

root=$1
make=$(command -v make || true)
passed=0
failed=0

check() { # check WHAT EXPECTED ACTUAL
    if [ "$2" = "$3" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        printf 'FAIL %s\n  expected: %s\n  got:      %s\n' "$1" "$2" "$3"
    fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stubs=$work/bin
mkdir "$stubs"
cat >"$stubs/id" <<'STUB'
#!/bin/sh
echo "$STUB_UID"
STUB
cat >"$stubs/dpkg-query" <<'STUB'
#!/bin/sh
printf '%s' "$STUB_STATUS"
STUB
cat >"$stubs/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get $1" >>"$STUB_CALLS"
STUB
cat >"$stubs/sudo.stub" <<'STUB'
#!/bin/sh
echo "sudo" >>"$STUB_CALLS"
exec "$@"
STUB
chmod +x "$stubs"/*

run() { # run UID STATUS WITH_SUDO COMMAND...: sets out, err, status, calls
    local uid=$1 dpkg=$2 sudo=$3
    shift 3
    rm -f "$stubs/sudo" "$work/calls"
    touch "$work/calls"
    [ "$sudo" = yes ] && ln -s sudo.stub "$stubs/sudo"
    PATH=$stubs STUB_UID=$uid STUB_STATUS=$dpkg STUB_CALLS=$work/calls \
        "$@" >"$work/out" 2>"$work/err"
    status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
    calls=$(tr '\n' ' ' <"$work/calls")
}

script=$root/scripts/install-deps.sh
advice="run this as root or install sudo"

# Not root, no sudo, something missing: one line on standard error, apt untouched.
run 1000 not-installed no "$script"
check "no sudo: status" 1 "$status"
check "no sudo: nothing on standard output" "" "$out"
check "no sudo: one line" 1 "$(printf '%s\n' "$err" | wc -l)"
check "no sudo: says what to do" yes "$(case $err in *"$advice"*) echo yes ;; *) echo "$err" ;; esac)"
check "no sudo: apt not asked" "" "$calls"

run 1000 not-installed no "$script" --refusal
check "no sudo, --refusal: status" 0 "$status"
check "no sudo, --refusal: the line on standard output" yes \
    "$(case $out in "packages are missing ("*"$advice") echo yes ;; *) echo "$out" ;; esac)"

# make stops on that line before any step begins, for run and test alike.
if [ -n "$make" ]; then
    for target in deps run test; do
        run 1000 not-installed no "$make" --no-print-directory -C "$root" "$target"
        check "make $target: fails" yes "$([ "$status" -ne 0 ] && echo yes || echo "$status")"
        check "make $target: nothing on standard output" "" "$out"
        check "make $target: one line" 1 "$(printf '%s\n' "$err" | wc -l)"
        check "make $target: says what to do" yes \
            "$(case $err in *"$advice"*) echo yes ;; *) echo "$err" ;; esac)"
        check "make $target: apt not asked" "" "$calls"
    done
fi

# Not root with sudo: apt through sudo. Root: apt itself. --refusal says nothing.
run 1000 not-installed yes "$script"
check "sudo: status" 0 "$status"
check "sudo: apt through sudo" "sudo apt-get update sudo apt-get install " "$calls"
run 1000 not-installed yes "$script" --refusal
check "sudo, --refusal: nothing" "0:" "$status:$out"
run 0 not-installed no "$script"
check "root: status" 0 "$status"
check "root: apt itself" "apt-get update apt-get install " "$calls"
run 0 not-installed no "$script" --refusal
check "root, --refusal: nothing" "0:" "$status:$out"

# Nothing missing: nothing to refuse, nothing installed, even without sudo.
run 1000 installed no "$script"
check "nothing missing: status" 0 "$status"
check "nothing missing: apt not asked" "" "$calls"
run 1000 installed no "$script" --refusal
check "nothing missing, --refusal: nothing" "0:" "$status:$out"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
