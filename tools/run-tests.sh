#!/usr/bin/env bash
# Installs what is missing, builds everything and runs all the tests: the native
# rules (plain, sanitized, fuzzed) and the DLL under Wine, in one ctest run, the Wine
# tests side by side in lanes (tools/wine-env.sh).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/setup.sh
source tools/wine-env.sh
build_win32
cmake -S "$root" -B "$build/native" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOMERY_WIN32_BUILD_DIR="$build/win32" >/dev/null
cmake --build "$build/native" -j "$(nproc)" -- --no-print-directory >/dev/null
warm_wineserver
prepare_wine_lanes
ctest --test-dir "$build/native" -j "$(nproc)" --resource-spec-file "$lane_spec" --output-on-failure "$@"
