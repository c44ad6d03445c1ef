#!/usr/bin/env bash
# Builds the release from a clean build folder and writes dist/pomery_lyrics-VERSION.zip
# and the test pack for Windows, dist/pomery_lyrics-tests-VERSION.zip (or into the
# folder given as the first argument). Each zip holds one folder of its own name. The
# same commit gives the same zips, byte for byte: every entry is dated at the commit
# (or at SOURCE_DATE_EPOCH), with plain permissions, in a fixed order.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
out=${1:-$root/dist}
bash tools/setup.sh
[ -x /usr/bin/python3 ] || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq python3 >/dev/null

version=$(sed -n 's/^set(POMERY_VERSION \([0-9.]*\))$/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "make-release: no POMERY_VERSION in CMakeLists.txt" >&2; exit 1; }

# The release's date: its commit's, so that a rebuild of the commit dates it the same.
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)}
[ -n "$epoch" ] || { echo "make-release: no commit to date the release (set SOURCE_DATE_EPOCH)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$root" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DPOMERY_WEB_PAGE="${POMERY_WEB_PAGE:-}" >/dev/null
cmake --build "$work/build" -j "$(nproc)" --target pomery_lyrics lyrics-check plugin_tests paint_tests dde_client \
    -- --no-print-directory >/dev/null
built=$work/build

# Text for Notepad: CR LF line ends, and a byte-order mark on the UTF-8 guides, which
# name the release's version where they say @POMERY_VERSION@.
with_crlf() { sed 's/\r*$/\r/' "$1"; }
guide() { { printf '\xef\xbb\xbf'; with_crlf "$1" | sed "s/@POMERY_VERSION@/$version/g"; } > "$2"; }

stage=$work/stage
release=$stage/pomery_lyrics-$version
mkdir -p "$release/samples"
cp "$built/pomery_lyrics.dll" "$built/lyrics-check.exe" docs/screenshot-lyrics.png \
    docs/screenshot-settings.png "$release/"
guide docs/user-guide/ja.txt "$release/はじめにお読みください.txt"
guide docs/user-guide/en.txt "$release/README-en.txt"
guide CHANGES.txt "$release/CHANGES.txt"
with_crlf LICENSE > "$release/LICENSE.txt"
# TagLib, linked into the DLL and lyrics-check.exe: where its source comes from, its
# licence (tools/setup.sh keeps a copy beside the build) and the change made to it.
taglib_licence() {
    { cat docs/taglib-notice.txt; cat "${POMERY_BUILD:-$root/build}/taglib-i686/COPYING.MPL"
      printf '\n\nThe change pomery lyrics makes to TagLib (tools/taglib/no-streams.patch)\n\n'
      cat tools/taglib/no-streams.patch; } | sed 's/\r*$/\r/'
}
taglib_licence > "$release/LICENSE-TagLib.txt"
# RapidJSON, compiled into the DLL: its MIT notice.
with_crlf docs/rapidjson-notice.txt > "$release/LICENSE-RapidJSON.txt"
cp samples/album/* "$release/samples/"

# The test pack: the DLL's test programs with what they load and start beside them,
# as in the build folder, and the script that runs them on Windows.
pack=$stage/pomery_lyrics-tests-$version
mkdir -p "$pack/samples"
cp "$built/plugin_tests.exe" "$built/paint_tests.exe" "$built/pomery_lyrics.dll" \
    "$built/lyrics-check.exe" "$built/DDEClientC.exe" "$built/search_script.js" "$pack/"
cp samples/album/* "$pack/samples/"
mkdir -p "$pack/tag-fixtures"
cp "$built"/tag-fixtures/*.* "$pack/tag-fixtures/"
taglib_licence > "$pack/LICENSE-TagLib.txt"
with_crlf docs/rapidjson-notice.txt > "$pack/LICENSE-RapidJSON.txt"
with_crlf LICENSE > "$pack/LICENSE.txt"
with_crlf tests/pack/run-tests.cmd > "$pack/run-tests.cmd"
guide tests/pack/readme.txt "$pack/readme.txt"

# Plain permissions and a fixed order for every entry. Python's zip writer flags the
# names as UTF-8, so that Windows reads the guide's Japanese name right; Info-ZIP's zip
# stores them unflagged. Zip times have no zone: the commit's time in UTC.
mkdir -p "$out"
write_zip() {
    /usr/bin/python3 - "$stage" "$1" "$2" "$epoch" <<'PY'
import os, sys, time, zipfile
stage, folder, target, epoch = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
date = time.gmtime(epoch)[:6]
top = os.path.join(stage, folder)
names = sorted(os.path.relpath(os.path.join(parent, name), stage)
               for parent, _, files in os.walk(top) for name in files)
with zipfile.ZipFile(target, "w") as archive:
    for name in names:
        entry = zipfile.ZipInfo(name, date_time=date)
        entry.compress_type = zipfile.ZIP_DEFLATED
        entry.external_attr = 0o644 << 16
        with open(os.path.join(stage, name), "rb") as source:
            archive.writestr(entry, source.read(), compresslevel=9)
PY
    echo "$2"
}
write_zip "pomery_lyrics-$version" "$out/pomery_lyrics-$version.zip"
write_zip "pomery_lyrics-tests-$version" "$out/pomery_lyrics-tests-$version.zip"
