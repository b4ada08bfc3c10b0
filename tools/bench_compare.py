#!/usr/bin/env python3
"""Compares two benchmark CSVs (stuntbike --benchmark-csv FILE) side by side.

usage: tools/bench_compare.py OLD.csv NEW.csv [--threshold PERCENT]

Rows are matched by their settings (mode, size, quality, cores, renderer, level,
vehicle). Each figure is printed old, new and the change; a figure that got worse by
more than the threshold (default 5 %) is marked REGRESSION and the exit status is 1.
"""
import argparse
import csv
import sys

SETTINGS = ["mode", "width", "height", "quality", "cores", "renderer", "level", "vehicle", "target_fps"]
# Settings that older files lack, with the value they stood for then.
OPTIONAL_SETTINGS = {"render_scale": "fixed"}
# Figure -> True when a larger value is better.
FIGURES = {
    "mean_fps": True,
    "mean_ms": False,
    "median_ms": False,
    "one_percent_low_fps": True,
    "p99_ms": False,
    "worst_ms": False,
    "slow_time_share": False,
    "excess_ms": False,
    "load_ms": False,
    "first_frame_ms": False,
    "cpu_median_ms": False,  # newer files only
}


def read(path):
    try:
        with open(path, newline="") as f:
            rows = list(csv.DictReader(f))
    except OSError as e:
        sys.exit(f"{path}: {e.strerror}")
    if not rows:
        sys.exit(f"{path}: no benchmark rows")
    missing = [c for c in SETTINGS + list(FIGURES)[:-2] if c not in rows[0]]
    if missing:
        sys.exit(f"{path}: not a benchmark CSV (no column {', '.join(missing)})")
    return {tuple(r[c] for c in SETTINGS) + tuple(r.get(c) or d for c, d in OPTIONAL_SETTINGS.items()): r
            for r in rows}


def number(row, column, path):
    try:
        return float(row[column])
    except ValueError:
        sys.exit(f"{path}: {column} is not a number: {row[column]!r}")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("old")
    p.add_argument("new")
    p.add_argument("--threshold", type=float, default=5.0, help="percent a figure may worsen (default 5)")
    a = p.parse_args()
    old, new = read(a.old), read(a.new)
    common = [k for k in old if k in new]
    if not common:
        sys.exit("the two files share no run with the same settings")
    regressions = 0
    for key in common:
        print("run: " + ", ".join(f"{c}={v}" for c, v in zip(SETTINGS + list(OPTIONAL_SETTINGS), key)))
        print(f"  {'figure':<22}{'old':>12}{'new':>12}{'change':>10}")
        for fig, higher_better in FIGURES.items():
            if fig not in old[key] or fig not in new[key]:
                continue  # a figure an older run did not have
            o, n = number(old[key], fig, a.old), number(new[key], fig, a.new)
            change = (n - o) / abs(o) * 100.0 if o != 0 else (0.0 if n == 0 else float("inf"))
            worse = -change if higher_better else change
            mark = ""
            if worse > a.threshold and abs(n - o) > 1e-9:
                mark = "  REGRESSION"
                regressions += 1
            elif -worse > a.threshold:
                mark = "  better"
            print(f"  {fig:<22}{o:>12.3f}{n:>12.3f}{change:>+9.1f}%{mark}")
    for key in old:
        if key not in new:
            print("only in " + a.old + ": " + ", ".join(key))
    for key in new:
        if key not in old:
            print("only in " + a.new + ": " + ", ".join(key))
    print(f"{regressions} regression(s) beyond {a.threshold:g} %")
    return 1 if regressions else 0


if __name__ == "__main__":
    sys.exit(main())
