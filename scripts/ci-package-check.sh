#!/usr/bin/env bash
# Installs Quendle the way a person would and takes it out again: builds the
# Debian package, checks what it ships, installs it with apt, starts the
# installed program from its menu entry on a virtual X display, waits for its
# window, closes it like a window manager's close button, and removes the
# package. Changes the system (installs and removes the package quendle), so
# it is meant for CI and throwaway machines. Exits non-zero on the first fault.
#
# Environment: WINDOW_TIMEOUT (seconds to wait for the window, default 90),
# EXIT_TIMEOUT (seconds to wait for the program to end, default 30),
# KEEP_INSTALLED=1 leaves the package installed when a check fails.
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
xvfb_pid=""
app_pid=""
installed_by_us=0

ok() {
    passed=$((passed + 1))
    echo "ok $passed - $*"
}

fail() {
    echo "FAILED: $*" >&2
    echo "package-check: $passed passed, 1 failed"
    exit 1
}

step() { echo; echo "== $*"; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

apt_get() {
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -y -q \
        -o DPkg::Lock::Timeout=300 -o Dpkg::Use-Pty=0 "$@"
}

package_status() {
    dpkg-query -W -f='${db:Status-Status}' quendle 2>/dev/null || true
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
    if [ "$installed_by_us" = 1 ] && [ "${KEEP_INSTALLED:-0}" != 1 ]; then
        echo "cleanup: removing the package quendle"
        apt_get remove quendle >/dev/null 2>&1
    fi
    [ -n "$tmp" ] && rm -rf "$tmp"
    exit "$rc"
}
trap cleanup EXIT
trap 'echo "FAILED at line $LINENO: $BASH_COMMAND" >&2' ERR
trap 'exit 130' INT TERM

tmp=$(mktemp -d /tmp/quendle-package-check.XXXXXX)
chmod 755 "$tmp"

for tool in desktop-file-validate appstreamcli dpkg-deb apt-get Xvfb xdotool xprop readelf file cc; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/install-deps.sh)"
done

# A quendle from an earlier run would make apt skip the install under test.
if [ "$(package_status)" != "" ] && [ "$(package_status)" != "not-installed" ]; then
    echo "note: removing the quendle package that was already installed"
    apt_get purge quendle >/dev/null
fi

step "Building the package"
if ! timeout "${PACKAGE_TIMEOUT:-3000}" ./scripts/package.sh >"$tmp/package.log" 2>&1; then
    tail -n 80 "$tmp/package.log"
    fail "scripts/package.sh failed (its log above)"
fi
tail -n 4 "$tmp/package.log"
debs=("$build"/quendle_*.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "no single quendle_*.deb in $build"
fi
deb=${debs[0]}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
ok "package built: $deb (project version $version)"

step "What the package says about itself"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quendle ] || fail "package name is '$(field Package)', not quendle"
[ "$(field Version)" = "$version" ] || fail "package version $(field Version) is not the project's $version"
[ "$(basename "$deb")" = "quendle_${version}_$(dpkg --print-architecture).deb" ] \
    || fail "file name $(basename "$deb") does not carry version $version"
case "$(field Maintainer)" in
    "The Quendle developers <"*@*">") ;;
    *) fail "maintainer is '$(field Maintainer)'" ;;
esac
[ -n "$(field Section)" ] || fail "no Section"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
echo "Depends: $depends"
ok "control fields: quendle $version, maintainer, section, description"

dpkg-deb -x "$deb" "$tmp/pkg"
for name in quendle quendle-trades; do
bin="$tmp/pkg/usr/bin/$name"
[ -x "$bin" ] || fail "the package has no executable usr/bin/$name"
[[ $(file -b "$bin") == ELF*", stripped"* ]] || fail "usr/bin/$name is not a stripped ELF: $(file -b "$bin")"
# Every library the program links against must come from a package it depends
# on, or apt installs it onto a machine where it cannot start.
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
    printf '%s\n' "$depends" | tr ',|' '\n' | sed 's/(.*)//; s/ //g' | grep -x "$owner" >/dev/null \
        || fail "$lib comes from $owner, which is not in Depends: $depends"
