#!/usr/bin/env bash
# Builds and runs the soak: the autopilot rides level after level in one process
# (the test track when no levels exist), printing memory after each run, its peak and end,
# and whether memory stayed flat after the first run (exit 1 when it grew).
#   tools/soak.sh [RUNS [MINUTES]]   (default 100 runs; MINUTES stops it early)
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/deps.sh
./tools/build.sh
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
exec ./build/bench/app/soak "${1:-100}" ${2:+"$2"}
