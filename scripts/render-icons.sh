#!/usr/bin/env bash
# Renders the program's icon, data/icons/morvane.svg, into the PNG sizes kept beside it
# (data/icons/morvane-<size>.png). Run it after changing the drawing and commit the PNGs;
# it needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
icons="$root/data/icons"
if ! command -v rsvg-convert >/dev/null; then
    echo "render-icons: rsvg-convert not found (apt-get install librsvg2-bin)" >&2
    exit 1
fi
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" "$icons/morvane.svg" \
        --output "$icons/morvane-$size.png"
done
