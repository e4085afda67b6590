#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# kwel-decode --csv - of the benchmark capture against cat of the same file:
# the two run in turn, pair by pair, so that a machine whose speed drifts
# moves both; reports the medians and the median of the pairs' ratios, in
# wall and in CPU time (user + system), and kwel-decode's peak memory
# (targets: within 5 times cat, under 40 MB).
# Usage: bench/csv_against_cat.sh BUILD_DIR, with KWEL_BENCH_CAPTURE set.
set -euo pipefail
build=${1:-build}
capture=${KWEL_BENCH_CAPTURE:?KWEL_BENCH_CAPTURE names the capture to decode}
runs=${KWEL_BENCH_RUNS:-15}
decoder="$build/src/app/kwel-decode"

# shellcheck source=bench/report.sh
. "$(dirname "$0")/report.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# wall COMMAND...: the wall time of one bare run, in ms.
wall() {
  local start end
  start=${EPOCHREALTIME/./}
  "$@" >/dev/null 2>&1
  end=${EPOCHREALTIME/./}
  awk -v d=$((end - start)) 'BEGIN {printf "%.1f", d / 1000}'
}

decode_wall=() cat_wall=() ratio=() decode_cpu=() peak_kb=0
wall "$decoder" --csv - "$capture" >/dev/null  # warm-up: the file in the page cache
for ((i = 0; i < runs; i++)); do
  a=$(wall "$decoder" --csv - "$capture")
  b=$(wall cat "$capture")
  decode_wall+=("$a") cat_wall+=("$b")
  ratio+=("$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.2f", a / b}')")
done
# CPU time and peak memory from runs of their own, under time(1).
for ((i = 0; i < 5; i++)); do
  /usr/bin/time -f '%M %U %S' -o "$work/usage" "$decoder" --csv - "$capture" >/dev/null 2>&1
  read -r rss_kb user sys < <(tail -n 1 "$work/usage")
  decode_cpu+=("$(awk -v u="$user" -v s="$sys" 'BEGIN {printf "%.0f", (u + s) * 1000}')")
  if ((rss_kb > peak_kb)); then peak_kb=$rss_kb; fi
done
echo "kwel-decode --csv -: $(median "${decode_wall[@]}") ms wall," \
  "$(median "${decode_cpu[@]}") ms CPU, peak $(awk -v k="$peak_kb" 'BEGIN {printf "%.1f", k / 1024}') MB"
echo "cat:                 $(median "${cat_wall[@]}") ms wall"
echo "ratio (median of $runs pairs, wall): $(median "${ratio[@]}") (target at most 5)"
