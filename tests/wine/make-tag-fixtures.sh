#!/usr/bin/env bash
# Makes the tagged tracks of the tag lyrics tests in the folder given: tiny audio from
# ffmpeg, tags written by the taggers users have (mutagen, eyeD3, ffmpeg itself), one
# frame of Shift_JIS bytes declared Latin-1 put together by hand, and the damaged
# tracks made from them. Every tagger must be there (tools/setup.sh installs them): a
# missing one fails the build rather than skipping its rows.
set -euo pipefail
out=$1
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for tool in ffmpeg eyeD3; do
    command -v "$tool" >/dev/null || { echo "make-tag-fixtures: $tool is missing (tools/setup.sh)" >&2; exit 1; }
done

# Bit-exact, so that the same script makes the same bytes (the Ogg serial number included).
audio() { ffmpeg -nostdin -loglevel error -y -f lavfi -i anullsrc=r=8000:cl=mono -t 1 -fflags +bitexact -flags:a +bitexact "$@"; }
audio -c:a libmp3lame -q:a 9 "$work/tiny.mp3"
audio -c:a flac "$work/tiny.flac"
audio -c:a libvorbis "$work/tiny.ogg"
audio -c:a pcm_s16le "$work/tiny.wav"
audio -c:a pcm_s16be "$work/tiny.aiff"
audio -c:a wmav2 "$work/tiny.wma"

lrc=$'[00:01.00]一行目の歌詞\n[00:02.00]二行目 ソ表\n[00:03.50]三行目\n'
plain=$'はじめの行\n\n終わりの行\n'

# ffmpeg stores its "lyrics" key as the MP4 atom ©lyr, and in an MP3 as a TXXX frame
# named "USLT".
audio -c:a aac -metadata "lyrics=$lrc" "$out/m4a-lyr.m4a"
audio -c:a libmp3lame -q:a 9 -metadata "lyrics=$lrc" "$out/mp3-ffmpeg-lyrics.mp3"
# 20 s of noise: the atoms that hold the tag (ffmpeg writes them after the audio) lie
# far past the blocks that the track's stream reads at the file's start.
ffmpeg -nostdin -loglevel error -y -f lavfi -i anoisesrc=r=22050:a=0.3:seed=1 -t 20 -fflags +bitexact \
    -flags:a +bitexact -c:a aac -b:a 128k -metadata "lyrics=$lrc" "$out/m4a-lyr-after-the-audio.m4a"

# eyeD3: two USLT frames, English first, then Japanese.
cp "$work/tiny.mp3" "$out/mp3-two-languages.mp3"
printf 'English words\n' > "$work/english.txt"
printf '日本語の歌詞\n二行目\n' > "$work/japanese.txt"
eyeD3 --quiet --to-v2.4 --add-lyrics "$work/english.txt::eng" --add-lyrics "$work/japanese.txt::jpn" \
    "$out/mp3-two-languages.mp3" >/dev/null

LRC=$lrc PLAIN=$plain /usr/bin/python3 - "$work" "$out" <<'PY'
import os, shutil, struct, sys
from mutagen.aiff import AIFF
from mutagen.apev2 import APEv2
from mutagen.asf import ASF
from mutagen.flac import FLAC
from mutagen.id3 import APIC, ID3, SYLT, TALB, TIT2, TPE1, TXXX, USLT
from mutagen.oggvorbis import OggVorbis
from mutagen.wave import WAVE

work, out = sys.argv[1], sys.argv[2]
lrc, plain = os.environ["LRC"], os.environ["PLAIN"]

def track(source, name):
    path = os.path.join(out, name)
    shutil.copyfile(os.path.join(work, source), path)
    return path

def id3(name, version, *frames):
    path = track("tiny.mp3", name)
    tags = ID3()
    for frame in frames:
        tags.add(frame)
    tags.save(path, v2_version=version)
    return path

lrc_uslt = id3("mp3-uslt-lrc.mp3", 3, USLT(encoding=1, lang="jpn", desc="", text=lrc))
id3("mp3-uslt-plain.mp3", 4, USLT(encoding=3, lang="jpn", desc="", text=plain))
# Line breaks begin the entries that start a line; "行目" goes on the line before.
id3("mp3-sylt.mp3", 4, SYLT(encoding=3, lang="jpn", format=2, type=1, desc="",
                            text=[("一行目", 1000), ("\n二", 2000), ("行目", 2500), ("\n三行目", 3500)]),
    USLT(encoding=3, lang="jpn", desc="", text="unsynchronised text loses\n"))
# One entry per syllable, as ID3v2's own example of SYLT has them: each a word time.
id3("mp3-sylt-syllables.mp3", 4, SYLT(encoding=3, lang="eng", format=2, type=1, desc="",
                                      text=[("aaaa ", 1000), ("aaaa ", 4000), ("aaaa", 7000),
                                            ("\nbbbb ", 10000), ("bbbb", 13000)]))
