#!/usr/bin/env bash
# Screenshots of the same points of a ride from two builds, compared pixel by pixel.
#
#   tools/picture_compare.sh OLD_BINARY NEW_BINARY [OUT_DIR]
#
# Each binary rides level 11 with the autopilot (--ride 10, --seed 1; a screenshot run
# steps a steady 1/60 s a frame, so every run sees the same frames) and saves frames
# FRAMES (default "90 240 420 600 900"). build/bench/render/image_diff compares each pair
# (TOLERANCE of 255 per channel, default 2; at most MAX_SHARE of the pixels beyond it,
# default 0.001) and writes where they differ to OUT_DIR/diff-N.png. GL=--gles compares
# the OpenGL ES path. Exit 1 when a pair differs beyond the tolerance.
set -euo pipefail
[ $# -ge 2 ] || { sed -n 2,12p "$0"; exit 2; }
old=$1 new=$2
out=${3:-$(mktemp -d)}
mkdir -p "$out"
root=$(cd "$(dirname "$0")/.." && pwd)
diff_tool=$root/build/bench/render/image_diff
frames=${FRAMES:-90 240 420 600 900}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
status=0
for n in $frames; do
  for side in old new; do
    bin=$old
    [ "$side" = new ] && bin=$new
    data=$(mktemp -d)
    xvfb-run -a -s "-screen 0 1280x720x24" "$bin" ${GL:-} --ride 10 --seed 1 --frames "$n" \
      --screenshot "$out/$side-$n.png" --data-dir "$data" >/dev/null 2>&1
    rm -rf "$data"
  done
  "$diff_tool" "$out/old-$n.png" "$out/new-$n.png" --tolerance "${TOLERANCE:-2}" \
    --max-share "${MAX_SHARE:-0.001}" --diff "$out/diff-$n.png" || status=1
done
echo "screenshots and differences in $out"
exit $status
