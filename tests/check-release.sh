#!/usr/bin/env bash
# Builds the release twice into a temporary folder and checks it: the same bytes both
# times, exactly the files a user gets in one folder, dated at the release commit, the
# DLL's size and imports, the version resources read back from the files, the guides'
# marks and line ends, the UTF-8 flag of the Japanese name, lyrics-check.exe under
# Wine, and the test pack run by Wine's cmd in prefixes of its own made afresh.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The two builds are independent, and so is the test pack's fresh prefix (below): all
# three side by side.
bash "$root/tools/make-release.sh" "$work/first" >/dev/null & first=$!
bash "$root/tools/make-release.sh" "$work/second" >/dev/null & second=$!
(source "$root/tools/wine-env.sh" && WINEPREFIX=$work/prefix && make_headless_prefix) & prefix=$!
wait "$first" || fail "the first release build failed"
wait "$second" || fail "the second release build failed"
version=$(sed -n 's/^set(POMERY_VERSION \([0-9.]*\))$/\1/p' "$root/CMakeLists.txt")
for name in "pomery_lyrics-$version.zip" "pomery_lyrics-tests-$version.zip"; do
    [ -f "$work/first/$name" ] || fail "expected $name, got: $(ls "$work/first")"
    cmp -s "$work/first/$name" "$work/second/$name" || fail "two runs gave different copies of $name"
done
zip=$work/first/pomery_lyrics-$version.zip
pack=$work/first/pomery_lyrics-tests-$version.zip
commit_time=$(git -C "$root" log -1 --format=%ct)

# Names, dates, UTF-8 flags and contents, read by Python's zip reader; then the version
# resources, read from the files as Explorer reads them.
/usr/bin/python3 - "$zip" "$pack" "$work/files" "$commit_time" "$version" <<'PY'
import struct, sys, time, zipfile
zip_path, pack_path, target, commit_time, version = sys.argv[1:6]
top, tests = f"pomery_lyrics-{version}/", f"pomery_lyrics-tests-{version}/"
tag_fixtures = ["tag-fixtures/" + name for name in
                ["flac-lyrics.flac", "m4a-lyr.m4a", "mp3-apev2.mp3", "mp3-empty.mp3", "mp3-huge-frame.mp3",
                 "mp3-names.mp3", "mp3-no-lyrics.mp3", "mp3-size-beyond-end.mp3", "mp3-sjis-latin1.mp3", "mp3-sylt-frames.mp3",
                 "mp3-sylt.mp3", "mp3-truncated.mp3", "mp3-two-languages.mp3", "mp3-uslt-lrc.mp3",
                 "mp3-uslt-ms-tags.mp3", "mp3-uslt-plain.mp3", "ogg-unsyncedlyrics.ogg", "wav-id3-chunk.wav"]]
samples = ["samples/hoshi.txt", "samples/sakura-utf16.lrc", "samples/sakura-utf8.lrc",
           "samples/sakura-utf8bom.lrc", "samples/sakura.lrc"]
