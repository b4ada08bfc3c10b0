#!/usr/bin/env bash
# The browser test (ctest label "web"): builds build-web/ (tools/web.sh), installs the
# test's driver from the npm registry (tests/web/package-lock.json; no browser download)
# and plays the game in Debian's headless Chromium. Screenshots go to $1 (default
# build/web-shots).
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:-$PWD/build/web-shots}
./tools/web.sh --build-only
if [ ! -d tests/web/node_modules/playwright-core ]; then
  (cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
fi
exec node tests/web/browser_test.mjs --dir build-web --out "$out"
