#!/bin/sh
# Renders docs/screenshot.png from the real main window with trade 2 of a
# generated sample ROM loaded. Under Xvfb when it is there (the window is
# drawn by the X11 platform exactly as on a desktop, without decorations),
# otherwise with Qt's offscreen platform.
#
#     scripts/screenshot.sh BUILD_DIR
set -eu

if [ $# -ne 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
build=$1
root=$(cd "$(dirname "$0")/.." && pwd)
tool="$build/ui/screenshot/quendle-screenshot"
out="$root/docs/screenshot.png"

if [ ! -x "$tool" ]; then
    echo "$tool is missing: build the project first" >&2
    exit 1
fi
mkdir -p "$root/docs"

# The picture must not depend on the desktop this runs on.
unset QT_STYLE_OVERRIDE QT_QPA_PLATFORMTHEME QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
    trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi

if command -v xvfb-run >/dev/null 2>&1; then
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" "$tool" "$out"
else
    QT_QPA_PLATFORM=offscreen "$tool" "$out"
fi
