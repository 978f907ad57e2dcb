#!/usr/bin/env bash
# The relocatable tree of scripts/make-tarball.sh: programs and delivered files together; "-p" keeps settings
# and data in the tree, and the tree still works after it has been moved.
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$tmp/log" ] && cat "$tmp/log" >&2; exit 1; }

tarball=$("$src/scripts/make-tarball.sh" -B "$build" -o "$tmp/out" | tail -1)
[ -f "$tarball" ] || fail "no tarball"
mkdir -p "$tmp/a" "$tmp/home" "$tmp/run"
chmod 700 "$tmp/run"
tar -C "$tmp/a" -xzf "$tarball"
tree=$(echo "$tmp"/a/zorbith-*)
for f in zorbith zbt help/index.html zorbith.png; do
    [ -e "$tree/$f" ] || fail "tree lacks $f"
done
"$tree/zbt" --version | grep -q '^zbt ' || fail "zbt --version"

run_portable() { # $1: tree; waits until started, then ends the program with SIGTERM (it saves)
    cd "$tmp"
    env -i HOME="$tmp/home" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$tmp/run" QT_QPA_PLATFORM=offscreen \
        QT_LOGGING_RULES=zbt.app.info=true "$1/zorbith" -p 2>"$tmp/log" &
    pid=$!
    cd - >/dev/null
    for _ in $(seq 200); do
        grep -q 'started' "$tmp/log" 2>/dev/null && break
        sleep 0.1
    done
    grep -q 'started' "$tmp/log" || fail "portable start from $1"
    kill -TERM "$pid"
    wait "$pid" || fail "exit code after SIGTERM"
    pid=
}

# A settings file and an empty data file beside the program: no first-start dialog, no "not found" message.
printf '[Preferences]\r\nShowAtStart=False\r\nlastLoadedFile=[AppPath]\\bookmarks.xzbt\r\n' >"$tree/Zorbith.ini"
printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<zorbithBookmarks><header><title>Zorbith data file</title><formatVersion>2</formatVersion></header><tags/><bookmarks/></zorbithBookmarks>\r\n' >"$tree/bookmarks.xzbt"
before=$(cksum <"$tree/bookmarks.xzbt")
run_portable "$tree"
grep -q "started; settings $tree/Zorbith.ini; data $tree/bookmarks.xzbt" "$tmp/log" || fail "portable paths"
[ "$(cksum <"$tree/bookmarks.xzbt")" != "$before" ] || fail "the data file in the tree was not saved"
[ -f "$tree/bookmarks.BackupOnSave1.xzbt" ] || fail "no backup beside the data file in the tree"
grep -qF 'lastLoadedFile=[AppPath]\bookmarks.xzbt' "$tree/Zorbith.ini" || fail "data path no longer relative"
[ -z "$(ls -A "$tmp/home")" ] || fail "portable run wrote into the home folder: $(ls -A "$tmp/home")"

# Moved as a whole, it finds its data in the new place.
mv "$tmp/a" "$tmp/b"
tree=$(echo "$tmp"/b/zorbith-*)
run_portable "$tree"
grep -q "started; settings $tree/Zorbith.ini; data $tree/bookmarks.xzbt" "$tmp/log" || fail "moved tree"
echo "relocatable tree ok"
