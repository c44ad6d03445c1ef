#!/usr/bin/env bash
# Installs what is missing, builds the plugin and the stress host, and runs the stress
# under Wine (docs/stress.md). Arguments go to the stress host, e.g. --seconds 600.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/setup.sh
source tools/wine-env.sh
build_win32 pomery_lyrics stress_host dde_client
warm_wineserver
wine "$build/win32/stress_host.exe" "$@"
