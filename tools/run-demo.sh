#!/usr/bin/env bash
# Installs what is missing, builds the plugin and the reference host, and lets the
# host load the plugin under Wine. Arguments go to the host (see README).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/setup.sh
source tools/wine-env.sh
build_win32
warm_wineserver
wine "$build/win32/refhost.exe" "$@"
