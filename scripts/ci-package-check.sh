#!/usr/bin/env bash
# Builds the Debian packages quendle and quendle-trades, checks what they say
# and ship with lintian and by hand, then installs each in a fresh Debian root
# of its own and runs it there the way a person would: quendle-trades where
# there is no display and no Qt at all, quendle with the dependencies apt
# brings, headless and on a virtual X display, started from its menu entry and
# closed like a window manager's close button does, and finally removed.
#
# The roots are made with debootstrap from the Debian mirror apt uses here and
# cached under the build folder (build-package/roots), with the packages apt
# fetched into them, so a second run downloads nothing. Needs root (chroot,
# mounts in a mount namespace of its own); the machine's own packages are left
# alone. Exits non-zero on the first fault.
#
# Environment: WINDOW_TIMEOUT (seconds to wait for a window, default 90),
# EXIT_TIMEOUT (seconds to wait for the program to end, default 30),
# PACKAGE_TIMEOUT (seconds for the package build, default 3000),
# KEEP_ROOTS=1 keeps this run's roots for a look after a failure.
set -euo pipefail

cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build-package"
app_id=io.quendle.Quendle
title="Pokémon Quendle"
window_timeout=${WINDOW_TIMEOUT:-90}
exit_timeout=${EXIT_TIMEOUT:-30}

export DEBIAN_FRONTEND=noninteractive
export LC_ALL=C.UTF-8

passed=0
tmp=""
runs=""
xvfb_pid=""
app_pid=""

ok() {
    passed=$((passed + 1))
    echo "ok $passed - $*"
}

fail() {
    echo "FAILED: $*" >&2
    echo "package-check: $passed passed, 1 failed"
    exit 1
}

step() {
    echo
    echo "== $*"
}

cleanup() {
    local rc=$?
    set +e
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
        kill "$app_pid" 2>/dev/null
        sleep 1
        kill -9 "$app_pid" 2>/dev/null
    fi
    if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    # Mounts live in each command's own namespace: nothing to unmount here.
    if [ -n "$runs" ] && [ "${KEEP_ROOTS:-0}" != 1 ]; then
        rm -rf "$runs"
    elif [ -n "$runs" ]; then
        echo "cleanup: this run's roots are kept in $runs"
    fi
    [ -n "$tmp" ] && rm -rf "$tmp"
    exit "$rc"
}
trap cleanup EXIT
trap 'echo "FAILED at line $LINENO: $BASH_COMMAND" >&2' ERR
trap 'exit 130' INT TERM

[ "$(id -u)" -eq 0 ] || fail "run as root: the fresh roots need chroot and mounts"
for tool in dpkg-buildpackage dpkg-deb lintian debootstrap chroot unshare desktop-file-validate \
    appstreamcli man lexgrog Xvfb xdotool xprop readelf file cc python3 zsh fish; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/install-deps.sh)"
done

tmp=$(mktemp -d /tmp/quendle-package-check.XXXXXX)
chmod 755 "$tmp"

version=$(sed -n 's/^project(Quendle VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no project version in CMakeLists.txt"
arch=$(dpkg --print-architecture)

step "Building the packages"
if ! timeout "${PACKAGE_TIMEOUT:-3000}" ./scripts/package.sh "$build" >"$tmp/package.log" 2>&1; then
    tail -n 80 "$tmp/package.log"
    fail "scripts/package.sh failed (its log above)"
fi
sed -n '/^Packages:/,$p' "$tmp/package.log"
changes="$build/quendle_${version}_$arch.changes"
[ -f "$changes" ] || fail "no $changes"
deb() { echo "$build/${1}_${version}_$arch.deb"; }
for name in quendle quendle-trades quendle-dbgsym quendle-trades-dbgsym; do
    [ -f "$(deb "$name")" ] || fail "no $(basename "$(deb "$name")") in $build"
done
built=$(sed -n '/^Binary:/s/^Binary: //p' "$changes" | tr ' ' '\n' | sort | paste -sd' ')
[ "$built" = "quendle quendle-dbgsym quendle-trades quendle-trades-dbgsym" ] \
    || fail "the .changes lists the packages '$built'"
ok "built quendle, quendle-trades and their -dbgsym packages, version $version"
# The sample ROMs the runs below edit. The package build leaves the stand-in
# ROMs' tools out, so the sample maker is built from the checkout on its own.
sample_build="$build/sample-maker"
{ cmake -S "$root" -B "$sample_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    && cmake --build "$sample_build" --target quendle-makesample; } >"$build/sample-maker.log" 2>&1 \
    || fail "the sample maker did not build (see $build/sample-maker.log)"
makesample="$sample_build/tools/quendle-makesample"
[ -x "$makesample" ] || fail "no quendle-makesample in $sample_build"

step "lintian --pedantic"
# The .changes brings the four binary packages; debian/ itself is checked
# in the source package. Run as root, as CI runs it.
dsc="$build/quendle_$version.dsc"
[ -f "$dsc" ] || fail "no $dsc"
if ! lintian --allow-root --pedantic --display-info --fail-on error,warning "$changes" "$dsc" \
    >"$tmp/lintian.log" 2>&1; then
    cat "$tmp/lintian.log"
    fail "lintian reports errors or warnings"
fi
if [ -s "$tmp/lintian.log" ]; then
    echo "lintian's notes (no error, no warning):"
    sed 's/^/  /' "$tmp/lintian.log"
fi
ok "lintian: no error and no warning on the source package and the four binary packages"

step "What the packages say about themselves"
field() { dpkg-deb -f "$(deb "$1")" "$2"; }
for name in quendle quendle-trades; do
    [ "$(field "$name" Package)" = "$name" ] || fail "$name.deb names itself '$(field "$name" Package)'"
    [ "$(field "$name" Version)" = "$version" ] \
        || fail "$name's version $(field "$name" Version) is not the project's $version"
    case "$(field "$name" Maintainer)" in
        "The Quendle developers <"*@*">") ;;
        *) fail "$name's maintainer is '$(field "$name" Maintainer)'" ;;
    esac
    [ -n "$(field "$name" Section)" ] || fail "$name has no Section"
    [ -n "$(field "$name" Description)" ] || fail "$name has no Description"
    echo "$name Depends: $(field "$name" Depends)"
