#!/bin/sh
# Builds the Debian package of Quendle and prints the path of the .deb.
# A Release build of its own, installed under /usr, so it never mixes with the
# everyday build. Usage: scripts/package.sh [BUILD_DIR]   (default build-package)
set -eu

cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-package}
case $build in
    /*) ;;
    *) build="$root/$build" ;;
esac
jobs=${JOBS:-$(nproc)}

generator=""
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
    generator="-G Ninja"
fi

# Debian's hardening flags (fortify, stack protector, full RELRO), as its own
# packages are built; Release's -O3 still comes after their -O2.
cxxflags=""
ldflags=""
if command -v dpkg-buildflags >/dev/null 2>&1; then
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
    ldflags=$(dpkg-buildflags --get LDFLAGS)
fi

# shellcheck disable=SC2086
cmake -S "$root" -B "$build" $generator \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="$cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DQUENDLE_BUILD_TESTS=OFF \
    -DQUENDLE_BUILD_BENCHMARKS=OFF \
    -DQUENDLE_BUILD_FUZZERS=OFF \
    -DQUENDLE_SANITIZE=OFF
cmake --build "$build" -j "$jobs"

# An old .deb of another version must not be mistaken for this one.
rm -f "$build"/quendle_*.deb "$build"/quendle_*.deb.sha256
(cd "$build" && cpack -G DEB --config CPackConfig.cmake)

set -- "$build"/quendle_*.deb
if [ "$#" -ne 1 ] || [ ! -f "$1" ]; then
    echo "package.sh: expected exactly one quendle_*.deb in $build" >&2
    exit 1
fi
echo "Package: $1"
