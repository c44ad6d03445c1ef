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
