#!/usr/bin/env bash
# Takes the screenshots of the README into docs/screenshots: a private X display (Xvfb, openbox, trayer), a
# generated data file with a fixed seed, Zorbith on a private settings file (-ini) and private XDG folders,
# windows opened with xdotool key presses, each captured with import and cropped to its window.
#
#   scripts/screenshots.sh [BUILD_DIR]       (default: build; needs build/bin/zorbith and build/bin/zbtgen)
#
# ZBT_SHOT_DISPLAY chooses the display (default :95). Windows that this build does not have yet are skipped
# with a message. Needs: xvfb openbox trayer xdotool x11-utils imagemagick optipng, and a CJK font such as
# fonts-wqy-microhei for the generated CJK titles.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
display=${ZBT_SHOT_DISPLAY:-:95}
out=$src/docs/screenshots
for tool in Xvfb openbox trayer xdotool xwininfo import convert optipng; do
    command -v "$tool" >/dev/null || { echo "screenshots: $tool is not installed" >&2; exit 1; }
done
[ -x "$build/bin/zorbith" ] && [ -x "$build/bin/zbtgen" ] || { echo "screenshots: build zorbith and zbtgen first" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

export DISPLAY=$display
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
xwininfo -root >/dev/null 2>&1 || { echo "screenshots: display $display did not start" >&2; exit 1; }
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
trayer --edge bottom --align right --widthtype request --heighttype pixel --height 24 --SetDockType true \
    --transparent false --tint 0xdddddd >"$work/trayer.log" 2>&1 &
pids+=($!)
sleep 1

# Private data, settings and desktop folders; a few hundred generated bookmarks, always the same ones.
mkdir -p "$work/data" "$work/home" "$work/xdg" "$work/cfg" "$work/run"
chmod 700 "$work/run"
"$build/bin/zbtgen" 300 "$work/data/bookmarks.xzbt" 20261212
printf '[Preferences]\r\nShowAtStart=True\r\nlastLoadedFile=%s\r\n' "$work/data/bookmarks.xzbt" >"$work/Zorbith.ini"
export HOME=$work/home XDG_DATA_HOME=$work/xdg XDG_CONFIG_HOME=$work/cfg XDG_RUNTIME_DIR=$work/run LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM
"$build/bin/zorbith" -ini "$work/Zorbith.ini" >"$work/zorbith.log" 2>&1 &
pids+=($!)

visible_windows() { xdotool search --onlyvisible --name '.' 2>/dev/null | sort; }
# The main window's title starts with the program name; the AccessTriangle's does too.
main_window() {
    local w
    for w in $(xdotool search --onlyvisible --name '^Zorbith' 2>/dev/null); do
        case "$(xdotool getwindowname "$w")" in *AccessTriangle*) ;; *) echo "$w"; return ;; esac
    done
}
main=
for _ in $(seq 100); do
    main=$(main_window || true)
    [ -n "$main" ] && break
    sleep 0.1
done
[ -n "$main" ] || { cat "$work/zorbith.log" >&2; echo "screenshots: no main window" >&2; exit 1; }
xdotool windowmove --sync "$main" 40 40 windowsize --sync "$main" 1180 720
xdotool windowactivate --sync "$main" 2>/dev/null || true
sleep 1

# Cuts a window out of a picture of the whole screen, with its frame, and stores it small.
shoot() { # $1 window id, $2 file name
    local x y w h
    eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/{print "x="$4} /Absolute upper-left Y/{print "y="$4}
        /^  Width/{print "w="$2} /^  Height/{print "h="$2}')"
    # openbox draws a title bar above and a thin border around the client window.
    local fx=$((x > 4 ? x - 4 : 0)) fy=$((y > 26 ? y - 26 : 0))
    import -window root "$work/screen.png"
    convert "$work/screen.png" -crop "$((w + 8))x$((h + 30))+$fx+$fy" +repage -strip +dither -colors 256 \
        "PNG8:$out/$2"
    optipng -quiet -o5 "$out/$2"
    echo "screenshots: $2 ($(du -k "$out/$2" | cut -f1) KB)"
}

# A window that a command opens (key presses, a second start), found by its title; a message when this build
# has none yet. Anything else that opened instead (a message, another dialog) is closed with Escape.
shoot_new() { # $1 file, $2 what, $3 title pattern, then the command
    local file=$1 what=$2 title=$3
    shift 3
    local before win= other
    before=$(visible_windows)
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    "$@"
    for _ in $(seq 50); do
        win=$(comm -12 <(comm -13 <(echo "$before") <(visible_windows)) \
            <(xdotool search --onlyvisible --name "$title" 2>/dev/null | sort) | head -1)
        [ -n "$win" ] && break
        sleep 0.1
    done
    if [ -z "$win" ]; then
        other=$(comm -13 <(echo "$before") <(visible_windows) | head -1)
        [ -n "$other" ] && xdotool key Escape
        echo "screenshots: skipped $file: no $what window in this build"
        sleep 0.3
        return
    fi
    sleep 0.7
    shoot "$win" "$file"
    xdotool key Escape
    sleep 0.5
}

mkdir -p "$out"
# The main window with its sections: a tag filter and a bookmark selected.
xdotool key --clearmodifiers Down
sleep 0.3
shoot "$main" main-window.png

# The extended filter tab (AND, OR and NOT lists): a click on its tab.
eval "$(xwininfo -id "$main" | awk '/Absolute upper-left X/{print "mx="$4} /Absolute upper-left Y/{print "my="$4}')"
xdotool mousemove "$((mx + ${ZBT_SHOT_EXTTAB_X:-75}))" "$((my + ${ZBT_SHOT_EXTTAB_Y:-52}))" click 1
sleep 0.8
shoot "$main" extended-filter.png
xdotool mousemove "$((mx + ${ZBT_SHOT_TAGSTAB_X:-25}))" "$((my + ${ZBT_SHOT_EXTTAB_Y:-52}))" click 1
sleep 0.5

# The properties dialog as a bookmarklet opens it: a second start hands a take-over command to the first (one
# parameter, so no -ini; the private folders lead it to the same instance).
takeover='pzbt:%3Cto%20url=%22https://www.example.org/guides/tagging%22%20title=%22Keeping%20bookmarks%20by%20tags%22'
takeover+='%20tags=%22design+tutorial%22/%3E'
shoot_new properties.png "bookmark properties" '^Zorbith - .*(://|properties)' timeout 20 "$build/bin/zorbith" "$takeover"
shoot_new preferences.png "preferences" '^Zorbith - Settings' xdotool key --clearmodifiers ctrl+o
shoot_new bookmarklets.png "bookmarklets" '^Bookmarklets for Browsers' xdotool key --clearmodifiers alt+t Return
browser=$(command -v firefox-esr firefox chromium 2>/dev/null | head -1 || true)
if [ -z "$browser" ]; then
    echo "screenshots: skipped the bookmarklets page in the browser: no browser installed"
fi
echo "screenshots: done, $(du -ck "$out"/*.png | tail -1 | cut -f1) KB in $out"