# Frame counts (format 1) are no times of the plugin's: the USLT shows.
id3("mp3-sylt-frames.mp3", 4, SYLT(encoding=3, lang="jpn", format=1, type=1, desc="", text=[("frames", 40)]),
    USLT(encoding=3, lang="jpn", desc="", text=plain))
# Millisecond tags: timed in the wide reading only.
id3("mp3-uslt-ms-tags.mp3", 4, USLT(encoding=3, lang="jpn", desc="", text="[00:01.250]ms one\n[00:02.750]ms two\n"))
id3("mp3-no-lyrics.mp3", 4, TIT2(encoding=3, text="no lyrics here"))
# What a web lyrics query asks: a title of Shift_JIS bytes declared Latin-1, an artist in
# UTF-16, an album in UTF-8; no lyrics.
id3("mp3-names.mp3", 4, TIT2(encoding=0, text="星の歌".encode("cp932").decode("latin-1")),
    TPE1(encoding=1, text="歌う人"), TALB(encoding=3, text="盤"))
# Lyrics in a TXXX frame, as foobar2000 and Mp3tag name it.
id3("mp3-txxx-unsyncedlyrics.mp3", 4, TXXX(encoding=3, desc="UNSYNCEDLYRICS", text=plain))
# Real Latin-1 (the bytes are also valid code page 932), and lines ended by lone CRs.
id3("mp3-uslt-latin1-german.mp3", 3, USLT(encoding=0, lang="deu", desc="", text="Schädel lächelnd\n"))
id3("mp3-uslt-lone-cr.mp3", 4, USLT(encoding=3, lang="eng", desc="", text="Foo\rbar\r"))
wave = WAVE(track("tiny.wav", "wav-id3-chunk.wav"))
wave.add_tags()
wave.tags.add(USLT(encoding=1, lang="jpn", desc="", text=lrc))
wave.save()
aiff = AIFF(track("tiny.aiff", "aiff-id3-chunk.aiff"))
aiff.add_tags()
aiff.tags.add(USLT(encoding=1, lang="jpn", desc="", text=lrc))
aiff.save()
wma = ASF(track("tiny.wma", "wma-lyrics.wma"))
wma["WM/Lyrics"] = lrc
wma.save()
# A cover of 100 KiB before the lyrics: the tag is larger than the blocks the track's
# stream reads ahead.
id3("mp3-cover-then-uslt.mp3", 3, APIC(encoding=0, mime="image/jpeg", type=3, desc="",
                                       data=bytes(range(256)) * 400),
    USLT(encoding=1, lang="jpn", desc="", text=lrc))
# Over the size limit of a lyrics file: passed over.
id3("mp3-huge-frame.mp3", 3, USLT(encoding=0, lang="jpn", desc="", text="[00:01.00]" + "a" * (64 << 20)))

flac = FLAC(track("tiny.flac", "flac-lyrics.flac"))
flac["LYRICS"] = lrc
flac.save()
ogg = OggVorbis(track("tiny.ogg", "ogg-unsyncedlyrics.ogg"))
ogg["UNSYNCEDLYRICS"] = plain
ogg.save()
ape = APEv2()
ape["Lyrics"] = lrc
ape.save(track("tiny.mp3", "mp3-apev2.mp3"))
# An APEv2 item of two values.
ape = APEv2()
ape["Lyrics"] = ["first value", "second value"]
ape.save(track("tiny.mp3", "mp3-apev2-two-values.mp3"))

# By hand: an ID3v2.3 tag with one USLT frame declared Latin-1 (encoding 0) that holds
# Shift_JIS bytes, as Japanese taggers write it.
text = "[00:01.00]シフトJISの行\n[00:02.00]表示\n".encode("cp932")
body = b"\x00" + b"jpn" + b"\x00" + text
frame = b"USLT" + struct.pack(">I", len(body)) + b"\x00\x00" + body
size = len(frame)
syncsafe = bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
with open(os.path.join(work, "tiny.mp3"), "rb") as audio:
    mpeg = audio.read()
with open(os.path.join(out, "mp3-sjis-latin1.mp3"), "wb") as sjis:
    sjis.write(b"ID3\x03\x00\x00" + syncsafe + frame + mpeg)

# Damaged copies of the UTF-16 USLT track: cut in the middle of its frame, and with a
# tag size far beyond the end of the file.
with open(lrc_uslt, "rb") as whole:
    tagged = whole.read()
with open(os.path.join(out, "mp3-truncated.mp3"), "wb") as cut:
    cut.write(tagged[:40])
with open(os.path.join(out, "mp3-size-beyond-end.mp3"), "wb") as beyond:
    beyond.write(tagged[:6] + b"\x7F\x7F\x7F\x7F" + tagged[10:])
open(os.path.join(out, "mp3-empty.mp3"), "wb").close()
PY
