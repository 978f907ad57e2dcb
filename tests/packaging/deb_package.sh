#!/usr/bin/env bash
# Builds the Debian package of the build folder and installs it with apt into a container-like root: a
# copy-on-write overlay of this system in a private mount namespace, thrown away afterwards. Without the
# rights for that, the package contents are checked with dpkg-deb (and lintian where installed).
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

command -v dpkg-shlibdeps >/dev/null || { echo "dpkg-dev not installed: no package"; exit 77; }
version=$(sed -n 's/^project(Zorbith VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
arch=$(dpkg --print-architecture)
(cd "$tmp" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1) \
    || { cat "$tmp/cpack.log"; fail "cpack"; }
deb=$tmp/out/zorbith_${version}_${arch}.deb
[ -f "$deb" ] || { ls "$tmp/out"; fail "no $deb"; }

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6core6 libpugixml; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
contents=$(dpkg-deb --contents "$deb")
for f in ./usr/bin/zorbith ./usr/bin/zbt ./usr/share/applications/zorbith.desktop \
    ./usr/share/metainfo/zorbith.metainfo.xml ./usr/share/man/man1/zbt.1 ./usr/share/zorbith/help/index.html \
    ./usr/share/doc/zorbith/copyright ./usr/share/doc/zorbith/changelog.gz \
    ./usr/share/icons/hicolor/48x48/apps/zorbith.png ./usr/share/icons/hicolor/scalable/apps/zorbith.svg; do
    grep -q " $f\$" <<<"$contents" || fail "package lacks $f"
done

# A container-like root needs root and overlay mounts in a private mount namespace.
root_ok=0
if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null; then
    mkdir -p "$tmp/ov/up" "$tmp/ov/work" "$tmp/ov/root"
    if unshare -m sh -c "mount -t overlay overlay -o lowerdir=/,upperdir=$tmp/ov/up,workdir=$tmp/ov/work $tmp/ov/root" 2>/dev/null; then
        root_ok=1
    fi
fi
if [ $root_ok -eq 1 ]; then
    cp "$deb" "$tmp/ov/up.deb"
    cat >"$tmp/inside.sh" <<'INSIDE'
set -eu
root=$1 deb=$2
mount -t overlay overlay -o "lowerdir=/,upperdir=$root/../up,workdir=$root/../work" "$root"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mkdir -p "$root/tmp/pkg"
cp "$deb" "$root/tmp/pkg/"
cd /
chroot "$root" sh -c '
    set -e
    cd /
    export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
    dpkg -r zorbith >/dev/null 2>&1 || true
    apt-get install -y -qq /tmp/pkg/*.deb >/tmp/pkg/apt.log 2>&1 || { cat /tmp/pkg/apt.log; exit 1; }
    [ "$(command -v zorbith)" = /usr/bin/zorbith ]
    cd /tmp
    zbt --version
    env -u DISPLAY -u WAYLAND_DISPLAY zorbith --version
    dpkg -s zorbith | grep -q "^Status: install ok installed"
    if command -v appstreamcli >/dev/null; then
        out=$(appstreamcli validate --no-net /usr/share/metainfo/zorbith.metainfo.xml 2>&1) || { echo "$out"; exit 1; }
        if echo "$out" | grep -qE "^[EW]:"; then echo "$out"; exit 1; fi
    fi
    [ -f /usr/share/zorbith/help/index.html ]
'
INSIDE
    out=$(unshare -m --propagation private sh "$tmp/inside.sh" "$tmp/ov/root" "$tmp/ov/up.deb" 2>&1) \
        || { echo "$out"; fail "install into the container-like root"; }
    grep -qx "zbt $version" <<<"$out" || fail "zbt --version in the root printed: $out"
    grep -qx "Zorbith $version" <<<"$out" || fail "zorbith --version in the root printed: $out"
    echo "installed with apt into a container-like root: ok"
else
    echo "no container-like root here (needs root and overlay mounts): contents checked with dpkg-deb"
    if command -v lintian >/dev/null; then
        # The man pages stay uncompressed: the plain install puts them there under their own names.
        lintian --fail-on error --suppress-tags uncompressed-manual-page "$deb" || fail "lintian errors"
    fi
fi
echo "package $(basename "$deb") ok"