done
ok "usr/bin/$name: stripped; Depends covers every linked library ($(echo "$needed" | wc -w) of them)"
done
# The command-line program must start where there is no display at all.
if readelf -d "$tmp/pkg/usr/bin/quendle-trades" | grep -q 'libQt'; then
    fail "usr/bin/quendle-trades links Qt"
fi
ok "usr/bin/quendle-trades links no Qt"

# Only the application's own files, nothing a build left lying about.
unexpected=$(cd "$tmp/pkg"; find . ! -type d | sed 's/^\.//' | grep -Ev \
    -e '^/usr/bin/quendle$' \
    -e '^/usr/bin/quendle-trades$' \
    -e "^/usr/share/applications/$app_id\\.desktop\$" \
    -e "^/usr/share/metainfo/$app_id\\.metainfo\\.xml\$" \
    -e "^/usr/share/icons/hicolor/[0-9]+x[0-9]+/apps/$app_id\\.png\$" \
    -e "^/usr/share/icons/hicolor/scalable/apps/$app_id\\.svg\$" \
    -e '^/usr/share/doc/quendle/' \
    -e '^/usr/share/man/man1/quendle(-trades)?\.1\.gz$' \
    -e '^/usr/share/quendle/' || true)
[ -z "$unexpected" ] || fail "files the package should not ship: $unexpected"
[ -f "$tmp/pkg/usr/share/doc/quendle/copyright" ] || fail "no /usr/share/doc/quendle/copyright"
ok "package contents are the application's own files"

step "Menu entry and AppStream data"
desktop="$tmp/pkg/usr/share/applications/$app_id.desktop"
metainfo="$tmp/pkg/usr/share/metainfo/$app_id.metainfo.xml"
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
    png="$tmp/pkg/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
    [ -f "$png" ] || fail "no ${size}x${size} icon named $icon"
    [[ $(file -b "$png") == "PNG image data, $size x $size,"* ]] \
        || fail "${size}x${size}/apps/$icon.png is $(file -b "$png")"
done
svg="$tmp/pkg/usr/share/icons/hicolor/scalable/apps/$icon.svg"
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

appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $app_id.metainfo.xml"
grep -q "<id>$app_id</id>" "$metainfo" || fail "metainfo id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" \
    || fail "metainfo does not launch $app_id.desktop"
grep -q "<mediatype>$rom_type</mediatype>" "$metainfo" || fail "metainfo does not provide $rom_type"
release=$(grep -o '<release version="[^"]*"' "$metainfo" | sed -n '1s/.*"\(.*\)"/\1/p')
[ "$release" = "$version" ] || fail "newest metainfo release is '$release', the project is $version"
ok "metainfo valid; newest release $release"

step "Installing with apt"
[ ! -e /usr/bin/quendle ] || fail "/usr/bin/quendle exists before the install: not ours to overwrite"
installed_by_us=1
apt_get install --no-install-recommends "$deb" || fail "apt-get install $deb failed"
[ "$(package_status)" = installed ] || fail "dpkg does not show quendle installed"
[ "$(dpkg-query -W -f='${Version}' quendle)" = "$version" ] || fail "installed version is not $version"
dpkg -L quendle > "$tmp/files"
for f in /usr/bin/quendle /usr/bin/quendle-trades \
         "/usr/share/applications/$app_id.desktop" \
         "/usr/share/icons/hicolor/32x32/apps/$icon.png" \
         "/usr/share/icons/hicolor/48x48/apps/$icon.png" \
         "/usr/share/icons/hicolor/64x64/apps/$icon.png" \
         "/usr/share/icons/hicolor/128x128/apps/$icon.png" \
         "/usr/share/icons/hicolor/256x256/apps/$icon.png" \
         "/usr/share/icons/hicolor/scalable/apps/$icon.svg" \
         "/usr/share/metainfo/$app_id.metainfo.xml"; do
    grep -qx "$f" "$tmp/files" || fail "dpkg -L quendle does not list $f"
    [ -e "$f" ] || fail "$f is listed but not on disk"
