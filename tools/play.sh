#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in a window.
# With no display it says so and plays the headless demo instead: a first launch
# through the menu, garage and level list into level 1, ridden to the finish. The demo
# keeps its store in a fresh folder (made anew each time, unless --data-dir is given),
# so it neither needs nor touches the player's own progress, consent or daily reward;
# its trace and dumps go to a file there, and it ends on a one-line summary.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/deps.sh
./tools/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: playing the headless demo instead of opening a window."
  demo_data="${TMPDIR:-/tmp}/stuntbike-demo"
  rm -rf "$demo_data"
  mkdir -p "$demo_data"
  status=0
  ./build/app/stuntbike --headless --data-dir "$demo_data" --script content/scripts/first_launch.txt "$@" \
    > "$demo_data/demo.txt" 2>&1 || status=$?
  echo "The demo's trace and dumps: $demo_data/demo.txt"
  grep '^summary:' "$demo_data/demo.txt" || { tail -n 5 "$demo_data/demo.txt"; echo "the demo did not finish"; }
  exit "$status"
fi
exec ./build/app/stuntbike "$@"
