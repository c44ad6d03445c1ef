#!/usr/bin/env bash
# Takes the pictures in docs/: the lyrics window with a highlighted line, and the
# settings dialog, drawn by Wine's x11 driver on a private Xvfb display with the
# Japanese faces mapped to IPAGothic.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
POMERY_SCREENSHOTS=1 bash tools/setup.sh
source tools/wine-env.sh
build_win32 pomery_lyrics screenshot_host
source tools/x11-env.sh

# The host's folder: the program, the DLL, and the settings and lyrics it writes.
shots=$x11_build/screenshots
rm -rf "$shots"
mkdir -p "$shots"
cp "$build/win32/screenshot_host.exe" "$build/win32/pomery_lyrics.dll" "$shots/"

make_x11_prefix
start_xvfb
trap stop_x11 EXIT
start_x11_wine

coproc HOST { wine "$shots/screenshot_host.exe" 2>/dev/null; }
host_pid=$HOST_PID
while read -r word name x y width height <&"${HOST[0]}"; do
    [ "$word" = shot ] || continue
    height=${height%$'\r'}
    xwd -root -silent | convert xwd:- -crop "${width}x${height}+${x}+${y}" +repage -strip \
        "docs/screenshot-$name.png"
    echo "screenshots: docs/screenshot-$name.png (${width}x${height})"
    echo next >&"${HOST[1]}"
done
wait "$host_pid"
