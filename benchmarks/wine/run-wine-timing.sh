#!/usr/bin/env bash
# Builds the plugin and wine_timing, and runs it under Wine from a copy in a temporary
# folder: the plugin takes that folder as the host's folder, so its settings file and
# the generated lyrics files go away with it.
# With --names COMMIT or --tags COMMIT the plugin of that commit is built too (from
# `git archive`, in a build folder of its own) and put beside it as the baseline of the
# names' or the tags' timing; for the names, with the folders of many files that they
# list; for the tags, mutagen tags the tracks they are timed on.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
bash tools/setup.sh
source tools/wine-env.sh
build_win32 pomery_lyrics wine_timing
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
arguments=("$@")
if [[ ${1:-} == --names || ${1:-} == --tags ]]; then
    baseline=$build/baseline-${2:?$1 needs a commit}
    rm -rf "$baseline/src" && mkdir -p "$baseline/src"
    git archive "$2" | tar -x -C "$baseline/src"
    cmake -S "$baseline/src" -B "$baseline/win32" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$baseline/win32" -j 4 --target pomery_lyrics -- --no-print-directory >/dev/null
    cp "$baseline/win32/pomery_lyrics.dll" "$folder/baseline.dll"
    arguments=("$1" baseline.dll)
fi
if [[ ${1:-} == --names ]]; then
    # The folders' other files, made here in a moment: wine_timing adds the two tracks.
    for files in 1000 100000; do
        mkdir "$folder/names-$files"
        (cd "$folder/names-$files" && seq -f '곡 %06g.mp3' 0 $((files - 5)) | xargs -d '\n' touch)
    done
fi
if [[ ${1:-} == --tags ]]; then
    ffmpeg -nostdin -loglevel error -y -f lavfi -i anullsrc=r=44100:cl=stereo -t 262 -c:a libmp3lame -b:a 320k \
        "$folder/tags-none.mp3"
    ffmpeg -nostdin -loglevel error -y -f lavfi -i anullsrc=r=8000:cl=mono -t 1 -c:a libmp3lame -q:a 9 \
        "$folder/tags-lrc.mp3"
    head -c 100M /dev/urandom > "$folder/tags-random.mp3"
    /usr/bin/python3 - "$folder" <<'PY'
import shutil, sys
from mutagen.id3 import ID3, SYLT, TIT2, USLT
folder = sys.argv[1]
# The lines of wine_timing's own timed files: line i at i seconds.
lines = "".join("[%02d:%02d.00]計測用の歌詞　%d 行目の言葉\r\n" % (i // 60, i % 60, i) for i in range(100))
shutil.copyfile(folder + "/tags-lrc.mp3", folder + "/tags-uslt.mp3")
with open(folder + "/tags-lrc.lrc", "wb") as lrc:
    lrc.write(lines.encode("cp932"))
tags = ID3()
tags.add(USLT(encoding=1, lang="jpn", desc="", text=lines))
tags.save(folder + "/tags-uslt.mp3", v2_version=3)
tags = ID3()
tags.add(TIT2(encoding=1, text="計測用の曲"))
tags.save(folder + "/tags-none.mp3", v2_version=3)
def synced(count):
    return [("計測用の歌詞　%d 行目の言葉" % i, i * 50) for i in range(count)]
def tagged(name, *frames):
    shutil.copyfile(folder + "/tags-lrc.mp3", folder + "/" + name)
    tags = ID3()
    for frame in frames:
        tags.add(frame)
    tags.save(folder + "/" + name, v2_version=4)
tagged("tags-sylt.mp3", SYLT(encoding=1, lang="jpn", format=2, type=1, desc="", text=synced(100)))
big = synced(100000)
tagged("tags-sylt-big.mp3", SYLT(encoding=1, lang="jpn", format=2, type=1, desc="", text=big))
shutil.copyfile(folder + "/tags-lrc.mp3", folder + "/tags-big-lrc.mp3")
big_lines = "".join("[%02d:%02d.%02d]%s\r\n" % (t // 60000, t // 1000 % 60, t % 1000 // 10, text)
                    for text, t in big)
with open(folder + "/tags-big-lrc.lrc", "wb") as lrc:
    lrc.write(big_lines.encode("cp932"))
# Its entries without terminators: 350,000 times with no text, as the hostile track had.
shutil.copyfile(folder + "/tags-lrc.mp3", folder + "/tags-sylt-unterminated.mp3")
tags = ID3()
tags.add(USLT(encoding=1, lang="jpn", desc="", text=big_lines))
tags.save(folder + "/tags-sylt-unterminated.mp3", v2_version=4)
PY
    /usr/bin/python3 - "$folder/tags-sylt-unterminated.mp3" <<'PY'
import sys
# A SYLT frame of 1.4 MB put first in the ID3v2.4 tag that mutagen wrote, by hand:
# mutagen writes only well-formed entries.
path = sys.argv[1]
data = open(path, "rb").read()
size = lambda b: (b[0] << 21) | (b[1] << 14) | (b[2] << 7) | b[3]
safe = lambda n: bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])
body = b"\x01jpn\x02\x01\xff\xfe\x00\x00" + b"ABCD" * 350000
frame = b"SYLT" + safe(len(body)) + b"\x00\x00" + body
tag_size = size(data[6:10])
open(path, "wb").write(data[:6] + safe(tag_size + len(frame)) + frame + data[10:])
PY
fi
warm_wineserver
cp "$build/win32/wine_timing.exe" "$build/win32/pomery_lyrics.dll" "$folder/"
wine "$folder/wine_timing.exe" "${arguments[@]}"
