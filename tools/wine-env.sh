# Sourced by the scripts: the project's Wine prefix with the ANSI code page 932.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${POMERY_BUILD:-$root/build}
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8

# Makes a new Wine prefix in $WINEPREFIX as a headless machine has it: no graphics
# driver, and the fonts that Debian's wine does not find by itself.
make_headless_prefix() {
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    wineboot -i >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    wineserver -w
    cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
}

# A persistent, warmed-up wineserver: without it every Wine process pays the start-up
# and ctest waits on the pipes that Wine's helper processes inherit.
warm_wineserver() {
    wineserver -k >/dev/null 2>&1 || true
    wineserver -p >/dev/null 2>&1
    wine cmd /c exit >/dev/null 2>&1
}

# Builds the cross tree: the named targets, or everything.
build_win32() {
    cmake -S "$root" -B "$build/win32" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build/win32" -j "$(nproc)" --target "${@:-all}" -- --no-print-directory >/dev/null
}

# A second prefix beside the main one, for the tests of a system that is not Japanese:
# without a locale Wine runs in English with the ANSI code page 1252.
prefix_1252=$build/wineprefix-1252
use_1252_prefix() {
    export WINEPREFIX=$prefix_1252
    unset LANG LC_ALL LANGUAGE
}
