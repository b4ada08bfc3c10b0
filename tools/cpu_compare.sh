#!/usr/bin/env bash
# The 3D view's cost in CPU time, two builds alternating: each runs the window
# benchmark at the fixed scale with llvmpipe on the game's own thread
# (LP_NUM_THREADS=0) pinned to one core, and the run's CPU time (user + system, from
# /usr/bin/time) is divided by its frames. On a machine others are using this repeats
# within a few per cent where wall-clock frame times swing by two.
#
#   tools/cpu_compare.sh OLD_BINARY NEW_BINARY [RUNS=3] [CORE=9] [extra benchmark options]
set -euo pipefail
[ $# -ge 2 ] || { sed -n 2,8p "$0"; exit 2; }
old=$1 new=$2 runs=${3:-3} core=${4:-9}
shift $(( $# < 4 ? $# : 4 ))
out=$(mktemp -d)
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
data=$(mktemp -d)
for i in $(seq 1 "$runs"); do
  for side in old new; do
    bin=$old
    [ "$side" = new ] && bin=$new
    log=$out/$side-$i.log
    LP_NUM_THREADS=0 taskset -c "$core" xvfb-run -a -s "-screen 0 1280x720x24" /usr/bin/time -v "$bin" \
      --benchmark --fixed-scale --data-dir "$data" --benchmark-csv "$out/$side-$i.csv" "$@" >"$log" 2>&1
    python3 - "$log" "$out/$side-$i.csv" "$side" "$i" <<'PY'
import csv, re, sys
log, path, side, i = sys.argv[1:]
text = open(log).read()
cpu = sum(float(re.search(p + r" \(seconds\): ([0-9.]+)", text).group(1)) for p in ("User time", "System time"))
rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1)) / 1024
row = next(csv.DictReader(open(path)))
frames = int(row["frames"]) + 1  # and the load
with open("/proc/loadavg") as f:
    load = f.read().split()[0]
print(f"{side} {i}: CPU a frame {cpu * 1000 / frames:.2f} ms, mean frame {float(row['mean_ms']):.2f} ms, "
      f"peak RSS {rss:.1f} MB (load average {load})")
PY
  done
done
rm -rf "$data"
echo "logs and CSVs in $out"
