# Sourced by the scripts that need real pixels: a Wine prefix of its own with the x11
# driver (the project's main prefix has none), drawn on a private Xvfb display.
# Needs xvfb and, for the Japanese faces, fonts-ipafont-gothic (both from tools/setup.sh).
x11_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
x11_build=${POMERY_BUILD:-$x11_root/build}
export WINEPREFIX=${POMERY_X11_PREFIX:-$x11_build/wineprefix-x11}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8

# The faces the plugin and its dialogs ask for, all drawn with IPAGothic; substitutes
# do not chain, so each one is named.
x11_font_substitutes() {
    local key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' face
    for face in "MS UI Gothic" "MS Shell Dlg" "MS Gothic" "MS PGothic" "ＭＳ 明朝"; do
        wine reg add "$key" /v "$face" /d IPAGothic /f >/dev/null 2>&1
    done
}

# Made once; the x11 driver stays (no Graphics key), windows are not managed, since
# there is no window manager to answer.
make_x11_prefix() {
    [ -f "$WINEPREFIX/.pomery-x11-ready" ] && return 0
    echo "x11: creating the Wine prefix in $WINEPREFIX"
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    DISPLAY= wineboot -i >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    x11_font_substitutes
    wineserver -w
    cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    touch "$WINEPREFIX/.pomery-x11-ready"
}

# Starts Xvfb on a free display of its choosing and exports DISPLAY; x11_pid is its id.
start_xvfb() {
    local displayFile
    displayFile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayFile" >/dev/null 2>&1 &
    x11_pid=$!
    local tries=0
    while [ ! -s "$displayFile" ] && [ $tries -lt 100 ]; do sleep 0.05; tries=$((tries + 1)); done
    export DISPLAY=":$(head -n1 "$displayFile")"
    rm -f "$displayFile"
    [ "$DISPLAY" != ":" ]
}

# A warm wineserver for this prefix, so Wine's helper processes do not hold the
# caller's pipes.
start_x11_wine() {
    wineserver -p >/dev/null 2>&1
    wine cmd /c exit >/dev/null 2>&1
}

# Ends what start_xvfb and start_x11_wine started: this prefix's wineserver and our Xvfb.
stop_x11() {
    wineserver -k >/dev/null 2>&1 || true
    [ -n "${x11_pid:-}" ] && kill "$x11_pid" 2>/dev/null && wait "$x11_pid" 2>/dev/null
    x11_pid=
}
