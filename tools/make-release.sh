#!/usr/bin/env bash
# Builds the release from a clean build folder and writes dist/pomery_lyrics-VERSION.zip
# (or into the folder given as the first argument). The same sources give the same zip,
# byte for byte: fixed time stamps, permissions and file order.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
out=${1:-$root/dist}
bash tools/setup.sh
[ -x /usr/bin/python3 ] || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq python3 >/dev/null

version=$(sed -n 's/^set(POMERY_VERSION \([0-9.]*\))$/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "make-release: no POMERY_VERSION in CMakeLists.txt" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$root" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/build" -j "$(nproc)" --target pomery_lyrics lyrics-check -- --no-print-directory >/dev/null

# Text for Notepad: CR LF line ends, and a byte-order mark on the UTF-8 guides.
with_crlf() { sed 's/\r*$/\r/' "$1"; }
guide() { { printf '\xef\xbb\xbf'; with_crlf "$1"; } > "$2"; }

stage=$work/stage
mkdir -p "$stage/samples"
cp "$work/build/pomery_lyrics.dll" "$work/build/lyrics-check.exe" "$stage/"
guide docs/user-guide/ja.txt "$stage/はじめにお読みください.txt"
guide docs/user-guide/en.txt "$stage/README-en.txt"
with_crlf LICENSE > "$stage/LICENSE"
cp samples/album/* "$stage/samples/"

# One time stamp, plain permissions and a fixed order for every entry. Python's zip
# writer flags the names as UTF-8, so that Windows reads the guide's Japanese name
# right; Info-ZIP's zip stores them unflagged.
mkdir -p "$out"
zipfile=$out/pomery_lyrics-$version.zip
/usr/bin/python3 - "$stage" "$zipfile" <<'PY'
import os, sys, zipfile
stage, target = sys.argv[1], sys.argv[2]
names = sorted(os.path.relpath(os.path.join(folder, name), stage)
               for folder, _, files in os.walk(stage) for name in files)
with zipfile.ZipFile(target, "w") as archive:
    for name in names:
        entry = zipfile.ZipInfo(name, date_time=(2000, 1, 1, 0, 0, 0))
        entry.compress_type = zipfile.ZIP_DEFLATED
        entry.external_attr = 0o644 << 16
        with open(os.path.join(stage, name), "rb") as source:
            archive.writestr(entry, source.read(), compresslevel=9)
PY
echo "$zipfile"
