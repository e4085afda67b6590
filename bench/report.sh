# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the benchmark scripts: the median of whole-process runs and the
# three figures each target is judged by. Sourced, not run.

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# report_figures INDENT TIMES_MS CPU_TIMES_MS PEAK_KB TARGET_MS TARGET_MB, the
# two lists as space-separated words. Wall time is reported beside the CPU
# time (user + system): on a busy machine the wall time mostly measures the
# wait for a core.
report_figures() {
  local indent=$1 median_ms median_cpu_ms peak_mb
  # shellcheck disable=SC2086
  median_ms=$(median $2)
  # shellcheck disable=SC2086
  median_cpu_ms=$(median $3)
  peak_mb=$(awk -v k="$4" 'BEGIN {printf "%.1f", k / 1024}')
  awk -v i="$indent" -v m="$median_ms" -v t="$5" \
    'BEGIN {printf "%smedian:      %d ms wall (target %d ms, %.2f of it)\n", i, m, t, m / t}'
  awk -v i="$indent" -v m="$median_cpu_ms" -v t="$5" \
    'BEGIN {printf "%smedian CPU:  %d ms user + system (%.2f of the target)\n", i, m, m / t}'
  awk -v i="$indent" -v p="$peak_mb" -v t="$6" \
    'BEGIN {printf "%speak memory: %.1f MB (target %d MB, %.2f of it)\n", i, p, t, p / t}'
}
