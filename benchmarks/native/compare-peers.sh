#!/usr/bin/env bash
# The lyrics value builder, strict and wide, the memchr floor and the npm LRC parsers on
# the same file, in one run (docs/benchmarks.md), all on the same four cores.
# Usage: compare-peers.sh [LINES [ROUNDS]]   (default 200000 lines, 9 rounds;
#        POMERY_BENCH_CORES, default 8-11; POMERY_BENCH_DIR, the peer benchmark's folder,
#        default ../shared/bench beside the main checkout)
# One statistic serves both sides of each comparison: ROUNDS rounds, each starting every
# program in a process of its own, and the best of all the runs of each, the same number
# of runs, interleaved. Against the floor, which times 9 runs a process, the builder
# times 9 too; against the peers, the builder and every peer time three runs after one
# untimed run. The first lines, each program's best of 9 in one process, are for
# information. The last line takes the same ratios of the rounds' medians.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
main=$(git -C "$root" worktree list --porcelain | awk '/^worktree /{print $2; exit}')
bench=${POMERY_BENCH_DIR:-$main/../shared/bench}
lines=${1:-200000}
rounds=${2:-9}
pin="taskset -c ${POMERY_BENCH_CORES:-8-11}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --build "$root/build/native" --target parse_file -- --no-print-directory >/dev/null
# The peers' packages are installed once into the build folder, not into the shared one.
peers=$root/build/bench-peers
if [ ! -d "$peers/node_modules" ]; then
    mkdir -p "$peers"
    cp "$bench/peers/package.json" "$bench/peers/package-lock.json" "$bench/peers/bench.mjs" "$peers/"
    (cd "$peers" && npm ci --silent >/dev/null)
fi
cp "$bench/peers/bench.mjs" "$peers/"
gcc -O2 -o "$work/floor" "$bench/floor.c"
node "$peers/bench.mjs" --make "$work/peer.lrc" "$lines"
parse=$root/build/native/parse_file

echo "file: $lines lines, $(stat -c %s "$work/peer.lrc") bytes"
echo "floor:          $($pin "$work/floor" "$work/peer.lrc")"
echo "builder strict: $($pin "$parse" "$work/peer.lrc")"
echo "builder wide:   $($pin "$parse" --wide "$work/peer.lrc")"
echo "builder strict and hand-off: $($pin "$parse" --hand-off "$work/peer.lrc")"
echo "builder wide and hand-off:   $($pin "$parse" --wide --hand-off "$work/peer.lrc")"

# Best of the rounds: each line of a round is "name<TAB>ms ...".
for round in $(seq "$rounds"); do
    printf 'floor\t%s\n' "$($pin "$work/floor" "$work/peer.lrc" | awk '{print $3}')"
    printf 'builder strict, 9 runs\t%s\n' "$($pin "$parse" "$work/peer.lrc" 9 | awk '{print $4}')"
    printf 'builder wide, 9 runs\t%s\n' "$($pin "$parse" --wide "$work/peer.lrc" 9 | awk '{print $4}')"
    printf 'builder strict\t%s\n' "$($pin "$parse" "$work/peer.lrc" 3 | awk '{print $4}')"
    printf 'builder wide\t%s\n' "$($pin "$parse" --wide "$work/peer.lrc" 3 | awk '{print $4}')"
    (cd "$peers" && $pin node bench.mjs "$work/peer.lrc" 3 best) | awk -F'\t' '{split($2, t, " "); print $1 "\t" t[1]}'
done | awk -F'\t' -v bytes="$(stat -c %s "$work/peer.lrc")" -v rounds="$rounds" '
    { if (!($1 in best) || $2 + 0 < best[$1]) best[$1] = $2 + 0; if (!($1 in seen)) { seen[$1] = 1; order[++n] = $1 }
      times[$1, ++count[$1]] = $2 + 0 }
    # The median of the rounds of one program.
    function median(name,   i, j, t, v, c) {
        c = count[name]
        for (i = 1; i <= c; ++i) v[i] = times[name, i]
        for (i = 1; i <= c; ++i) for (j = i + 1; j <= c; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
        return c % 2 ? v[(c + 1) / 2] : (v[c / 2] + v[c / 2 + 1]) / 2
    }
    END {
        printf "best of %d interleaved rounds:\n", rounds
        for (i = 1; i <= n; ++i) printf "  %-22s %9.2f ms %9.1f MB/s\n", order[i], best[order[i]], bytes / 1e3 / best[order[i]]
        printf "builder strict / floor (9 runs a round): %.2f; wide: %.2f\n",
               best["floor"] / best["builder strict, 9 runs"], best["floor"] / best["builder wide, 9 runs"]
        fastest = ""
        for (i = 1; i <= n; ++i) if (order[i] !~ /^(builder|floor)/ && (fastest == "" || best[order[i]] < best[fastest])) fastest = order[i]
        printf "builder strict / fastest peer (%s): %.0fx; wide: %.0fx\n", fastest,
               best[fastest] / best["builder strict"], best[fastest] / best["builder wide"]
        printf "medians of the rounds: builder strict / floor %.2f, wide %.2f; strict / %s %.0fx, wide %.0fx\n",
               median("floor") / median("builder strict, 9 runs"), median("floor") / median("builder wide, 9 runs"),
               fastest, median(fastest) / median("builder strict"), median(fastest) / median("builder wide")
    }'
