#!/usr/bin/env bash
# Builds the plugin and wine_timing, and runs it under Wine from a copy in a temporary
# folder: the plugin takes that folder as the host's folder, so its settings file and
# the generated lyrics files go away with it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
bash tools/setup.sh
source tools/wine-env.sh
build_win32 pomery_lyrics wine_timing
warm_wineserver
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$build/win32/wine_timing.exe" "$build/win32/pomery_lyrics.dll" "$folder/"
wine "$folder/wine_timing.exe" "$@"
