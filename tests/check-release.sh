#!/usr/bin/env bash
# Builds the release twice into a temporary folder and checks it: the same bytes both
# times, exactly the files a user gets, the DLL's size and imports, the guides' marks
# and line ends, the UTF-8 flag of the Japanese name, and lyrics-check.exe under Wine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

bash "$root/tools/make-release.sh" "$work/first" >/dev/null
bash "$root/tools/make-release.sh" "$work/second" >/dev/null
zip=$work/first/pomery_lyrics-0.920.zip
[ -f "$zip" ] || fail "expected $zip, got: $(ls "$work/first")"
cmp -s "$zip" "$work/second/pomery_lyrics-0.920.zip" || fail "two runs gave different zips"

# Names, UTF-8 flags and contents, read by Python's zip reader.
/usr/bin/python3 - "$zip" "$work/files" <<'PY'
import sys, zipfile
expected = ["LICENSE", "README-en.txt", "lyrics-check.exe", "pomery_lyrics.dll",
            "samples/hoshi.txt", "samples/sakura-utf16.lrc", "samples/sakura-utf8.lrc",
            "samples/sakura-utf8bom.lrc", "samples/sakura.lrc", "はじめにお読みください.txt"]
archive = zipfile.ZipFile(sys.argv[1])
names = [entry.filename for entry in archive.infolist()]
if names != expected:
    sys.exit(f"FAIL: expected the entries {expected}, got {names}")
guide = archive.getinfo("はじめにお読みください.txt")
if not guide.flag_bits & 0x800:
    sys.exit(f"FAIL: expected the UTF-8 flag on the guide's name, got flags {guide.flag_bits:#x}")
archive.extractall(sys.argv[2])
PY
files=$work/files

# The static runtime's debugging data would about double the DLL (some 300 KB now).
size=$(stat -c %s "$files/pomery_lyrics.dll")
[ "$size" -le 400000 ] || fail "expected the DLL at most 400000 bytes, got $size"
cmake -DDLL="$files/pomery_lyrics.dll" -P "$root/tests/check_dll_interface.cmake" >/dev/null ||
    fail "the DLL's exports or imports"
i686-w64-mingw32-objdump -h "$files/pomery_lyrics.dll" | grep -q '\.debug' && fail "the DLL has debugging sections"

for guide in "はじめにお読みください.txt" README-en.txt; do
    [ "$(head -c 3 "$files/$guide" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
        fail "expected $guide to start with the UTF-8 byte-order mark"
    lf=$(tr -cd '\n' < "$files/$guide" | wc -c)
    crlf=$(grep -c $'\r$' "$files/$guide" || true)
    [ "$lf" -gt 10 ] && [ "$lf" = "$crlf" ] || fail "expected CR LF line ends in $guide, got $crlf of $lf"
done
head -1 "$files/LICENSE" | grep -q '^MIT License' || fail "expected the MIT licence, got: $(head -1 "$files/LICENSE")"

source "$root/tools/wine-env.sh"
status=0
report=$(cd "$files" && wine lyrics-check.exe --lang en 'samples\sakura.lrc' | iconv -f CP932 -t UTF-8) || status=$?
[ "$status" = 0 ] || fail "expected lyrics-check.exe to exit 0 on a sample, got $status"
summary=$(printf '%s\n' "$report" | grep 'summary:' | tr -d '\r')
[ "$summary" = "  summary: 15 shown, 4 dropped, 0 warnings" ] || fail "expected 15 shown, 4 dropped, got: $summary"
printf '%s\n' "$report" | grep -q '#0 at 00:02.00: 春の風が' || fail "expected the first shown line, got: $report"
echo "release checked: $(basename "$zip"), DLL $size bytes"
