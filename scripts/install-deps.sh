#!/bin/sh
# Installs the Debian packages the project needs, asking apt only for what
# dpkg says is missing. Safe to run again and again.
#
#     scripts/install-deps.sh [--check | --refusal]
#
# --check installs nothing: it exits 1 when something is missing, else 0.
# --refusal installs nothing either: it prints the one line an install would
# stop with (something is missing, and neither root nor sudo can install it),
# or nothing, and exits 0; make stops on that line before any step begins.
set -eu

packages="
build-essential
cmake
ninja-build
pkg-config
qt6-base-dev
qt6-base-dev-tools
libgl-dev
libx11-dev
libcli11-dev
nlohmann-json3-dev
libicu-dev
zlib1g-dev
libxxhash-dev
libgtest-dev
libgmock-dev
googletest
libbenchmark-dev
strace
clang
libclang-rt-14-dev
fonts-liberation
xvfb
xauth
xdotool
x11-utils
desktop-file-utils
appstream
dpkg-dev
file
python3
debhelper
lintian
man-db
debootstrap
bash-completion
zsh
fish
"

missing=""
for p in $packages; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = "installed" ] || missing="$missing $p"
done

[ -z "$missing" ] && exit 0
[ "${1:-}" = --check ] && exit 1

if [ "$(id -u)" -eq 0 ]; then
    sudo=""
elif command -v sudo >/dev/null 2>&1; then
    sudo="sudo"
else
    refusal="packages are missing ($(echo $missing)) and installing them needs root: run this as root or install sudo"
    if [ "${1:-}" = --refusal ]; then
        echo "$refusal"
        exit 0
    fi
    echo "$0: $refusal" >&2
    exit 1
fi
[ "${1:-}" = --refusal ] && exit 0

echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $missing
