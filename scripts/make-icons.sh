#!/usr/bin/env bash
# Renders the PNG sizes of the icon from resources/icons/zorbith.svg (Debian: librsvg2-bin, optipng).
# The PNGs are committed; run this again after changing the drawing.
set -euo pipefail
cd "$(dirname "$0")/.."

svg=resources/icons/zorbith.svg
for size in 16 22 24 32 48 64 128 256; do
    dir=resources/icons/hicolor/${size}x${size}/apps
    mkdir -p "$dir"
    rsvg-convert -w "$size" -h "$size" "$svg" -o "$dir/zorbith.png"
    optipng -quiet -o7 -strip all "$dir/zorbith.png"
done
echo "icons written to resources/icons/hicolor"