done
[[ ", $(field quendle Depends)," == *", quendle-trades (= $version),"* ]] \
    || fail "quendle does not depend on quendle-trades (= $version)"
if field quendle-trades Depends | grep -qi 'qt'; then
    fail "quendle-trades depends on Qt: $(field quendle-trades Depends)"
fi
ok "control fields: both at $version, quendle needs quendle-trades $version, quendle-trades no Qt"

# Only each package's own files, nothing a build left lying about.
contents() { # contents PACKAGE REGEX...
    local name=$1 unexpected
    shift
    local args=()
    for pattern in "$@"; do args+=(-e "$pattern"); done
    unexpected=$(cd "$tmp/$name"; find . ! -type d | sed 's/^\.//' | grep -Ev "${args[@]}" || true)
    [ -z "$unexpected" ] || fail "files $name should not ship: $unexpected"
}
for name in quendle quendle-trades quendle-dbgsym quendle-trades-dbgsym; do
    dpkg-deb -x "$(deb "$name")" "$tmp/$name"
done
contents quendle \
    -e '^/usr/bin/quendle$' \
    -e "^/usr/share/applications/$app_id\\.desktop\$" \
    -e "^/usr/share/metainfo/$app_id\\.metainfo\\.xml\$" \
    -e "^/usr/share/icons/hicolor/[0-9]+x[0-9]+/apps/$app_id\\.png\$" \
    -e "^/usr/share/icons/hicolor/scalable/apps/$app_id\\.svg\$" \
    -e '^/usr/share/man/man1/quendle\.1\.gz$' \
    -e '^/usr/share/doc/quendle/(copyright|changelog\.gz)$'
contents quendle-trades \
    -e '^/usr/bin/quendle-trades$' \
    -e '^/usr/share/man/man1/quendle-trades\.1\.gz$' \
    -e '^/usr/share/bash-completion/completions/quendle-trades$' \
    -e '^/usr/share/zsh/vendor-completions/_quendle-trades$' \
    -e '^/usr/share/fish/vendor_completions\.d/quendle-trades\.fish$' \
    -e '^/usr/share/doc/quendle-trades/(copyright|changelog\.gz)$'
for name in quendle quendle-trades; do
    contents "$name-dbgsym" -e '^/usr/lib/debug/\.build-id/[0-9a-f]{2}/[0-9a-f]+\.debug$' \
        -e "^/usr/share/doc/$name-dbgsym\$"
    cmp -s debian/copyright "$tmp/$name/usr/share/doc/$name/copyright" \
        || fail "$name's copyright is not debian/copyright"
    zcat "$tmp/$name/usr/share/doc/$name/changelog.gz" | sed -n 1p | grep -q "^quendle ($version) " \
        || fail "$name's changelog does not start with $version"
done
ok "each package holds its own files: the window's in quendle, the terminal program's in quendle-trades"

