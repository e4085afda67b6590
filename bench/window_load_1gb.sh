#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window loading 1 GB: 64 copies of the benchmark capture in one file,
# loaded to the final state (panel and chart painted) several times, each in
# a fresh process. Reports the median load time and the peak memory against
# the targets (under 1.2 s and 80 MB), and the load's CPU time: on a busy
# machine the wall time mostly measures the wait for a core.
# Usage: bench/window_load_1gb.sh BUILD_DIR, with KWEL_BENCH_CAPTURE set.
set -euo pipefail
build=${1:-build}
capture=${KWEL_BENCH_CAPTURE:?KWEL_BENCH_CAPTURE names the capture to copy}
runs=${KWEL_BENCH_RUNS:-5}
loader="$build/bench/kwel-window-load"
big="$build/bench/capture-1gb.kss"
target_ms=1200
target_mb=80

if [ ! -f "$big" ]; then
  for ((i = 0; i < 64; i++)); do cat "$capture"; done > "$big.part"
  mv "$big.part" "$big"
fi

# shellcheck source=bench/report.sh
. "$(dirname "$0")/report.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Once unmeasured, so that the file is in the page cache as for every run.
"$loader" "$big" > /dev/null
times=()
cpu_times=()
peak_kb=0
for ((i = 0; i < runs; i++)); do
  QT_QPA_PLATFORM=offscreen /usr/bin/time -f '%M' -o "$work/usage" "$loader" "$big" > "$work/out"
  times+=($(awk '{print $1}' "$work/out"))
  cpu_times+=($(awk '{print $3}' "$work/out"))
  rss=$(tail -n 1 "$work/usage")
  if ((rss > peak_kb)); then peak_kb=$rss; fi
done

capture_mb=$(awk -v b="$(stat -L -c %s "$big")" 'BEGIN {printf "%.0f", b / 1e6}')
echo "capture:     $capture_mb MB; last run: $(cat "$work/out")"
echo "runs:        $runs (ms: ${times[*]})"
report_figures "" "${times[*]}" "${cpu_times[*]}" "$peak_kb" "$target_ms" "$target_mb"
