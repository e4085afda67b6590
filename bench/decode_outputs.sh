#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# kwel-decode end to end: each output of the benchmark capture (the CSV, the
# pcap of every radio frame, the InfluxDB line protocol and the table file)
# written several times; reports per output the median wall time and the
# peak memory against the targets (under 0.3 s and 60 MB for 10,000 records
# of a 100,000-frame capture). The CPU time (user + system) is reported too:
# on a busy machine the wall time mostly measures the wait for a core.
# Usage: bench/decode_outputs.sh BUILD_DIR, with KWEL_BENCH_CAPTURE set;
# KWEL_BENCH_OUTPUTS picks some of "csv pcap influx table".
set -euo pipefail
build=${1:-build}
capture=${KWEL_BENCH_CAPTURE:?KWEL_BENCH_CAPTURE names the capture to decode}
runs=${KWEL_BENCH_RUNS:-9}
outputs=${KWEL_BENCH_OUTPUTS:-csv pcap influx table}
decoder="$build/src/app/kwel-decode"
target_ms=300
target_mb=60

# shellcheck source=bench/report.sh
. "$(dirname "$0")/report.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

capture_mb=$(awk -v b="$(stat -c %s "$capture")" 'BEGIN {printf "%.1f", b / 1e6}')
echo "capture:     $capture_mb MB"

for output in $outputs; do
  file="$work/out.$output"
  times=()
  cpu_times=()
  peak_kb=0
  for ((i = 0; i < runs; i++)); do
    start=${EPOCHREALTIME/./}
    /usr/bin/time -f '%M %U %S' -o "$work/usage" "$decoder" "--$output" "$file" "$capture" \
      2>/dev/null
    end=${EPOCHREALTIME/./}
    times+=($(((end - start) / 1000)))
    read -r rss user sys < <(tail -n 1 "$work/usage")
    cpu_times+=($(awk -v u="$user" -v s="$sys" 'BEGIN {printf "%d", (u + s) * 1000}'))
    if ((rss > peak_kb)); then peak_kb=$rss; fi
  done
  out_mb=$(awk -v b="$(stat -c %s "$file")" 'BEGIN {printf "%.1f", b / 1e6}')
  echo "--$output:      $out_mb MB written; runs: $runs (ms: ${times[*]})"
  report_figures "  " "${times[*]}" "${cpu_times[*]}" "$peak_kb" "$target_ms" "$target_mb"
done