step "The programs and their debug symbols"
for name in quendle quendle-trades; do
    bin="$tmp/$name/usr/bin/$name"
    [ -x "$bin" ] || fail "$name has no executable usr/bin/$name"
    [[ $(file -b "$bin") == ELF*", stripped"* ]] || fail "usr/bin/$name is not a stripped ELF: $(file -b "$bin")"
    sections=$(readelf -S -W "$bin")
    ! grep -q ' \.comment ' <<<"$sections" || fail "usr/bin/$name still has a .comment section"
    ! grep -q ' \.debug_' <<<"$sections" || fail "usr/bin/$name still has debug sections"
    id=$(readelf -n "$bin" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
    [ -n "$id" ] || fail "usr/bin/$name has no build ID"
    debug="$tmp/$name-dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
    [ -f "$debug" ] || fail "$name-dbgsym has no symbols for build ID $id"
    # A .debug file keeps the program's sections without their bytes, which
    # readelf complains of.
    debug_sections=$(readelf -S -W "$debug" 2>/dev/null)
    grep -q ' \.debug_info ' <<<"$debug_sections" || fail "$name-dbgsym's symbols have no .debug_info"
    grep -q ' \.debug_line ' <<<"$debug_sections" || fail "$name-dbgsym's symbols have no line table"
    [[ ", $(field "$name-dbgsym" Depends)," == *", $name (= $version),"* ]] \
        || fail "$name-dbgsym does not depend on $name (= $version)"
    # Every library the program links must come from a package it depends
    # on, or apt installs it onto a machine where it cannot start.
    depends=$(field "$name" Depends)
    needed=$(readelf -d "$bin" | sed -n 's/.*(NEEDED).*Shared library: \[\(.*\)\]/\1/p')
    [ -n "$needed" ] || fail "readelf found no libraries in usr/bin/$name"
    for lib in $needed; do
        path=$(/sbin/ldconfig -p | awk -v l="$lib" '$1 == l && /x86-64/ && !found { print $NF; found = 1 }')
        [ -n "$path" ] || fail "$lib, needed by $name, is not on this machine"
        owner=""
        for candidate in "$path" "$(readlink -f "$path")" "/usr$path" "${path#/usr}"; do
            owner=$(dpkg -S "$candidate" 2>/dev/null | sed -n '1s/:.*//p') && [ -n "$owner" ] && break
        done
        [ -n "$owner" ] || fail "no Debian package owns $path ($lib)"
        printf '%s\n' "$depends" | tr ',|' '\n' | sed 's/(.*)//; s/ //g' | grep -qx "$owner" \
            || fail "$lib comes from $owner, which is not in $name's Depends: $depends"
    done
    ok "usr/bin/$name: stripped, no .comment, symbols in $name-dbgsym (build ID $id); Depends covers its $(echo "$needed" | wc -w) libraries"
done
trades_bin="$tmp/quendle-trades/usr/bin/quendle-trades"
if objdump -p "$trades_bin" | grep -i 'NEEDED.*libQt'; then
    fail "usr/bin/quendle-trades links Qt"
fi
if ldd "$trades_bin" | grep -i 'libQt'; then
    fail "usr/bin/quendle-trades loads Qt through another library"
fi
ok "usr/bin/quendle-trades links no Qt library, directly or through another"

step "Manual pages and shell completions"
for page in "$tmp/quendle/usr/share/man/man1/quendle.1.gz" \
    "$tmp/quendle-trades/usr/share/man/man1/quendle-trades.1.gz"; do
    name=$(basename "$page" .1.gz)
    lexgrog "$page" | grep -q ": \"$name - " || fail "man $name has no NAME line whatis can read"
    warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null || true)
    [ -z "$warnings" ] || fail "man $name renders with warnings: $warnings"
    zcat "$page" | sed -n 1p | grep -q "\"Quendle $version\"" || fail "man $name is not for $version"
done
ok "both manual pages render without warnings and carry version $version"
completions="$tmp/quendle-trades/usr/share"
bash -n "$completions/bash-completion/completions/quendle-trades" || fail "bash cannot parse its completion"
zsh -n "$completions/zsh/vendor-completions/_quendle-trades" || fail "zsh cannot parse its completion"
fish --no-execute "$completions/fish/vendor_completions.d/quendle-trades.fish" \
    || fail "fish cannot parse its completion"
ok "the bash, zsh and fish completions are where each shell looks, and parse"

step "Menu entry and AppStream data"
desktop="$tmp/quendle/usr/share/applications/$app_id.desktop"
metainfo="$tmp/quendle/usr/share/metainfo/$app_id.metainfo.xml"
[ -f "$desktop" ] || fail "no desktop entry $app_id.desktop"
[ -f "$metainfo" ] || fail "no metainfo $app_id.metainfo.xml"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $app_id.desktop"
key() { sed -n "s/^$1=//p" "$desktop" | sed -n 1p; }
[ "$(key Name)" = Quendle ] || fail "desktop Name is '$(key Name)'"
[ "$(key Type)" = Application ] || fail "desktop Type is '$(key Type)'"
icon=$(key Icon)
[ -n "$icon" ] || fail "desktop entry has no Icon"
icon_sizes="32 48 64 128 256"
for size in $icon_sizes; do
    png="$tmp/quendle/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
    [ -f "$png" ] || fail "no ${size}x${size} icon named $icon"
    [[ $(file -b "$png") == "PNG image data, $size x $size,"* ]] \
        || fail "${size}x${size}/apps/$icon.png is $(file -b "$png")"
