#!/usr/bin/env bash
# Runs every benchmark program under build/bench and the game's headless --benchmark,
# then prints one table: benchmark, time per iteration and unit, and counters.
# Extra arguments go to each Google Benchmark program (e.g. --benchmark_filter=Pieces).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
for b in build/bench/*/*_bench; do
  "$b" --benchmark_out="$out/$(basename "$b").json" --benchmark_out_format=json "$@" >/dev/null 2>&1 ||
    echo "$(basename "$b") failed" >&2
done
build/app/stuntbike --headless --benchmark --data-dir "$out/data" --benchmark-csv "$out/game.csv" >/dev/null 2>&1
echo "cores: $(nproc) online, $(taskset -pc $$ 2>/dev/null | sed 's/.*: //') usable"
python3 - "$out" <<'PY'
import csv, glob, json, os, sys
out = sys.argv[1]
rows = []
for path in sorted(glob.glob(os.path.join(out, "*.json"))):
    prog = os.path.basename(path)[:-5]
    try:
        data = json.load(open(path))
    except ValueError:
        continue
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate" or "error_message" in b:
            continue
        skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations",
                "real_time", "cpu_time", "time_unit", "family_index", "per_family_instance_index", "aggregate_name"}
        counters = ", ".join(f"{k}={v:.4g}" for k, v in b.items() if k not in skip and isinstance(v, (int, float)))
        rows.append((prog, b["name"], f"{b['real_time']:.4g}", b["time_unit"], counters))
for r in csv.DictReader(open(os.path.join(out, "game.csv"))):
    rows.append(("stuntbike", "--headless --benchmark level " + r["level"], r["mean_ms"], "ms",
                 f"median={r['median_ms']}, p99={r['p99_ms']}, worst={r['worst_ms']}, load={r['load_ms']}"))
w = [max(len(str(r[i])) for r in rows + [("program", "benchmark", "time", "unit", "")]) for i in range(4)]
print(f"{'program':<{w[0]}}  {'benchmark':<{w[1]}}  {'time':>{w[2]}} {'unit':<{w[3]}}  counters")
for r in rows:
    print(f"{r[0]:<{w[0]}}  {r[1]:<{w[1]}}  {r[2]:>{w[2]}} {r[3]:<{w[3]}}  {r[4]}")
PY
