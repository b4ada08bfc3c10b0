#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in a window.
# With no display it says so and runs the headless demo instead.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/deps.sh
./tools/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running the headless demo instead of opening a window."
  exec ./build/app/stuntbike --headless --script content/scripts/frontend.txt "$@"
fi
exec ./build/app/stuntbike "$@"