done
svg="$tmp/quendle/usr/share/icons/hicolor/scalable/apps/$icon.svg"
[ -f "$svg" ] || fail "no scalable icon named $icon"
grep -q '<svg ' "$svg" || fail "scalable/apps/$icon.svg is no SVG"
ok "desktop entry valid; icon $icon at $icon_sizes pixels and scalable"

# A file manager offers Quendle for .nds files and hands it the file.
rom_type=application/x-nintendo-ds-rom
[[ $(key Exec) == *" %f" ]] || fail "desktop Exec is '$(key Exec)', which takes no file"
[[ ";$(key MimeType);" == *";$rom_type;"* ]] || fail "desktop MimeType is '$(key MimeType)'"
if [ -f /usr/share/mime/globs2 ]; then
    grep -q "^[0-9]*:$rom_type:\*\.nds\$" /usr/share/mime/globs2 \
        || fail "shared-mime-info does not map *.nds to $rom_type"
fi
ok "desktop entry opens $rom_type files (Exec=$(key Exec))"

appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli rejects $app_id.metainfo.xml"
grep -q "<id>$app_id</id>" "$metainfo" || fail "metainfo id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" \
    || fail "metainfo does not launch $app_id.desktop"
grep -q "<mediatype>$rom_type</mediatype>" "$metainfo" || fail "metainfo does not provide $rom_type"
for binary in quendle quendle-trades; do
    grep -q "<binary>$binary</binary>" "$metainfo" || fail "metainfo does not provide the binary $binary"
done
releases=$(grep -o '<release version="[^"]*"' "$metainfo" | sed 's/.*"\(.*\)"/\1/' | paste -sd' ')
[ "${releases%% *}" = "$version" ] || fail "newest metainfo release is '${releases%% *}', the project is $version"
debian_releases=$(dpkg-parsechangelog -l debian/changelog --format rfc822 --all \
    | sed -n 's/^Version: //p' | paste -sd' ')
[ "$releases" = "$debian_releases" ] \
    || fail "metainfo has the releases '$releases', debian/changelog '$debian_releases'"
ok "metainfo valid; releases $releases, as in debian/changelog"

# A screenshot is named by the address it is published at; with none, the
# metadata names none and the package ships none.
shots=$(sed -n 's|.*<image[^>]*>\(.*\)</image>.*|\1|p' "$metainfo")
if [ -z "$shots" ]; then
    [ ! -e "$tmp/quendle/usr/share/quendle/screenshots" ] \
        || fail "screenshots are shipped that the metainfo does not name"
    ok "the metainfo names no screenshots, and none are shipped"
else
    for url in $shots; do
        case $url in
        https://*.invalid/* | http://*.invalid/* | https://*.example/* | http://*.example/*)
            fail "the screenshot address $url is not a real place" ;;
        https://* | http://*) ;;
        *) fail "the screenshot address $url is not a web address" ;;
        esac
        png="$tmp/quendle/usr/share/quendle/screenshots/${url##*/}"
        [ -f "$png" ] || fail "the screenshot ${url##*/} that the metainfo names is not shipped"
        [[ $(file -b "$png") == "PNG image data, "* ]] || fail "${url##*/} is $(file -b "$png")"
    done
    ok "the screenshots the metainfo names are shipped: $(echo "$shots" | paste -sd' ')"
fi

step "A fresh Debian root"
# The release this machine runs, from the mirror its apt uses: the packages
# were built against it.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$codename" ] || fail "/etc/os-release names no release"
python3 - "$codename" >"$tmp/sources" <<'EOF'
import glob, sys

codename = sys.argv[1]
entries = []  # (uri, suite, components)

def add(types, uris, suites, components, enabled="yes"):
    if "deb" in types and enabled.lower() != "no":
        for uri in uris:
            for suite in suites:
                if suite == codename or suite.startswith(codename + "-"):
                    entries.append((uri.rstrip("/"), suite, components))

for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    try:
        lines = open(path).read().splitlines()
    except OSError:
        continue
    for line in lines:
        words = line.split("#")[0].split()
        if len(words) >= 4 and words[0] == "deb":
            words = [w for w in words if not (w.startswith("[") or w.endswith("]") or "=" in w)]
            add(["deb"], [words[1]], [words[2]], words[3:])

for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    for stanza in open(path).read().split("\n\n"):
        fields = {}
        for line in stanza.splitlines():
            if line.startswith("#") or ":" not in line or line[0].isspace():
                continue
            name, value = line.split(":", 1)
            fields[name.strip().lower()] = value.split()
        if fields:
            add(fields.get("types", []), fields.get("uris", []), fields.get("suites", []),
                fields.get("components", []), " ".join(fields.get("enabled", ["yes"])))

for uri, suite, components in entries:
    if "main" in components:
        print(uri, suite)
EOF
mirror=$(awk -v c="$codename" '$2 == c { print $1; exit }' "$tmp/sources")
[ -n "$mirror" ] || fail "apt's sources name no mirror of $codename main"
echo "mirror: $mirror ($codename)"

