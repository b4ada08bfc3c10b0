#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
#   ./tools/test.sh        the suite (the browser test is skipped)
#   ./tools/test.sh --web  the suite and the browser test (tools/web.sh, headless Chromium)
set -euo pipefail
cd "$(dirname "$0")/.."
web=OFF
if [ "${1:-}" = "--web" ]; then web=ON; fi
./tools/deps.sh
./tools/build.sh -DSTUNT_WEB_TEST=$web
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
if [ "$web" = ON ]; then
  ctest --test-dir build --output-on-failure -j"$(nproc)" -LE web
  ctest --test-dir build --output-on-failure -L web
else
  ctest --test-dir build --output-on-failure -j"$(nproc)"
  echo "The browser test was skipped: ./tools/test.sh --web runs it too (builds the web folder, drives headless Chromium)."
fi