done
ok "installed; dpkg -L lists the binary, desktop entry, every icon and metainfo"

# No display, no home of the user's: as a build script on a server runs it.
trades_version=$(env -i PATH=/usr/bin:/bin HOME="$tmp" /usr/bin/quendle-trades --version) \
    || fail "the installed quendle-trades --version failed"
[ "$trades_version" = "quendle-trades $version" ] \
    || fail "quendle-trades --version says '$trades_version', the project is $version"
ok "the installed quendle-trades runs without a display: $trades_version"

step "Starting it from the menu entry"
installed_desktop="/usr/share/applications/$app_id.desktop"
exec_line=$(sed -n 's/^Exec=//p' "$installed_desktop" | sed -n 1p)
[ -n "$exec_line" ] || fail "installed desktop entry has no Exec"
# A launcher drops the field codes (%f, %U, ...) when no file is passed.
read -r -a argv <<< "$(printf '%s' "$exec_line" | sed 's/ *%[a-zA-Z]//g')"
launcher_path=/usr/bin:/bin
[ "$(PATH=$launcher_path command -v "${argv[0]}")" = /usr/bin/quendle ] \
    || fail "Exec=$exec_line does not start /usr/bin/quendle"

# A window manager's close button sends WM_DELETE_WINDOW; nothing in the
# installed tools sends it without a window manager running.
cat > "$tmp/close-window.c" <<'EOF'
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
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 100); do
    [ -s "$tmp/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
    sleep 0.2
done
[ -s "$tmp/display" ] || fail "Xvfb reported no display"
DISPLAY=":$(tr -dc '0-9' < "$tmp/display")"
export DISPLAY
echo "virtual display $DISPLAY"

mkdir -p "$tmp/home" "$tmp/runtime"
chmod 700 "$tmp/runtime"
# A clean environment like a menu's: no build tree on the path, a fresh home.
env -i PATH="$launcher_path" HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/runtime" \
    XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share" \
    DISPLAY="$DISPLAY" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb \
    "${argv[@]}" >"$tmp/app.log" 2>&1 &
app_pid=$!

wid=""
deadline=$((SECONDS + window_timeout))
while [ "$SECONDS" -lt "$deadline" ]; do
    if ! kill -0 "$app_pid" 2>/dev/null; then
        wait "$app_pid" && rc=0 || rc=$?
        app_pid=""
        fail "quendle ended (status $rc) before showing its window: $(cat "$tmp/app.log")"
    fi
    wid=$(xdotool search --all --onlyvisible --pid "$app_pid" --name "^$title\$" 2>/dev/null | sed -n 1p || true)
    [ -n "$wid" ] && break
    sleep 0.5
done
if [ -z "$wid" ]; then
    xwininfo -root -tree 2>&1 | grep -v '(has no name)' | head -n 40 || true
    fail "no visible window titled '$title' within ${window_timeout}s: $(cat "$tmp/app.log")"
fi
[ "$(xdotool getwindowname "$wid")" = "$title" ] || fail "window $wid is named '$(xdotool getwindowname "$wid")'"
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

"$tmp/close-window" "$wid" || fail "could not ask the window to close"
deadline=$((SECONDS + exit_timeout))
while kill -0 "$app_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.2
done
kill -0 "$app_pid" 2>/dev/null && fail "quendle still runs ${exit_timeout}s after its window was closed"
wait "$app_pid" && rc=0 || rc=$?
app_pid=""
[ "$rc" -eq 0 ] || fail "quendle ended with status $rc after its window was closed: $(cat "$tmp/app.log")"
ok "closing the window ends quendle with status 0"

step "Starting it with a file, as a file manager does"
# A stand-in ROM: sparse, with the Diamond game code in its header, and one
# whose code is refused, so that the file argument's effect can be seen.
make_rom() {
    truncate -s 64M "$1"
    printf '%s' "$2" | dd of="$1" bs=1 seek=12 conv=notrunc status=none
}
make_rom "$tmp/my rom.nds" ADAE
make_rom "$tmp/other.nds" ADAX

# The Exec line with %f as a launcher fills it in: one argument, blanks kept.
start_with_file() {
    local args=()
    for word in "${argv[@]}"; do args+=("$word"); done
    env -i PATH="$launcher_path" HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/runtime" \
        XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share" \
        DISPLAY="$DISPLAY" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb \
        "${args[@]}" "$1" >"$tmp/app.log" 2>&1 &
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

stop_app() {
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}

start_with_file "$tmp/other.nds"
wid=$(find_window "$title") || fail "quendle FILE showed no window '$title': $(cat "$tmp/app.log")"
find_window Quendle "$wid" >/dev/null \
    || fail "quendle other.nds did not report the refused ROM: the file argument was not opened"
stop_app
ok "quendle FILE opens FILE at start: a refused ROM is reported in its box"

start_with_file "$tmp/my rom.nds"
wid=$(find_window "$title") || fail "quendle 'my rom.nds' showed no window: $(cat "$tmp/app.log")"
sleep 2
if box=$(xdotool search --all --onlyvisible --pid "$app_pid" --name '^Quendle$' 2>/dev/null \
    | grep -vx "$wid" | sed -n 1p) && [ -n "$box" ]; then
    fail "quendle 'my rom.nds' showed a message box instead of opening the ROM"
fi
"$tmp/close-window" "$wid" || fail "could not ask the window to close"
deadline=$((SECONDS + exit_timeout))
while kill -0 "$app_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.2
done
kill -0 "$app_pid" 2>/dev/null && fail "quendle 'my rom.nds' still runs after its window was closed"
wait "$app_pid" && rc=0 || rc=$?
app_pid=""
[ "$rc" -eq 0 ] || fail "quendle 'my rom.nds' ended with status $rc"
ok "quendle FILE with an accepted ROM shows its window without a message and closes cleanly"

step "Help and version without a display"
env -i PATH="$launcher_path" HOME="$tmp/home" LANG=C.UTF-8 /usr/bin/quendle --help >"$tmp/help" 2>&1 \
    || fail "quendle --help without a display failed: $(cat "$tmp/help")"
grep -q '\[FILE\]' "$tmp/help" || fail "quendle --help does not show the usage: $(cat "$tmp/help")"
[ "$(env -i PATH="$launcher_path" /usr/bin/quendle --version)" = "quendle $version" ] \
    || fail "quendle --version does not print 'quendle $version'"
env -i PATH="$launcher_path" /usr/bin/quendle --no-such-option >/dev/null 2>&1 && rc=0 || rc=$?
[ "$rc" -eq 2 ] || fail "an unknown option ends quendle with status $rc, not 2"
ok "--help, --version and an unknown option need no display"

kill "$xvfb_pid" 2>/dev/null || true
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=""

step "Removing with apt"
apt_get remove quendle || fail "apt-get remove quendle failed"
installed_by_us=0
status=$(package_status)
[ "$status" != installed ] || fail "quendle is still installed"
[ ! -e /usr/bin/quendle ] || fail "/usr/bin/quendle is still there"
left=""
while read -r f; do
    [ -d "$f" ] && continue
    if [ -e "$f" ] || [ -L "$f" ]; then left="$left $f"; fi
done < "$tmp/files"
[ -z "$left" ] || fail "files left behind after removal:$left"
ok "removed: /usr/bin/quendle and every other packaged file are gone"

echo
echo "package-check: $passed passed, 0 failed"