roots="$build/roots"
base="$roots/$codename-minbase"
archives="$roots/apt-archives"
mkdir -p "$roots" "$archives/partial"
stamp="debootstrap --variant=minbase $codename $mirror"
if [ ! -f "$base/.quendle-root" ] || [ "$(cat "$base/.quendle-root")" != "$stamp" ]; then
    echo "making $base (cached for the next run)"
    rm -rf "$base" "$base.new"
    if ! debootstrap --variant=minbase "$codename" "$base.new" "$mirror" >"$tmp/debootstrap.log" 2>&1; then
        tail -n 40 "$tmp/debootstrap.log"
        rm -rf "$base.new"
        fail "debootstrap could not make a $codename root"
    fi
    # The same suites as this machine's apt, so that the same versions come.
    awk '{ print "deb " $1 " " $2 " main" }' "$tmp/sources" >"$base.new/etc/apt/sources.list"
    rm -f "$base.new"/var/cache/apt/archives/*.deb
    echo "$stamp" >"$base.new/.quendle-root"
    mv "$base.new" "$base"
else
    echo "using the cached $base"
fi
ok "a $codename minbase root from $mirror"

runs=$(mktemp -d "$roots/run.XXXXXX")
new_root() { # new_root NAME: a copy of the cached root for this run alone
    cp -a "$base" "$runs/$1"
    cp /etc/resolv.conf "$runs/$1/etc/resolv.conf" 2>/dev/null || true
    mkdir -p "$runs/$1/tmp/check"
    echo "$runs/$1"
}
# Runs a command in a root, with /proc, apt's package cache and the X
# sockets mounted in a mount namespace of the command's own: they go with it.
# Every step execs the next, so a command started in the background keeps the
# process ID that $! gives.
enter_root='
    r=$1 archives=$2
    shift 2
    mount -t proc proc "$r/proc"
    mount --bind "$archives" "$r/var/cache/apt/archives"
    if [ -d /tmp/.X11-unix ]; then
        mkdir -p "$r/tmp/.X11-unix"
        mount --bind /tmp/.X11-unix "$r/tmp/.X11-unix"
    fi
    exec chroot "$r" "$@"'
in_root() { # in_root ROOT COMMAND...
    unshare --mount -- /bin/sh -ec "$enter_root" sh "$1" "$archives" "${@:2}"
}
clean_env=(env -i PATH=/usr/bin:/bin HOME=/tmp/check LANG=C.UTF-8)
# One sample per family into a folder; the runs below edit the Diamond one.
mkdir -p "$tmp/samples"
"$makesample" "$tmp/samples" >/dev/null || fail "quendle-makesample failed"
cp "$tmp/samples/diamond-sample.nds" "$tmp/sample.nds"

step "quendle-trades alone, without a display and without Qt"
troot=$(new_root trades)
cp "$(deb quendle-trades)" "$troot/tmp/check/"
cp "$tmp/sample.nds" "$troot/tmp/check/rom.nds"
in_root "$troot" dpkg -i "/tmp/check/$(basename "$(deb quendle-trades)")" >"$tmp/dpkg.log" 2>&1 \
    || { cat "$tmp/dpkg.log"; fail "dpkg -i quendle-trades failed in a bare root"; }
[ -z "$(find "$troot" -name 'libQt*' -print -quit)" ] || fail "the root holds Qt libraries"
[ -z "$(find "$troot" -path '*/bin/X*' -print -quit)" ] || fail "the root holds an X server"
ok "quendle-trades installed with dpkg alone in a root with no Qt and no X"
libraries=$(in_root "$troot" ldd /usr/bin/quendle-trades) || fail "ldd quendle-trades failed in the root"
! grep -q 'not found' <<<"$libraries" || fail "libraries missing in the root: $libraries"
! grep -qi 'libQt' <<<"$libraries" || fail "quendle-trades loads Qt: $libraries"
trades_version=$(in_root "$troot" "${clean_env[@]}" quendle-trades --version) \
    || fail "quendle-trades --version failed in the root"
[ "$trades_version" = "quendle-trades $version" ] \
    || fail "quendle-trades --version says '$trades_version', the project is $version"
in_root "$troot" "${clean_env[@]}" quendle-trades show /tmp/check/rom.nds >"$tmp/show" 2>&1 \
    || fail "quendle-trades show failed in the root: $(cat "$tmp/show")"
grep -q 'Diamond' "$tmp/show" || fail "quendle-trades show names no Diamond: $(cat "$tmp/show")"
in_root "$troot" "${clean_env[@]}" quendle-trades set /tmp/check/rom.nds 2 --id 12345 >"$tmp/set" 2>&1 \
    || fail "quendle-trades set failed in the root: $(cat "$tmp/set")"
in_root "$troot" "${clean_env[@]}" quendle-trades export /tmp/check/rom.nds >"$tmp/export" 2>&1 \
    || fail "quendle-trades export failed in the root: $(cat "$tmp/export")"
