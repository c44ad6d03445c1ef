#!/usr/bin/env bash
# The memory that loading and starting the plugin adds (benchmarks/wine/load_memory.cpp),
# for each DLL named, in rounds, the DLLs in turn, each run a process of its own in a
# folder of its own (the plugin's host folder); then each DLL's median.
# Usage: run-load-memory.sh ROUNDS DLL...
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
rounds=$1; shift
source tools/wine-env.sh
build_win32 load_memory
warm_wineserver
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for round in $(seq "$rounds"); do
    index=0
    for dll in "$@"; do
        index=$((index + 1))
        folder=$work/$index-$round
        mkdir "$folder"
        cp "$build/win32/load_memory.exe" "$folder/"
        cp "$dll" "$folder/pomery_lyrics.dll"
        printf '%s\t%s\n' "$dll" "$(wine "$folder/load_memory.exe")"
    done
done | awk -F'\t' '
    { split($2, f, " "); loaded[$1, ++n[$1]] = f[5]; started[$1, n[$1]] = f[8]; if (!($1 in seen)) { seen[$1] = 1; order[++m] = $1 } }
    function median(a, name, count,   i, j, v, t) {
        for (i = 1; i <= count; ++i) v[i] = a[name, i]
        for (i = 1; i <= count; ++i) for (j = i + 1; j <= count; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
        return count % 2 ? v[(count + 1) / 2] : (v[count / 2] + v[count / 2 + 1]) / 2
    }
    END { for (i = 1; i <= m; ++i) printf "%s: working set added, median of %d: loaded %.0f KB, started %.0f KB\n",
                                     order[i], n[order[i]], median(loaded, order[i], n[order[i]]), median(started, order[i], n[order[i]]) }'
