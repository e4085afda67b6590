#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A gigabyte of the ground-station network's text lines: the benchmark
# capture's frames as lines, copied into one file of about 1 GB, decoded by
# kwel-decode into a CSV several times. Reports the median time, the rate
# and the peak memory, which must not grow with the file: lines are read as
# a stream, and a load keeps at most 10,000 beacons.
# Usage: bench/network_lines_1gb.sh BUILD_DIR.
set -euo pipefail
build=${1:-build}
runs=${KWEL_BENCH_RUNS:-3}
decoder="$build/src/app/kwel-decode"
lines="$build/bench/lines-100k.txt"
big="$build/bench/lines-1gb.txt"

if [ ! -f "$lines" ]; then
  "$build/tools/kwel-make-capture" --preset stress --frames 100000 --format lines \
    --out "$lines" > /dev/null
fi
if [ ! -f "$big" ]; then
  copies=$(awk -v b="$(stat -c %s "$lines")" 'BEGIN {printf "%d", 1e9 / b + 0.5}')
  for ((i = 0; i < copies; i++)); do cat "$lines"; done > "$big.part"
  mv "$big.part" "$big"
fi

# shellcheck source=bench/report.sh
. "$(dirname "$0")/report.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

times=()
peak_kb=0
for ((i = 0; i < runs; i++)); do
  start=${EPOCHREALTIME/./}
  /usr/bin/time -f '%M' -o "$work/usage" "$decoder" --csv "$work/out.csv" "$big" 2>/dev/null
  end=${EPOCHREALTIME/./}
  times+=($(((end - start) / 1000)))
  rss=$(tail -n 1 "$work/usage")
  if ((rss > peak_kb)); then peak_kb=$rss; fi
done

median_ms=$(median "${times[@]}")
big_mb=$(awk -v b="$(stat -c %s "$big")" 'BEGIN {printf "%.0f", b / 1e6}')
peak_mb=$(awk -v k="$peak_kb" 'BEGIN {printf "%.1f", k / 1024}')
echo "lines:       $big_mb MB, $(($(wc -l < "$work/out.csv") - 1)) beacons kept"
echo "runs:        $runs (ms: ${times[*]})"
awk -v m="$median_ms" -v b="$big_mb" \
  'BEGIN {printf "median:      %d ms, %.0f MB/s\n", m, b / (m / 1000)}'
echo "peak memory: $peak_mb MB"
