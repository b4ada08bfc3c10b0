#!/usr/bin/env bash
# Kill harness of the settings store (tests/store/store_kill.cpp): SIGKILLs at random
# points during plain writes, recovery, garage purchases and daily-reward claims, and
# what the next start finds. Prints kills, acknowledged values checked, lost or torn.
#   tools/store_kill.sh [ROUNDS] [MODE...]   (default 250 rounds of every mode)
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/build.sh >/dev/null
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
rounds=${1:-250}
shift || true
modes=("${@:-play recovery purchase reward}")
read -r -a modes <<<"${modes[*]}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for m in "${modes[@]}"; do
  ./build/tests/store/store_kill "$m" "$rounds" "$work/$m" 2>&1 | grep -E "^[a-z]+: |torn|failed|unknown" || status=1
done
exit $status
