#!/usr/bin/env python3
"""Where a benchmark run's slow frames come from, from its per-frame trace.

    stuntbike --benchmark --frame-csv frames.csv [--frame-split]
    tools/frame_report.py frames.csv [--target-fps 60] [--segment 200] [--worst 15]

Prints the share of time in frames over the target, the median of each part of a frame
(all frames and the slow ones), the slow frames per segment of the ride with the render
scales seen there, and the slowest frames with their parts. Frame 0 (the level's load)
is left out, as in the benchmark's own figures. With --frame-split the parts are the
GPU's (its work finished after each part); without, the CPU's, where a part that waits
for the GPU (the upscale reads the 3D view, the swap the rest) carries that wait.
"""
import argparse
import csv
import statistics
import sys

PARTS = ["update_ms", "scene_ms", "upscale_ms", "interface_ms", "swap_ms"]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("csv")
    ap.add_argument("--target-fps", type=float, default=60.0)
    ap.add_argument("--segment", type=int, default=200, help="frames per segment of the ride")
    ap.add_argument("--worst", type=int, default=15, help="slowest frames to list")
    a = ap.parse_args()
    with open(a.csv, newline="") as f:
        rows = list(csv.DictReader(f))
    if not rows or "total_ms" not in rows[0]:
        sys.exit(f"{a.csv}: not a per-frame trace (stuntbike --benchmark --frame-csv FILE)")
    rows = rows[1:]
    if not rows:
        sys.exit(f"{a.csv}: no frames after the load")
    target = 1000.0 / a.target_fps
    total = sum(float(r["total_ms"]) for r in rows)
    slow = [r for r in rows if float(r["total_ms"]) > target]
    slow_ms = sum(float(r["total_ms"]) for r in slow)
    timing = rows[0].get("timing", "")
    print(f"{len(rows)} frames ({timing} parts), {len(slow)} over {target:.1f} ms: "
          f"{100.0 * slow_ms / total:.2f} % of the time")

    def medians(rs):
        return "  ".join(f"{p[:-3]} {statistics.median(float(r[p]) for r in rs):.2f}" for p in PARTS)

    print("median parts, all frames : " + medians(rows))
    if "cpu_ms" in rows[0]:
        print(f"CPU time a frame (the process, all threads), median {statistics.median(float(r['cpu_ms']) for r in rows):.2f} ms")
    if slow:
        print("median parts, slow frames: " + medians(slow))
    if "frag_opaque" in rows[0]:
        counted = [r for r in rows if int(r["draw_calls"]) >= 0]
        if counted:
            def med(key):
                return statistics.median(float(r[key]) for r in counted)
            px = med("view_pixels") or 1.0
            print(f"renderer, median a frame: {med('draw_calls'):.0f} draw calls, {med('triangles'):.0f} triangles "
                  f"({med('shadow_draws'):.0f} draws, {med('shadow_triangles'):.0f} triangles into the shadow map), "
                  f"view {px:.0f} pixels")
            passes = ["shadow", "opaque", "sky", "transparent", "particles", "interface"]
            print("fragments shaded per pass (median, and per view pixel): " + "  ".join(
                f"{p} {med('frag_' + p):.0f} ({med('frag_' + p) / px:.2f})" for p in passes if med('frag_' + p) >= 0))
    print(f"per {a.segment} frames: slow frames, their share of the segment's time, scales")
    for start in range(0, len(rows), a.segment):
        seg = rows[start:start + a.segment]
        seg_total = sum(float(r["total_ms"]) for r in seg)
        seg_slow = [r for r in seg if float(r["total_ms"]) > target]
        share = 100.0 * sum(float(r["total_ms"]) for r in seg_slow) / seg_total if seg_total else 0
        scales = sorted({r["scale"] for r in seg})
        print(f"  {int(seg[0]['frame']):5d}-{int(seg[-1]['frame']):5d}: {len(seg_slow):3d} slow, "
              f"{share:5.2f} %, scale {scales[0]}-{scales[-1]}")
    if slow:
        print("slowest frames: frame total scale | " + " ".join(p[:-3] for p in PARTS))
        for r in sorted(slow, key=lambda r: -float(r["total_ms"]))[:a.worst]:
            print(f"  {r['frame']:>5} {float(r['total_ms']):7.2f} {r['scale']} | " +
                  " ".join(f"{float(r[p]):.2f}" for p in PARTS))


if __name__ == "__main__":
    main()
