#!/usr/bin/env bash
# Builds the sample lyrics files from their UTF-8 sources (LF line ends): each is
# written with CR LF, as lyrics files on Windows are, in the encoding it stands for.
# The generated files are kept in the repository; run this after editing a source.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

with_crlf() { sed 's/$/\r/' "sources/$1.utf8.txt"; }

with_crlf sakura | iconv -f UTF-8 -t CP932 > album/sakura.lrc
{ printf '\xff\xfe'; with_crlf sakura | iconv -f UTF-8 -t UTF-16LE; } > album/sakura-utf16.lrc
with_crlf sakura > album/sakura-utf8.lrc
{ printf '\xef\xbb\xbf'; with_crlf sakura; } > album/sakura-utf8bom.lrc
with_crlf hoshi | iconv -f UTF-8 -t CP932 > album/hoshi.txt
