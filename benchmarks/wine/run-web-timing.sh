#!/usr/bin/env bash
# Builds the plugin and web_timing, and runs it under Wine from a copy in a temporary
# folder: the plugin takes that folder as the host's folder, so its settings file and
# the lyrics files the fetches save go away with it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
bash tools/setup.sh
source tools/wine-env.sh
build_win32 pomery_lyrics web_timing
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
warm_wineserver
cp "$build/win32/web_timing.exe" "$build/win32/pomery_lyrics.dll" "$folder/"
wine "$folder/web_timing.exe"
