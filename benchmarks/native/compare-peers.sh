#!/usr/bin/env bash
# The lyrics value builder, the memchr floor and the npm LRC parsers on the same file,
# in one run (docs/benchmarks.md), all on the same four cores.
# Usage: compare-peers.sh [LINES]   (default 200000; POMERY_BENCH_CORES, default 8-11)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
peers=$root/../shared/bench/peers
lines=${1:-200000}
pin="taskset -c ${POMERY_BENCH_CORES:-8-11}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --build "$root/build/native" --target parse_file -- --no-print-directory >/dev/null
[ -d "$peers/node_modules" ] || (cd "$peers" && npm ci --silent >/dev/null)
gcc -O2 -o "$work/floor" "$peers/../floor.c"
node "$peers/bench.mjs" --make "$work/peer.lrc" "$lines"

echo "file: $lines lines, $(stat -c %s "$work/peer.lrc") bytes"
echo "floor:   $($pin "$work/floor" "$work/peer.lrc")"
echo "builder: $($pin "$root/build/native/parse_file" "$work/peer.lrc")"
(cd "$peers" && $pin node bench.mjs "$work/peer.lrc" 5)
