#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The vector registers' upper halves, dirty or not when kwel-decode computes.
# Qt's string hash leaves them dirty on processors with VAES, and every SSE
# instruction after that pays on Intel ones, until they are cleared: each
# part that computes clears them as it starts (src/decode/vector_state.h).
# Three runs of kwel-decode, each in turns with the same run under
# QT_HASH_SEED=0, where Qt's hash never takes its 256-bit path and nothing
# dirties them: the passes of a 12-hour Molniya orbit (e 0.69) over 240
# hours, those of the bundled low orbit over a year, and --csv - of 1 GB
# (64 copies of the benchmark capture) in turns with wc -l of it too.
# Reports the medians of CPU time (user + system) and the median of the
# pairs' ratios. A ratio to the clean run well above 1 says that something
# dirties them again before the computing; targets: at most 1.1 for each,
# and the decode within 5 times wc -l. Only Intel processors with VAES can
# show a return; elsewhere the ratios stay near 1 either way (said below).
# Usage: bench/vector_state.sh BUILD_DIR, with KWEL_BENCH_CAPTURE set;
# KWEL_BENCH_LARGE_CAPTURE names where the 1 GB file is made and kept
# (default BUILD_DIR/bench/capture-1gb.kss, as bench/window_load_1gb.sh).
set -euo pipefail
build=${1:-build}
capture=${KWEL_BENCH_CAPTURE:?KWEL_BENCH_CAPTURE names the capture to copy}
runs=${KWEL_BENCH_RUNS:-7}
big=${KWEL_BENCH_LARGE_CAPTURE:-$build/bench/capture-1gb.kss}
decoder="$build/src/app/kwel-decode"
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=bench/report.sh
. "$here/report.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ ! -f "$big" ]; then
  mkdir -p "$(dirname "$big")"
  for ((i = 0; i < 64; i++)); do cat "$capture"; done > "$big.part"
  mv "$big.part" "$big"
fi
cat > "$work/molniya.tle" << 'EOF'
MOLNIYA 2-14
1 08195U 75081A   06176.33215444  .00000099  00000-0  11873-3 0   813
2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656
EOF

flags=$(grep -m 1 '^flags' /proc/cpuinfo || true)
vendor=$(grep -m 1 '^vendor_id' /proc/cpuinfo | awk '{print $3}' || true)
model=$(grep -m 1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//' || true)
echo "processor:   ${model:-unknown} (${vendor:-unknown})"
if [[ " $flags " != *" vaes "* ]]; then
  echo "             no VAES: Qt's hash keeps to 128 bits here; expect ratios near 1"
elif [ "$vendor" != GenuineIntel ]; then
  echo "             VAES, but not Intel: dirty upper halves cost SSE nothing here; expect ratios near 1"
else
  echo "             Intel with VAES: a ratio above 1 to the clean run is the penalty back"
fi

# cpu_ms FILE COMMAND...: runs COMMAND, its output thrown away, and appends
# its CPU time (user + system) in ms to FILE.
cpu_ms() {
  local file=$1
  shift
  /usr/bin/time -f '%U %S' -o "$work/usage" "$@" > /dev/null 2>&1
  read -r user sys < <(tail -n 1 "$work/usage")
  awk -v u="$user" -v s="$sys" 'BEGIN {printf "%d\n", (u + s) * 1000}' >> "$file"
}

# ratios A B: the ratio of each pair of lines of the two files.
ratios() { paste "$1" "$2" | awk '{printf "%.2f\n", $1 / ($2 > 0 ? $2 : 1)}'; }

# compare NAME COMMAND...: COMMAND in turns with itself under QT_HASH_SEED=0
# (and with wc -l of the 1 GB file when NAME is csv); prints the medians.
compare() {
  local name=$1
  shift
  : > "$work/$name.plain"
  : > "$work/$name.clean"
  : > "$work/$name.wc"
  "$@" > /dev/null 2>&1  # warm-up: the files in the page cache
  for ((i = 0; i < runs; i++)); do
    cpu_ms "$work/$name.plain" "$@"
    cpu_ms "$work/$name.clean" env QT_HASH_SEED=0 "$@"
    if [ "$name" = csv ]; then cpu_ms "$work/$name.wc" wc -l "$big"; fi
  done
  # shellcheck disable=SC2046
  echo "$name: $(median $(cat "$work/$name.plain")) ms CPU; clean run $(median $(cat "$work/$name.clean")) ms;" \
    "ratio $(median $(ratios "$work/$name.plain" "$work/$name.clean")) (median of $runs pairs, target at most 1.1)"
  if [ "$name" = csv ]; then
    # shellcheck disable=SC2046
    echo "     wc -l of the same file: $(median $(cat "$work/$name.wc")) ms CPU;" \
      "ratio $(median $(ratios "$work/$name.plain" "$work/$name.wc")) (target at most 5)"
  fi
}

compare molniya-passes "$decoder" --tle "$work/molniya.tle" --station JO62qm --passes \
  --from 2006-06-25T08:00:00Z --hours 240
compare low-orbit-passes "$decoder" --tle "$here/../samples/kwel.tle" --station JO62qm --passes \
  --from 2026-10-16T12:00:00Z --hours 8760
compare csv "$decoder" --csv - "$big"
