#!/usr/bin/env bash
# ctest's emulator for the Windows programs: runs PROGRAM [ARGS] under Wine in the lane
# that ctest gave the test (CTEST_RESOURCE_GROUP_0_WINE=id:N,slots:1). Without a lane
# (a run without the spec file, or the tests' discovery) it runs in the project's own
# prefix, one program at a time.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
lane=${CTEST_RESOURCE_GROUP_0_WINE:-}
if [ -n "$lane" ]; then
    lane=${lane#id:}
    export WINEPREFIX=$lanes/${lane%%,*}
    exec wine "$@"
fi
# -o: the lock is not inherited by the wineserver that this wine may start.
exec flock -o "$WINEPREFIX.lock" wine "$@"
