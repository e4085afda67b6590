#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# kwel-viewer --plot end to end: the chart of the benchmark capture (a load of
# 10,000 beacons) drawn into a PNG with no display, one series and six, each
# run paired with `kwel-decode --csv` of the same capture so that the figures
# can be read against a known one on a shared machine. Reports the medians of
# wall and CPU time (user + system) and the peak memory; the target is under
# 0.5 s wall for the PNG.
# Usage: bench/plot_png.sh BUILD_DIR, with KWEL_BENCH_CAPTURE set.
set -euo pipefail
build=${1:-build}
capture=${KWEL_BENCH_CAPTURE:?KWEL_BENCH_CAPTURE names the capture to draw}
runs=${KWEL_BENCH_RUNS:-9}
viewer="$build/src/app/kwel-viewer"
decoder="$build/src/app/kwel-decode"
target_ms=500

# shellcheck source=bench/report.sh
. "$(dirname "$0")/report.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# As under cron: nothing that names a display.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

# measure NAME COMMAND...: one run, its wall ms, CPU ms and peak kB appended
# to NAME's lists.
declare -A wall cpu peak
measure() {
  local name=$1 start end rss user sys
  shift
  start=${EPOCHREALTIME/./}
  /usr/bin/time -f '%M %U %S' -o "$work/usage" "$@" 2>/dev/null
  end=${EPOCHREALTIME/./}
  read -r rss user sys < <(tail -n 1 "$work/usage")
  wall[$name]+=" $(((end - start) / 1000))"
  cpu[$name]+=" $(awk -v u="$user" -v s="$sys" 'BEGIN {printf "%d", (u + s) * 1000}')"
  if ((rss > ${peak[$name]:-0})); then peak[$name]=$rss; fi
}

one="-Z SolarVolt"
six="-Z SolarVolt,-Z SolarCurr,fuelGauge1Volt,fuelGauge1Curr,-Z Temp,Illum"
for ((i = 0; i < runs; i++)); do
  measure "--plot, 1 series" "$viewer" --plot "$work/one.png" --series "$one" "$capture"
  measure "--plot, 6 series" "$viewer" --plot "$work/six.png" --series "$six" "$capture"
  measure "kwel-decode --csv" "$decoder" --csv "$work/all.csv" "$capture"
done

for name in "--plot, 1 series" "--plot, 6 series" "kwel-decode --csv"; do
  # shellcheck disable=SC2086
  median_ms=$(median ${wall[$name]})
  # shellcheck disable=SC2086
  median_cpu_ms=$(median ${cpu[$name]})
  printf '%-18s median %d ms wall, %d ms CPU, %.1f MB peak (runs, ms:%s)\n' "$name" \
    "$median_ms" "$median_cpu_ms" "$(awk -v k="${peak[$name]}" 'BEGIN {print k / 1024}')" \
    "${wall[$name]}"
done
echo "target for --plot: under $target_ms ms wall"