python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); sys.exit(d["trades"][1]["id"] != 12345)' \
    "$tmp/export" || fail "trade 2's ID is not 12345 after set: $(cat "$tmp/export")"
ok "quendle-trades runs there: $trades_version; show, set --id and export on the sample ROM"

step "quendle with what apt brings for it"
wroot=$(new_root window)
cp "$(deb quendle-trades)" "$(deb quendle)" "$troot/tmp/check/rom.nds" "$wroot/tmp/check/"
in_root "$wroot" apt-get -q update >"$tmp/apt.log" 2>&1 \
    || { tail -n 20 "$tmp/apt.log"; fail "apt-get update failed in the root"; }
if ! in_root "$wroot" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    -o Dpkg::Use-Pty=0 "/tmp/check/$(basename "$(deb quendle-trades)")" \
    "/tmp/check/$(basename "$(deb quendle)")" >"$tmp/apt.log" 2>&1; then
    tail -n 40 "$tmp/apt.log"
    fail "apt-get install quendle failed in the root"
fi
for name in quendle quendle-trades; do
    [ "$(in_root "$wroot" dpkg-query -W -f='${db:Status-Status} ${Version}' "$name")" = "installed $version" ] \
        || fail "dpkg does not show $name $version installed in the root"
done
in_root "$wroot" dpkg -L quendle >"$tmp/files"
for f in /usr/bin/quendle "/usr/share/applications/$app_id.desktop" \
    "/usr/share/icons/hicolor/32x32/apps/$icon.png" \
    "/usr/share/icons/hicolor/256x256/apps/$icon.png" \
    "/usr/share/icons/hicolor/scalable/apps/$icon.svg" \
    "/usr/share/metainfo/$app_id.metainfo.xml"; do
    grep -qx "$f" "$tmp/files" || fail "dpkg -L quendle does not list $f"
    [ -e "$wroot$f" ] || fail "$f is listed but not in the root"
done
ok "apt installed quendle and quendle-trades with their dependencies ($(grep -c '^Setting up' "$tmp/apt.log") packages set up)"

in_root "$wroot" "${clean_env[@]}" quendle --help >"$tmp/help" 2>&1 \
    || fail "quendle --help without a display failed: $(cat "$tmp/help")"
grep -q '\[FILE\]' "$tmp/help" || fail "quendle --help does not show the usage: $(cat "$tmp/help")"
[ "$(in_root "$wroot" "${clean_env[@]}" quendle --version)" = "quendle $version" ] \
    || fail "quendle --version does not print 'quendle $version'"
in_root "$wroot" "${clean_env[@]}" quendle --no-such-option >/dev/null 2>&1 && rc=0 || rc=$?
[ "$rc" -eq 2 ] || fail "an unknown option ends quendle with status $rc, not 2"
ok "--help, --version and an unknown option need no display"

mkdir -m 700 -p "$wroot/tmp/check/runtime"
window_env=("${clean_env[@]}" XDG_RUNTIME_DIR=/tmp/check/runtime
    XDG_CONFIG_HOME=/tmp/check/.config XDG_DATA_HOME=/tmp/check/.local/share)
unshare --mount -- /bin/sh -ec "$enter_root" sh "$wroot" "$archives" \
    "${window_env[@]}" QT_QPA_PLATFORM=offscreen quendle /tmp/check/rom.nds >"$tmp/offscreen.log" 2>&1 &
app_pid=$!
sleep 5
kill -0 "$app_pid" 2>/dev/null || {
    wait "$app_pid" && rc=0 || rc=$?
    app_pid=""
    fail "quendle ended (status $rc) on the offscreen platform: $(cat "$tmp/offscreen.log")"
}
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
! grep -qi 'could not\|cannot\|error' "$tmp/offscreen.log" \
    || fail "quendle complained on the offscreen platform: $(cat "$tmp/offscreen.log")"
ok "quendle ROM starts headless (QT_QPA_PLATFORM=offscreen) and keeps running"

step "Starting it from the menu entry on a virtual display"
installed_desktop="$wroot/usr/share/applications/$app_id.desktop"
exec_line=$(sed -n 's/^Exec=//p' "$installed_desktop" | sed -n 1p)
[ -n "$exec_line" ] || fail "installed desktop entry has no Exec"
# A launcher drops the field codes (%f, %U, ...) when no file is passed.
read -r -a argv <<<"$(printf '%s' "$exec_line" | sed 's/ *%[a-zA-Z]//g')"
[ "$(in_root "$wroot" env -i PATH=/usr/bin:/bin sh -c "command -v ${argv[0]}")" = /usr/bin/quendle ] \
    || fail "Exec=$exec_line does not start /usr/bin/quendle"

