#!/usr/bin/env bash
# Builds a relocatable tree of Zorbith: the programs with their delivered files beside them (help, browser
# definitions, bookmarklets template), so that it runs from wherever it is unpacked; start it with "-p" to keep
# the settings and the data file in the tree as well. Needs the Qt, pugixml and SQLite libraries of the system.
#
#   scripts/make-tarball.sh [-B BUILD_DIR] [-o OUT_DIR]
#
# Without -B a release build is configured in build-tarball. Writes OUT_DIR/zorbith-VERSION-linux-ARCH.tar.gz
# (OUT_DIR defaults to the current folder) and prints its path.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=
out=$(pwd)
while getopts "B:o:" opt; do
    case $opt in
    B) build=$OPTARG ;;
    o) out=$OPTARG ;;
    *) sed -n '5,7p' "$0" >&2; exit 2 ;;
    esac
done
if [ -z "$build" ]; then
    build=$src/build-tarball
    export CCACHE_BASEDIR=$src CCACHE_NOHASHDIR=1
    cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZBT_BUILD_TESTS=OFF -DZBT_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j2 --target zorbith zbt >/dev/null

version=$(sed -n 's/^project(Zorbith VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
name=zorbith-$version-linux-$(uname -m)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage/root cmake --install "$build" --prefix /usr --strip >/dev/null

tree=$stage/$name
mkdir -p "$tree"
cp "$stage/root/usr/bin/zorbith" "$stage/root/usr/bin/zbt" "$tree/"
cp -r "$stage/root/usr/share/zorbith/." "$tree/"
cp "$stage/root/usr/share/icons/hicolor/256x256/apps/zorbith.png" "$stage/root/usr/share/icons/hicolor/scalable/apps/zorbith.svg" "$tree/"
cp "$stage/root/usr/share/man/man1/zbt.1" "$src/README.md" "$tree/"
mkdir -p "$out"
tar -C "$stage" -czf "$out/$name.tar.gz" "$name"
echo "$(cd "$out" && pwd)/$name.tar.gz"
