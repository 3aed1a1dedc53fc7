#!/bin/sh
# Builds the Debian packages of Quendle from debian/ with dpkg-buildpackage:
# quendle (the window), quendle-trades (the terminal program) and their
# -dbgsym packages, and prints their paths. The source package (.dsc) is
# made too, for lintian's checks of debian/ itself.
#
#     scripts/package.sh [BUILD_DIR]      (default build-package)
#
# The build runs in a copy of the tree under BUILD_DIR, where dpkg-buildpackage
# also leaves the .debs, the .buildinfo and the .changes: nothing is written
# into the checkout or beside it. JOBS sets the parallel jobs (default nproc).
set -eu

cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-package}
case $build in
    /*) ;;
    *) build="$root/$build" ;;
esac
jobs=${JOBS:-$(nproc)}

version=$(dpkg-parsechangelog -l debian/changelog -S Version)
project=$(sed -n 's/^project(Quendle VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
if [ "$version" != "$project" ]; then
    echo "package.sh: debian/changelog is at $version, CMakeLists.txt at $project" >&2
    exit 1
fi

source_dir="$build/source"
tree="$source_dir/quendle-$version"
rm -rf "$source_dir"
mkdir -p "$tree"
# The checkout as it is, uncommitted changes included, without its build folders.
inside=""
case $build in
    "$root"/*) inside="--exclude=./${build#"$root"/}" ;;
esac
# shellcheck disable=SC2086
tar -C "$root" --exclude=./.git --exclude=./build --exclude='./build-*' \
    --exclude='./obj-*' $inside -cf - . | tar -C "$tree" -xf -

arch=$(dpkg --print-architecture)
for old in "$build"/quendle*_*.deb "$build"/quendle_*.buildinfo "$build"/quendle_*.changes \
    "$build"/quendle_*.dsc "$build"/quendle_*.tar.*; do
    [ -e "$old" ] && rm -f "$old"
done

(
    cd "$tree"
    # From the tree as copied, before the build adds to it.
    dpkg-source -b .
    DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}"
    export DEB_BUILD_OPTIONS
    dpkg-buildpackage -us -uc -b
)

mv "$source_dir"/quendle*_"${version}"_"$arch".deb \
    "$source_dir/quendle_${version}_$arch.buildinfo" \
    "$source_dir/quendle_${version}_$arch.changes" \
    "$source_dir/quendle_${version}.dsc" "$source_dir"/quendle_"${version}".tar.* "$build/"

echo "Packages:"
for deb in "$build"/quendle*_"${version}"_"$arch".deb; do
    echo "  $deb"
done
echo "Changes: $build/quendle_${version}_$arch.changes"
echo "Source: $build/quendle_${version}.dsc"