# A window manager's close button sends WM_DELETE_WINDOW; nothing in the
# installed tools sends it without a window manager running.
cat >"$tmp/close-window.c" <<'EOF'
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: close-window WINDOW-ID\n");
        return 2;
    }
    Display* dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "close-window: cannot open the display\n");
        return 1;
    }
    Window w = (Window)strtoul(argv[1], NULL, 0);
    Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    Atom del = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    Atom* list = NULL;
    int n = 0, takes = 0;
    if (XGetWMProtocols(dpy, w, &list, &n)) {
        for (int i = 0; i < n; ++i)
            takes |= list[i] == del;
        XFree(list);
    }
    if (!takes) {
        fprintf(stderr, "close-window: window does not take WM_DELETE_WINDOW\n");
        return 1;
    }
    XEvent ev = { 0 };
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = protocols;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = (long)del;
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, w, False, NoEventMask, &ev);
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return 0;
}
EOF
cc -O1 -o "$tmp/close-window" "$tmp/close-window.c" -lX11 \
    || fail "cannot build the close-window helper (needs libx11-dev)"

# -displayfd lets the server pick a free display, so a busy :99 cannot clash.
# -noreset: otherwise the server resets when one program's window closes, and
# the next program, started at that moment, is refused its connection.
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 100); do
    [ -s "$tmp/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
    sleep 0.2
done
[ -s "$tmp/display" ] || fail "Xvfb reported no display"
DISPLAY=":$(tr -dc '0-9' <"$tmp/display")"
export DISPLAY
echo "virtual display $DISPLAY"

# A clean environment like a menu's: the program in its root, on this display.
start() { # start [FILE]
    unshare --mount -- /bin/sh -ec "$enter_root" sh "$wroot" "$archives" \
        "${window_env[@]}" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb "${argv[@]}" "$@" >"$tmp/app.log" 2>&1 &
    app_pid=$!
}

# The first visible window of the program named $1, other than window $2,
# within the timeout.
find_window() {
    local found="" deadline=$((SECONDS + window_timeout))
    while [ "$SECONDS" -lt "$deadline" ]; do
        kill -0 "$app_pid" 2>/dev/null || return 1
        found=$(xdotool search --all --onlyvisible --pid "$app_pid" --name "^$1\$" 2>/dev/null \
            | grep -vx "${2:-none}" | sed -n 1p || true)
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.5
    done
    return 1
}

close_and_wait() { # close_and_wait WINDOW WHAT
    "$tmp/close-window" "$1" || fail "could not ask the window to close"
    local deadline=$((SECONDS + exit_timeout))
    while kill -0 "$app_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
        sleep 0.2
    done
    kill -0 "$app_pid" 2>/dev/null && fail "$2 still runs ${exit_timeout}s after its window was closed"
    wait "$app_pid" && rc=0 || rc=$?
    app_pid=""
    [ "$rc" -eq 0 ] || fail "$2 ended with status $rc after its window was closed: $(cat "$tmp/app.log")"
}

stop_app() {
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}

start
if ! wid=$(find_window "$title"); then
    xwininfo -root -tree 2>&1 | grep -v '(has no name)' | head -n 40 || true
    fail "no visible window titled '$title' within ${window_timeout}s: $(cat "$tmp/app.log")"
fi
ok "window '$title' (id $wid) is shown by process $app_pid"

# Desktops match running windows to their menu entry by WM_CLASS.
wm_class=$(xprop -id "$wid" WM_CLASS | sed -n 's/.*= "\(.*\)", "\(.*\)"/\2/p')
startup_class=$(sed -n 's/^StartupWMClass=//p' "$installed_desktop")
if [ -n "$startup_class" ]; then
    [ "$wm_class" = "$startup_class" ] \
        || fail "window class is '$wm_class' but the desktop entry says StartupWMClass=$startup_class"
fi
ok "window class '$wm_class' matches the desktop entry"

# Task bars and switchers show the window's own icon, not the menu's.
xprop -id "$wid" _NET_WM_ICON | grep '^_NET_WM_ICON(CARDINAL)' >/dev/null \
    || fail "the window carries no icon (_NET_WM_ICON)"
ok "the window carries an icon"

close_and_wait "$wid" quendle
ok "closing the window ends quendle with status 0"

step "Starting it with a file, as a file manager does"
# The sample ROM with a blank in its name, and a stand-in whose game code is
# refused, so that the file argument's effect can be seen.
cp "$wroot/tmp/check/rom.nds" "$wroot/tmp/check/my rom.nds"
truncate -s 64M "$wroot/tmp/check/other.nds"
printf 'ADAX' | dd of="$wroot/tmp/check/other.nds" bs=1 seek=12 conv=notrunc status=none

start /tmp/check/other.nds
wid=$(find_window "$title") || fail "quendle FILE showed no window '$title': $(cat "$tmp/app.log")"
find_window Quendle "$wid" >/dev/null \
    || fail "quendle other.nds did not report the refused ROM: the file argument was not opened"
stop_app
ok "quendle FILE opens FILE at start: a refused ROM is reported in its box"

start "/tmp/check/my rom.nds"
# The title names the ROM in use once it is open.
wid=$(find_window "my rom.nds — $title") \
    || fail "quendle 'my rom.nds' showed no window titled for it: $(cat "$tmp/app.log")"
sleep 2
if box=$(xdotool search --all --onlyvisible --pid "$app_pid" --name '^Quendle$' 2>/dev/null \
    | grep -vx "$wid" | sed -n 1p) && [ -n "$box" ]; then
    fail "quendle 'my rom.nds' showed a message box instead of opening the ROM"
fi
close_and_wait "$wid" "quendle 'my rom.nds'"
ok "quendle FILE with an accepted ROM shows its window without a message and closes cleanly"

# In the save dialog titled CAPTION that the window WID opened: a NAME typed
# over the one offered, then Return. $saved is then the message that follows;
# WHAT names the step when either is missing.
type_into_save_dialog() { # type_into_save_dialog WID CAPTION NAME WHAT
    local dialog
    dialog=$(find_window "$2") || fail "$4 showed no save dialog: $(cat "$tmp/app.log")"
    xdotool windowfocus --sync "$dialog"
    sleep 0.5
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 "$3"
    xdotool key --clearmodifiers Return
    saved=$(find_window Quendle "$1") || fail "$4 said nothing: $(cat "$tmp/app.log")"
}

step "Save As into a new file, from the keyboard"
# A name typed without an extension: the save dialog makes it a new .nds
# beside the ROM, a copy of it byte for byte, and the window takes its name.
rm -f "$wroot/tmp/check/renamed.nds"
start "/tmp/check/my rom.nds"
wid=$(find_window "my rom.nds — $title") || fail "quendle 'my rom.nds' showed no window"
xdotool windowfocus --sync "$wid"
xdotool key --window "$wid" --clearmodifiers ctrl+shift+s
type_into_save_dialog "$wid" "Save ROM As..." renamed "Save As"
[ -f "$wroot/tmp/check/renamed.nds" ] || fail "Save As did not write /tmp/check/renamed.nds"
cmp -s "$wroot/tmp/check/renamed.nds" "$wroot/tmp/check/my rom.nds" \
    || fail "the file Save As wrote is not a copy of the ROM"
[ ! -e "$wroot/tmp/check/renamed.nds.quendle-part" ] || fail "Save As left its part file"
xdotool windowfocus --sync "$saved"
xdotool key --clearmodifiers Return
find_window "renamed.nds — $title" >/dev/null || fail "the window does not name the new file"
stop_app
ok "Save As writes renamed.nds, a whole copy, says so, and takes its name"

step "Save as Patch, from the File menu"
# With nothing edited the patch turns the ROM into itself; the ROM stays as it
# is, and quendle-trades applies the patch into a copy of it.
rm -f "$wroot/tmp/check/hack.bps" "$wroot/tmp/check/patched.nds"
cp "$wroot/tmp/check/my rom.nds" "$tmp/rom-before.nds"
start "/tmp/check/my rom.nds"
wid=$(find_window "my rom.nds — $title") || fail "quendle 'my rom.nds' showed no window"
xdotool windowfocus --sync "$wid"
xdotool key --window "$wid" --clearmodifiers alt+f
sleep 0.5
xdotool key --clearmodifiers Down Down Down Return
type_into_save_dialog "$wid" "Save as Patch..." hack "Save as Patch"
[ -f "$wroot/tmp/check/hack.bps" ] || fail "Save as Patch did not write /tmp/check/hack.bps"
cmp -s "$wroot/tmp/check/my rom.nds" "$tmp/rom-before.nds" || fail "Save as Patch changed the ROM"
xdotool windowfocus --sync "$saved"
xdotool key --clearmodifiers Return
stop_app
in_root "$wroot" "${clean_env[@]}" quendle-trades apply-patch "/tmp/check/my rom.nds" /tmp/check/hack.bps \
    -o /tmp/check/patched.nds >"$tmp/apply.log" 2>&1 || fail "apply-patch refused the window's patch: $(cat "$tmp/apply.log")"
cmp -s "$wroot/tmp/check/patched.nds" "$tmp/rom-before.nds" \
    || fail "the window's patch does not make the ROM it was made against"
ok "Save as Patch writes hack.bps from the menu, leaves the ROM, and apply-patch takes it"

kill "$xvfb_pid" 2>/dev/null || true
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=""

step "Removing with apt"
in_root "$wroot" dpkg -L quendle-trades >>"$tmp/files"
in_root "$wroot" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q quendle quendle-trades \
    >"$tmp/apt.log" 2>&1 || { tail -n 20 "$tmp/apt.log"; fail "apt-get remove failed in the root"; }
left=""
while read -r f; do
    [ -d "$wroot$f" ] && continue
    if [ -e "$wroot$f" ] || [ -L "$wroot$f" ]; then left="$left $f"; fi
done <"$tmp/files"
[ -z "$left" ] || fail "files left behind after removal:$left"
ok "removed: every file of quendle and quendle-trades is gone"

echo
echo "package-check: $passed passed, 0 failed"
