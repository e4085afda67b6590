#!/usr/bin/env bash
# kwel-decode end to end: the CSV of the benchmark capture, written several
# times; reports the median wall time and the peak memory against the targets
# (under 0.3 s and 60 MB for 10,000 records and 7.7 MB of CSV). The CPU time
# (user + system) is reported too: on a busy machine the wall time mostly
# measures the wait for a core.
# Usage: bench/decode_csv.sh BUILD_DIR, with KWEL_BENCH_CAPTURE set.
set -euo pipefail
build=${1:-build}
capture=${KWEL_BENCH_CAPTURE:?KWEL_BENCH_CAPTURE names the capture to decode}
runs=${KWEL_BENCH_RUNS:-9}
decoder="$build/src/app/kwel-decode"
target_ms=300
target_mb=60

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
csv="$work/capture.csv"

times=()
cpu_times=()
peak_kb=0
for ((i = 0; i < runs; i++)); do
  start=${EPOCHREALTIME/./}
  /usr/bin/time -f '%M %U %S' -o "$work/usage" "$decoder" --csv "$csv" "$capture" 2>/dev/null
  end=${EPOCHREALTIME/./}
  times+=($(((end - start) / 1000)))
  read -r rss user sys < <(tail -n 1 "$work/usage")
  cpu_times+=($(awk -v u="$user" -v s="$sys" 'BEGIN {printf "%d", (u + s) * 1000}'))
  if ((rss > peak_kb)); then peak_kb=$rss; fi
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
median_ms=$(median "${times[@]}")
median_cpu_ms=$(median "${cpu_times[@]}")
records=$(($(wc -l < "$csv") - 1))
csv_mb=$(awk -v b="$(stat -c %s "$csv")" 'BEGIN {printf "%.1f", b / 1e6}')
capture_mb=$(awk -v b="$(stat -c %s "$capture")" 'BEGIN {printf "%.1f", b / 1e6}')
peak_mb=$(awk -v k="$peak_kb" 'BEGIN {printf "%.1f", k / 1024}')
echo "capture:     $capture_mb MB, $records records, $csv_mb MB of CSV"
echo "runs:        $runs (ms: ${times[*]})"
awk -v m="$median_ms" -v t="$target_ms" \
  'BEGIN {printf "median:      %d ms wall (target %d ms, %.2f of it)\n", m, t, m / t}'
awk -v m="$median_cpu_ms" -v t="$target_ms" \
  'BEGIN {printf "median CPU:  %d ms user + system (%.2f of the target)\n", m, m / t}'
awk -v p="$peak_mb" -v t="$target_mb" \
  'BEGIN {printf "peak memory: %.1f MB (target %d MB, %.2f of it)\n", p, t, p / t}'
