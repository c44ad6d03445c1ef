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

# A persistent, warmed-up wineserver for $WINEPREFIX (or the prefix given), and its
# desktop process. Without them every Wine process pays the start-up, and ctest waits
# on the pipes that Wine's helper processes inherit: the desktop (explorer.exe) that
# the first window of a test starts holds the test's output open for a second after
# the test has ended. Started here, with nothing of ours open, it stays for them all.
warm_wineserver() {
    local prefix=${1:-$WINEPREFIX}
    WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
    WINEPREFIX=$prefix wineserver -p >/dev/null 2>&1
    WINEPREFIX=$prefix wine cmd /c exit >/dev/null 2>&1
    (WINEPREFIX=$prefix wine explorer /desktop </dev/null >/dev/null 2>&1 &)
}

# The Wine tests run side by side in lanes: copies of the project's prefix, each with
# its own wineserver, and so its own desktop, windows, hotkeys, clipboard and DDE
# names. ctest hands each test one lane through the resource "wine" of the spec file.
lanes=$build/wine-lanes
lane_spec=$build/wine-lanes.json

# One lane a core, and at least 1 GiB of available memory a lane (a lane's wineserver
# and test processes take about 150 MB; the margin is for the builds beside them).
wine_lane_count() {
    local cores memory_kib by_memory
    cores=$(nproc)
    memory_kib=$(sed -n 's/^MemAvailable: *\([0-9]*\) kB$/\1/p' /proc/meminfo)
    by_memory=$(( ${memory_kib:-1048576} / 1048576 ))
    local count=$(( cores < by_memory ? cores : by_memory ))
    echo $(( count < 1 ? 1 : count ))
}

# A lane's prefix: the system's files hard-linked to the prefix's (Wine never writes
# them after wineboot; a test's files are new ones), so a lane costs a few megabytes
# rather than 600. What Wine does write, the registry and the .ini files, are copies.
copy_prefix_linked() {
    local from=$1 to=$2 file
    cp -al "$from" "$to"
    for file in "$from"/*.reg "$from"/drive_c/windows/*.ini; do
        cp --remove-destination "$file" "$to/${file#"$from"/}"
    done
}

# Makes the lanes (a linked copy of the ready prefix takes a fraction of a second; one made before
# the prefix was is made again), warms each one's wineserver and writes the spec file.
prepare_wine_lanes() {
    local count lane slots=()
    count=$(wine_lane_count)
    mkdir -p "$lanes"
    for lane in $(seq "$count"); do
        if [ ! -f "$lanes/$lane/.pomery-ready" ] || [ "$WINEPREFIX/.pomery-ready" -nt "$lanes/$lane/.pomery-ready" ]; then
            WINEPREFIX=$lanes/$lane wineserver -k >/dev/null 2>&1 || true
            rm -rf "${lanes:?}/$lane"
            copy_prefix_linked "$WINEPREFIX" "$lanes/$lane"
            touch "$lanes/$lane/.pomery-ready"
        fi
        warm_wineserver "$lanes/$lane" &
        slots+=("{\"id\": \"$lane\", \"slots\": 1}")
    done
    wait
    local IFS=,
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"wine": [%s]}]}\n' "${slots[*]}" > "$lane_spec"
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
