#!/usr/bin/env bash
# Runs a Windows program under Wine as on a Western system: English, ANSI code page
# 1252, in the prefix that tools/setup.sh made for it, with a wineserver of its own.
# Usage: run-in-1252.sh PROGRAM [ARGS]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
use_1252_prefix
[ -f "$WINEPREFIX/.pomery-ready" ] || { echo "no prefix in $WINEPREFIX: run tools/setup.sh" >&2; exit 2; }
warm_wineserver
exec wine "$@"