expected = {
    zip_path: [top + name for name in
               ["CHANGES.txt", "LICENSE-TagLib.txt", "LICENSE.txt", "README-en.txt", "lyrics-check.exe",
                "pomery_lyrics.dll"] + samples +
               ["screenshot-lyrics.png", "screenshot-settings.png", "はじめにお読みください.txt"]],
    pack_path: [tests + name for name in
                ["DDEClientC.exe", "LICENSE-TagLib.txt", "lyrics-check.exe", "paint_tests.exe",
                 "plugin_tests.exe", "pomery_lyrics.dll", "readme.txt", "run-tests.cmd"] + samples +
                ["search_script.js"] + tag_fixtures],
}
date = time.gmtime(int(commit_time))[:6]
date = date[:5] + (date[5] // 2 * 2,)  # zip times count seconds in twos
for path, names in expected.items():
    archive = zipfile.ZipFile(path)
    got = [entry.filename for entry in archive.infolist()]
    if got != names:
        sys.exit(f"FAIL: expected the entries {names}, got {got}")
    for entry in archive.infolist():
        if entry.date_time != date:
            sys.exit(f"FAIL: expected {entry.filename} dated {date} (the commit), got {entry.date_time}")
    archive.extractall(target)
guide = zipfile.ZipFile(zip_path).getinfo(top + "はじめにお読みください.txt")
if not guide.flag_bits & 0x800:
    sys.exit(f"FAIL: expected the UTF-8 flag on the guide's name, got flags {guide.flag_bits:#x}")

def version_strings(data):
    """The fixed file version and the strings of a VS_VERSIONINFO resource."""
    at = data.find(b"\xbd\x04\xef\xfe")
    if at < 0:
        return None, {}
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<4I", data, at + 8)
    strings = {}
    for key in ["FileVersion", "ProductVersion", "ProductName", "FileDescription",
                "LegalCopyright", "OriginalFilename"]:
        start = data.find((key + "\0").encode("utf-16-le"), at)
        if start < 0:
            continue
        start += 2 * (len(key) + 1)
        while data[start:start + 2] == b"\0\0":
            start += 2
        end = start
        while data[end:end + 2] != b"\0\0":
            end += 2
        strings[key] = data[start:end].decode("utf-16-le")
    return (file_ms, file_ls, product_ms, product_ls), strings

major, minor = (int(part) for part in version.split("."))
copyright = next(line.strip() for line in open(target + "/" + top + "LICENSE.txt", encoding="utf-8")
                 if line.startswith("Copyright "))
for name, description in [("pomery_lyrics.dll", "pomery lyrics 歌詞表示プラグイン"),
                          ("lyrics-check.exe", "pomery lyrics 歌詞ファイル点検ツール")]:
    numbers, strings = version_strings(open(target + "/" + top + name, "rb").read())
    want_numbers = (major << 16 | minor, 0, major << 16 | minor, 0)
    want = {"FileVersion": version, "ProductVersion": version, "ProductName": "pomery lyrics",
            "FileDescription": description, "LegalCopyright": copyright, "OriginalFilename": name}
    if numbers != want_numbers or strings != want:
        sys.exit(f"FAIL: expected the version resource of {name} to be {want_numbers} {want}, "
                 f"got {numbers} {strings}")
PY
files=$work/files/pomery_lyrics-$version
tests=$work/files/pomery_lyrics-tests-$version

# The static runtime's debugging data would about double the DLL (some 1.76 MB now, TagLib
# 1.4 MB of it).
size=$(stat -c %s "$files/pomery_lyrics.dll")
[ "$size" -lt 2000000 ] || fail "expected the DLL under 2000000 bytes, got $size"
cmake -DDLL="$files/pomery_lyrics.dll" -P "$root/tests/check_dll_interface.cmake" >/dev/null ||
    fail "the DLL's exports or imports"
i686-w64-mingw32-objdump -h "$files/pomery_lyrics.dll" | grep -q '\.debug' && fail "the DLL has debugging sections"
cmp -s "$files/pomery_lyrics.dll" "$tests/pomery_lyrics.dll" || fail "the test pack tests another DLL"

for text in "$files/はじめにお読みください.txt" "$files/README-en.txt" "$files/CHANGES.txt" "$tests/readme.txt"; do
    [ "$(head -c 3 "$text" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
        fail "expected $text to start with the UTF-8 byte-order mark"
    lf=$(tr -cd '\n' < "$text" | wc -c)
    crlf=$(grep -c $'\r$' "$text" || true)
    [ "$lf" -gt 10 ] && [ "$lf" = "$crlf" ] || fail "expected CR LF line ends in $text, got $crlf of $lf"
    grep -q '@POMERY_VERSION@' "$text" && fail "expected $text to name the version, got a placeholder"
done
for text in "はじめにお読みください.txt" README-en.txt; do
    head -1 "$files/$text" | grep -q "^.*pomery lyrics v$version " || fail "expected $text to start with version $version"
done
head -1 "$files/LICENSE.txt" | grep -q '^MIT License' || fail "expected the MIT licence, got: $(head -1 "$files/LICENSE.txt")"
for notice in "$files/LICENSE-TagLib.txt" "$tests/LICENSE-TagLib.txt"; do
    grep -q 'apt-get source taglib=1.13-2+deb12u1' "$notice" && grep -q 'MOZILLA PUBLIC LICENSE' "$notice" &&
        grep -q 'Version 1.1' "$notice" || fail "expected $notice to say where TagLib's source is and carry the MPL 1.1"
done

source "$root/tools/wine-env.sh"
status=0
report=$(cd "$files" && wine lyrics-check.exe --lang en 'samples\sakura.lrc' | iconv -f CP932 -t UTF-8) || status=$?
[ "$status" = 0 ] || fail "expected lyrics-check.exe to exit 0 on a sample, got $status"
summary=$(printf '%s\n' "$report" | grep 'summary:' | tr -d '\r')
[ "$summary" = "  summary: 15 shown, 4 dropped, 0 warnings" ] || fail "expected 15 shown, 4 dropped, got: $summary"
printf '%s\n' "$report" | grep -q '#1 at 00:02.00: 春の風が' || fail "expected the first shown line, got: $report"

# The test pack as a Windows machine runs it: its own cmd script, in a prefix made for
# it alone, whose wineserver this script starts and ends. Its programs' tests are
# shared out among copies of the pack, each in a copy of that prefix, by GoogleTest's
# own sharding (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX); every test runs in exactly one
# of them, as a machine runs the whole pack in one.
wait "$prefix" || fail "the test pack's prefix could not be made"
export WINEPREFIX=$work/prefix
shards=$(( $(nproc) / 2 ))
shards=$(( shards < 1 ? 1 : shards > 8 ? 8 : shards ))
stop_pack_servers() {
    local prefix
    for prefix in "$work"/prefix*; do WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true; done
}
trap 'stop_pack_servers; rm -rf "$work"' EXIT
pids=()
for shard in $(seq 0 $((shards - 1))); do
    cp -a "$work/prefix" "$work/prefix-$shard"
    cp -a "$tests" "$work/pack-$shard"
    (
        export WINEPREFIX=$work/prefix-$shard GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard
        wineserver -p >/dev/null 2>&1
        cd "$work/pack-$shard" && wine cmd /c run-tests.cmd
    ) > "$work/pack-$shard.log" 2>&1 &
    pids+=($!)
done
wineserver -p >/dev/null 2>&1
passed=0
for shard in $(seq 0 $((shards - 1))); do
    status=0
    wait "${pids[$shard]}" || status=$?
    summary=$(tr -d '\r' < "$work/pack-$shard.log" | grep -E '^[0-9]+ passed, [0-9]+ failed$' || true)
    grep -E '^\[  FAILED  \]' "$work/pack-$shard.log" | sort -u >&2 || true
    [[ "$summary" =~ ^([0-9]+)\ passed,\ 0\ failed$ ]] && [ "$status" = 0 ] ||
        fail "expected part $shard of $shards of the test pack to pass under Wine's cmd, got status $status and: ${summary:-no summary line}"
    passed=$((passed + BASH_REMATCH[1]))
done
# Every test of the pack passed in one of the parts, but those that skip themselves.
listed=0
for program in plugin_tests.exe paint_tests.exe; do
    count=$(cd "$tests" && wine "$program" --gtest_list_tests | tr -d '\r' | grep -c '^  ')
    listed=$((listed + count))
done
skipped=$(cat "$work"/pack-*.log | tr -d '\r' | grep -cE '^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)$' || true)
[ "$passed" -gt 0 ] && [ "$passed" = "$((listed - skipped))" ] ||
    fail "expected the parts of the test pack to pass its $listed tests but $skipped skipped, got $passed passed"
summary="$passed passed, 0 failed"
# Failures name the sources as the repository does, not where the pack was built.
grep -aq "$root" "$tests/plugin_tests.exe" && fail "the test pack holds the build machine's path $root"

# Without code page 932 (here 1252, which Wine takes from the locale) the pack says
# so in one line and runs nothing.
status=0
(cd "$tests" && LANG=C.UTF-8 LC_ALL=C.UTF-8 wine cmd /c run-tests.cmd) > "$work/pack1252.log" 2>/dev/null || status=$?
lines=$(tr -d '\r' < "$work/pack1252.log")
[ "$status" = 2 ] && [ "$(printf '%s\n' "$lines" | wc -l)" = 1 ] &&
    [[ "$lines" == *" / needs code page 932 (Japanese)" ]] ||
    fail "expected one line and exit 2 from the test pack under code page 1252, got status $status and: $lines"

echo "release checked: $(basename "$zip"), DLL $size bytes; test pack: $summary"
