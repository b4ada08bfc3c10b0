#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in a window.
# With no display it says so and plays the headless demo instead: a first launch
# through the menu, garage and level list into level 1, ridden to the finish. The demo
# keeps its store in a fresh folder (unless --data-dir is given), so it neither needs
# nor touches the player's own progress, consent or daily reward.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/deps.sh
./tools/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running the headless demo instead of opening a window."
  demo_data="$(mktemp -d "${TMPDIR:-/tmp}/stuntbike-demo.XXXXXX")"
  trap 'rm -rf "$demo_data"' EXIT
  ./build/app/stuntbike --headless --data-dir "$demo_data" --script content/scripts/first_launch.txt "$@"
  exit $?
fi
exec ./build/app/stuntbike "$@"
