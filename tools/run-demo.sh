#!/usr/bin/env bash
# Installs what is missing, builds the plugin and the reference host, and lets the
# host load the plugin under Wine. Arguments go to the host (see README); without
# any, it plays the Japanese sample track at five times its speed, with a seek back;
# "search" and "capture" show the lyrics search and the clipboard capture.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/setup.sh
source tools/wine-env.sh
build_win32 pomery_lyrics refhost dde_client
warm_wineserver
demo=$build/demo
case "${1:-}" in
search)
    # A track without lyrics, the automatic search on: the host answers the DDE client
    # with a Japanese title and artist holding a quote and a backslash, and the stand-in
    # search script records the arguments it received.
    mkdir -p "$demo"
    rm -f "$demo"/search-*
    cp "$build/win32/search_script.js" "$demo/"
    wine "$build/win32/refhost.exe" --track "$demo/まだ歌詞のない曲.mp3" --lyrics-folder '.\' \
        --search-script "$demo/search_script.js" --auto-search 1 \
        --title '星の"うた\' --artist 'ソラ\"トリオ' --to 500 --show-ms 200
    for _ in $(seq 100); do [ -e "$demo/search-args-1.txt" ] && break; sleep 0.1; done
    echo "the search script received (the program, the count, each argument in brackets):"
    iconv -f UTF-16 -t UTF-8 "$demo/search-args-1.txt"
    exit 0 ;;
capture)
    # A sample's text on the clipboard, command 106, the proposed name confirmed: the
    # window shows the saved lyrics at once.
    mkdir -p "$demo"
    rm -f "$demo/capture.txt" "$demo/capture.lrc"
    exec wine "$build/win32/refhost.exe" --track "$demo/capture.mp3" --lyrics-folder '.\' \
        --auto-search 0 --capture samples/album/hoshi.txt --to 500 ;;
esac
if [ $# -eq 0 ]; then
    # The lyrics lie next to the track; an earlier run may have saved another folder.
    set -- --track samples/album/sakura.mp3 --lyrics-folder '.\' --speed 5 \
        --seek-back-at 38000 --seek-back-to 14000
fi
wine "$build/win32/refhost.exe" "$@"
