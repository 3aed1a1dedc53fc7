#!/bin/sh
# Renders pictures of the real windows with the sample ROM (the one make run
# writes) opened and trade 2 selected: the main window, and its Details
# dialog. Under Xvfb when it is there (the windows are drawn by the X11
# platform exactly as on a desktop, without decorations), otherwise, or when
# QT_QPA_PLATFORM=offscreen is set, with Qt's offscreen platform.
#
#     scripts/screenshot.sh BUILD_DIR [MAIN.png DETAILS.png]
#
# Without file names it writes the README's docs/screenshot.png and
# docs/details.png.
set -eu

if [ $# -ne 1 ] && [ $# -ne 3 ]; then
    echo "usage: $0 BUILD_DIR [MAIN.png DETAILS.png]" >&2
    exit 2
fi
build=$1
root=$(cd "$(dirname "$0")/.." && pwd)
tool="$build/ui/screenshot/quendle-screenshot"
makesample="$build/tools/quendle-makesample"
main=${2:-$root/docs/screenshot.png}
details=${3:-$root/docs/details.png}

for program in "$tool" "$makesample"; do
    if [ ! -x "$program" ]; then
        echo "$program is missing: build the project first" >&2
        exit 1
    fi
done
mkdir -p "$(dirname "$main")" "$(dirname "$details")"

# The pictures must not depend on the desktop or the home this runs in.
unset QT_STYLE_OVERRIDE QT_QPA_PLATFORMTHEME QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime"
HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/runtime
export HOME XDG_CONFIG_HOME XDG_RUNTIME_DIR

# One sample per family; the pictures show the Diamond one.
rom="$scratch/diamond-sample.nds"
"$makesample" "$scratch" >/dev/null

if [ "${QT_QPA_PLATFORM:-}" != offscreen ] && command -v xvfb-run >/dev/null 2>&1; then
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" \
        "$tool" "$rom" "$main" "$details"
else
    QT_QPA_PLATFORM=offscreen "$tool" "$rom" "$main" "$details"
fi
