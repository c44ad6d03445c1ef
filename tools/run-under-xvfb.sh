#!/usr/bin/env bash
# Runs a Windows test program under Wine's x11 driver on a private Xvfb display, so
# that what it draws can be read back. Usage: run-under-xvfb.sh PREFIX PROGRAM [ARGS]
set -euo pipefail
export POMERY_X11_PREFIX=$1
shift
source "$(dirname "${BASH_SOURCE[0]}")/x11-env.sh"
make_x11_prefix
start_xvfb
trap stop_x11 EXIT
start_x11_wine
status=0
wine "$@" || status=$?
exit $status
