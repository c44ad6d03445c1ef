#!/usr/bin/env bash
# Builds the plugin and wine_timing, and runs it under Wine from a copy in a temporary
# folder: the plugin takes that folder as the host's folder, so its settings file and
# the generated lyrics files go away with it.
# With --names COMMIT the plugin of that commit is built too (from `git archive`, in a
# build folder of its own) and put beside it as the baseline of the names' timing, with
# the folders of many files that the names' timing lists.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
bash tools/setup.sh
source tools/wine-env.sh
build_win32 pomery_lyrics wine_timing
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
arguments=("$@")
if [[ ${1:-} == --names ]]; then
    baseline=$build/baseline-${2:?--names needs a commit}
    rm -rf "$baseline/src" && mkdir -p "$baseline/src"
    git archive "$2" | tar -x -C "$baseline/src"
    cmake -S "$baseline/src" -B "$baseline/win32" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$baseline/win32" -j 4 --target pomery_lyrics -- --no-print-directory >/dev/null
    cp "$baseline/win32/pomery_lyrics.dll" "$folder/baseline.dll"
    arguments=(--names baseline.dll)
    # The folders' other files, made here in a moment: wine_timing adds the two tracks.
    for files in 1000 100000; do
        mkdir "$folder/names-$files"
        (cd "$folder/names-$files" && seq -f '곡 %06g.mp3' 0 $((files - 5)) | xargs -d '\n' touch)
    done
fi
warm_wineserver
cp "$build/win32/wine_timing.exe" "$build/win32/pomery_lyrics.dll" "$folder/"
wine "$folder/wine_timing.exe" "${arguments[@]}"
