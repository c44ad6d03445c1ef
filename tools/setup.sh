#!/usr/bin/env bash
# Installs what the build and the tests need and prepares the project's own Wine prefix.
# Idempotent: each step is skipped when its result is already there.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${POMERY_BUILD:-$root/build}

need_packages() {
    local missing=()
    command -v i686-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-i686)
    dpkg -s wine32:i386 >/dev/null 2>&1 || missing+=(wine wine32:i386)
    command -v cmake >/dev/null || missing+=(cmake)
    [ -d /usr/src/googletest ] || missing+=(googletest)
    [ -f /usr/include/benchmark/benchmark.h ] || missing+=(libbenchmark-dev)
    [ -f /usr/include/rapidjson/reader.h ] || missing+=(rapidjson-dev)
    command -v clang++ >/dev/null || missing+=(clang)
    dpkg -s libclang-rt-14-dev >/dev/null 2>&1 || missing+=(libclang-rt-14-dev)
    dpkg -s locales >/dev/null 2>&1 || missing+=(locales)
    # The painting test reads pixels under Wine's x11 driver on Xvfb, in a Japanese face.
    command -v Xvfb >/dev/null || missing+=(xvfb)
    [ -d /usr/share/fonts/opentype/ipafont-gothic ] || missing+=(fonts-ipafont-gothic)
    # TagLib's cross build: zlib for compressed ID3v2 frames, utf8cpp for its Debian
    # patch, dpkg-source to unpack its source, patch for
    # tools/taglib/no-streams.patch.
    [ -f /usr/i686-w64-mingw32/lib/libz.a ] || missing+=(libz-mingw-w64-dev)
    [ -f /usr/include/utf8cpp/utf8/checked.h ] || missing+=(libutfcpp-dev)
    command -v dpkg-source >/dev/null || missing+=(dpkg-dev)
    command -v patch >/dev/null || missing+=(patch)
    # lyrics-check for Linux reads the tags with Debian's TagLib of the same version.
    [ -f /usr/include/taglib/fileref.h ] || missing+=(libtag1-dev)
    # The taggers that make the tag fixtures (Debian's own python3 for mutagen).
    /usr/bin/python3 -c 'import mutagen' 2>/dev/null || missing+=(python3-mutagen)
    command -v eyeD3 >/dev/null || missing+=(eyed3)
    command -v ffmpeg >/dev/null || missing+=(ffmpeg)
    if [ "${POMERY_SCREENSHOTS:-0}" = 1 ]; then
        command -v xwd >/dev/null || missing+=(x11-apps)
        command -v import >/dev/null || missing+=(imagemagick)
    fi
    printf '%s\n' "${missing[@]}"
}

missing=$(need_packages)
if [ -n "$missing" ]; then
    echo "setup: installing $(echo $missing)"
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
fi

if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
    echo "setup: generating ja_JP.UTF-8"
    sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
fi

# The project's Wine prefix: ANSI code page 932 through the locale, no graphics driver.
source "$root/tools/wine-env.sh"
if [ ! -f "$WINEPREFIX/.pomery-ready" ]; then
    echo "setup: creating the Wine prefix in $WINEPREFIX"
    make_headless_prefix
    touch "$WINEPREFIX/.pomery-ready"
fi
if [ ! -f "$prefix_1252/.pomery-ready" ]; then
    echo "setup: creating the code page 1252 Wine prefix in $prefix_1252"
    (use_1252_prefix && make_headless_prefix && touch "$WINEPREFIX/.pomery-ready")
fi

# TagLib, the tag reader the DLL links statically: Debian's source of the pinned
# version, cross-built for i686-w64-mingw32 into the build folder. Debian ships no
# deb-src entry: one is made from the machine's own archive entries.
taglib_version=1.13
taglib=$build/taglib-i686
# Built for size: at -O2 TagLib alone would take the DLL past 2 MB.
taglib_ready=$taglib/.pomery-ready-$taglib_version-MinSizeRel
# Without the standard streams (tools/taglib/no-streams.patch says why); a build folder
# made before the patch builds TagLib again.
taglib_patch=$root/tools/taglib/no-streams.patch
taglib_ready=$taglib_ready-no-streams

# The Debian revision of the pinned version that the archives serve, or nothing.
taglib_source_version() {
    { apt-cache showsrc taglib 2>/dev/null || true; } | sed -n "s/^Version: \($taglib_version-.*\)/\1/p" | sort -V | tail -n 1
}

add_source_entries() {
    local entries=/etc/apt/sources.list.d/pomery-deb-src.sources file
    : > "$entries"
    for file in /etc/apt/sources.list.d/*.sources; do
        [ "$file" = "$entries" ] || sed 's/^Types: deb$/Types: deb-src/' "$file" >> "$entries"
        echo >> "$entries"
    done
    [ -f /etc/apt/sources.list ] && sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > "${entries%.sources}.list"
    apt-get update -qq
}

if [ ! -f "$taglib_ready" ]; then
    taglib_debian_version=$(taglib_source_version)
    if [ -z "$taglib_debian_version" ]; then
        add_source_entries
        taglib_debian_version=$(taglib_source_version)
    fi
    [ -n "$taglib_debian_version" ] || { echo "setup: no source of taglib $taglib_version in the archives" >&2; exit 1; }
    echo "setup: building TagLib $taglib_debian_version for i686-w64-mingw32"
    rm -rf "$build/taglib-source" "$build/taglib-build" "$taglib"
    mkdir -p "$build/taglib-source"
    (cd "$build/taglib-source" && apt-get source -qq "taglib=$taglib_debian_version" >/dev/null 2>&1) ||
        { echo "setup: apt-get source taglib=$taglib_debian_version failed" >&2; exit 1; }
    patch -s -p1 -d "$build/taglib-source/taglib-$taglib_version" < "$taglib_patch" ||
        { echo "setup: $taglib_patch does not apply to taglib=$taglib_debian_version" >&2; exit 1; }
    cmake -S "$build/taglib-source/taglib-$taglib_version" -B "$build/taglib-build" \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" -DCMAKE_BUILD_TYPE=MinSizeRel \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_BINDINGS=OFF \
        -DCMAKE_CXX_FLAGS=-I/usr/include/utf8cpp -DWITH_ZLIB=ON \
        -DZLIB_INCLUDE_DIR=/usr/i686-w64-mingw32/include -DZLIB_LIBRARY=/usr/i686-w64-mingw32/lib/libz.a \
        -DCMAKE_INSTALL_PREFIX="$taglib" > "$build/taglib-build.log" 2>&1 &&
    cmake --build "$build/taglib-build" -j "$(nproc)" -- --no-print-directory >> "$build/taglib-build.log" 2>&1 &&
    cmake --install "$build/taglib-build" >> "$build/taglib-build.log" 2>&1 ||
        { tail -20 "$build/taglib-build.log"; echo "setup: TagLib's build failed ($build/taglib-build.log)" >&2; exit 1; }
    cp "$build/taglib-source/taglib-$taglib_version/COPYING.MPL" "$taglib/COPYING.MPL"
    touch "$taglib_ready"
fi
