#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the layout, the installed programs and the desktop
# files; then stages an install with DESTDIR and checks that nothing lands outside it.
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(
    bin/zorbith bin/zbt
    share/applications/zorbith.desktop
    share/metainfo/zorbith.metainfo.xml
    share/man/man1/zbt.1 share/man/man1/zorbith.1
    share/icons/hicolor/scalable/apps/zorbith.svg
    share/zorbith/help/index.html share/zorbith/help/main.html share/zorbith/help/help.css
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/zorbith.png")
done
for f in "${expected[@]}"; do
    [ -e "$prefix/$f" ] || fail "missing $f"
done
[ -x "$prefix/bin/zorbith" ] && [ -x "$prefix/bin/zbt" ] || fail "programs not executable"
for f in zbtBrowsers.ini zbtBMletsTemplate.htm zbtLogo50.gif; do
    if [ -e "$src/resources/$f" ]; then
        [ -e "$prefix/share/zorbith/$f" ] || fail "missing share/zorbith/$f"
    fi
done
grep -qx 'MimeType=x-scheme-handler/pzbt;' "$prefix/share/applications/zorbith.desktop" || fail "MimeType"
grep -qx 'Exec=zorbith %u' "$prefix/share/applications/zorbith.desktop" || fail "Exec"

# The installed programs answer --version from another folder, with an empty home and no display.
work=$tmp/elsewhere
mkdir -p "$work" "$tmp/home"
version=$(sed -n 's/^project(Zorbith VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
cd "$work"
out=$(env -i HOME="$tmp/home" PATH=/usr/bin:/bin "$prefix/bin/zbt" --version) || fail "zbt --version exit code"
[ "$out" = "zbt $version" ] || fail "zbt --version printed '$out'"
out=$(env -i HOME="$tmp/home" PATH=/usr/bin:/bin "$prefix/bin/zorbith" --version) || fail "zorbith --version exit code"
[ "$out" = "Zorbith $version" ] || fail "zorbith --version printed '$out'"
[ -z "$(ls -A "$tmp/home")" ] || fail "--version wrote into the home folder: $(ls -A "$tmp/home")"
# With the browser definitions delivered, the installed zbt reads them from the share folder.
if [ -e "$prefix/share/zorbith/zbtBrowsers.ini" ] && "$prefix/bin/zbt" 2>&1 | grep -q 'zbt.* browsers'; then
    types=$(env -i HOME="$tmp/home" PATH=/usr/bin:/bin "$prefix/bin/zbt" browsers) || fail "zbt browsers: $types"
    first=$(grep -o '^\[[^]]*\]' "$prefix/share/zorbith/zbtBrowsers.ini" | tr -d '[]' | grep -vx GeneralInfo | head -1)
    grep -qF "$first" <<<"$types" || fail "zbt browsers does not list $first: $types"
fi
cd - >/dev/null

if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$prefix/share/applications/zorbith.desktop" 2>&1) || fail "desktop-file-validate: $out"
    ! grep -qiE 'error|warning' <<<"$out" || fail "desktop-file-validate: $out"
else
    echo "desktop-file-validate not installed: desktop entry not validated"
fi
if command -v appstreamcli >/dev/null; then
    out=$(appstreamcli validate --no-net "$prefix/share/metainfo/zorbith.metainfo.xml" 2>&1) || fail "appstreamcli: $out"
    ! grep -qE '^[EW]:' <<<"$out" || fail "appstreamcli: $out"
else
    echo "appstreamcli not installed: metainfo not validated"
fi
if command -v man >/dev/null; then
    for page in zbt zorbith; do
        out=$(MANWIDTH=100 man --warnings -l "$prefix/share/man/man1/$page.1" 2>&1 >/dev/null) || fail "man $page.1"
        [ -z "$out" ] || fail "man page warnings in $page.1: $out"
    done
fi

# DESTDIR staging: everything under the staging folder, below the prefix.
stage=$tmp/stage
DESTDIR=$stage cmake --install "$build" --prefix /opt/zorbith-test >/dev/null
[ -e /opt/zorbith-test ] && fail "install wrote to the real /opt/zorbith-test"
[ -x "$stage/opt/zorbith-test/bin/zorbith" ] || fail "DESTDIR install incomplete"
outside=$(cd "$stage" && find . -mindepth 1 -not -path './opt' -not -path './opt/zorbith-test' -not -path './opt/zorbith-test/*')
[ -z "$outside" ] || fail "DESTDIR install wrote outside the prefix: $outside"
echo "install layout ok"
