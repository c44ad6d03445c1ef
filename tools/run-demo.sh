#!/usr/bin/env bash
# Installs what is missing, builds the plugin and the reference host, and lets the
# host load the plugin under Wine. Arguments go to the host (see README); without
# any, it plays the Japanese sample track at five times its speed, with a seek back.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/setup.sh
source tools/wine-env.sh
build_win32 pomery_lyrics refhost
warm_wineserver
if [ $# -eq 0 ]; then
    # The lyrics lie next to the track; an earlier run may have saved another folder.
    set -- --track samples/album/sakura.mp3 --lyrics-folder '.\' --speed 5 \
        --seek-back-at 38000 --seek-back-to 14000
fi
wine "$build/win32/refhost.exe" "$@"
