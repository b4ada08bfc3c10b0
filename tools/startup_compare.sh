#!/usr/bin/env bash
# First frame after launch and peak memory of two builds, side by side: for each case
# (headless / window, all cores / two, empty / filled sound cache) the binaries run
# alternately, REPEAT times each, every run on a fresh data folder.
#   tools/startup_compare.sh OLD_BINARY NEW_BINARY [REPEAT] [ALL_CORES] [TWO_CORES]
# ALL_CORES and TWO_CORES are taskset lists (default: every core, and 0,1). The window
# runs need xvfb-run; they use Mesa's llvmpipe with LP_NUM_THREADS set to the core count.
# MODES=headless (or window) runs only those cases.
set -euo pipefail
old=$1 new=$2 repeat=${3:-2}
all=${4:-0-$(($(nproc --all) - 1))} two=${5:-0,1}
count() { taskset -c "$1" nproc; }

run() {  # binary cores mode dir
  local bin=$1 cores=$2 mode=$3 dir=$4
  if [ "$mode" = window ]; then
    ALSOFT_DRIVERS=null LP_NUM_THREADS=$(count "$cores") xvfb-run -a -s "-screen 0 1280x720x24" \
      /usr/bin/time -v taskset -c "$cores" "$bin" --benchmark --data-dir "$dir" 2>&1
  else
    /usr/bin/time -v taskset -c "$cores" "$bin" --headless --benchmark --data-dir "$dir" 2>&1
  fi
}

# Filling the cache: a scripted run, which waits for every clip (a short benchmark run may
# exit before the background workers are through, leaving the rest for the next run).
fill=$(mktemp /tmp/startup_compare_fill.XXXXXX)
echo "wait frames 1" >"$fill"
trap 'rm -f "$fill"' EXIT

printf '%-8s %-6s %-7s %-4s %12s %10s\n' mode cores cache bin "first frame" "peak RSS"
for mode in ${MODES:-headless window}; do
  for cores in "$all" "$two"; do
    for cache in empty filled; do
      for ((i = 0; i < repeat; ++i)); do
        for which in old new; do
          bin=$old
          [ "$which" = new ] && bin=$new
          dir=$(mktemp -d /tmp/startup_compare.XXXXXX)
          [ "$cache" = filled ] && "$bin" --headless --script "$fill" --data-dir "$dir" >/dev/null 2>&1
          out=$(run "$bin" "$cores" "$mode" "$dir")
          ff=$(grep -o 'first frame [0-9.]* ms' <<<"$out" | head -1 | awk '{print $3}')
          rss=$(grep 'Maximum resident' <<<"$out" | awk '{printf "%.1f", $NF / 1024}')
          printf '%-8s %-6s %-7s %-4s %9s ms %7s MB\n' "$mode" "$(count "$cores")" "$cache" "$which" "${ff:-?}" "${rss:-?}"
          rm -rf "$dir"
        done
      done
    done
  done
done
