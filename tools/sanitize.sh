#!/usr/bin/env bash
# Runs the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer
# (build-sanitize-asan/) and under ThreadSanitizer (build-sanitize-tsan/), with clang.
#   tools/sanitize.sh [asan|tsan]   (default: both)
# Leaks are reported, except those of the system's GL driver and libraries, listed in
# tools/lsan.supp; a leak in our code still fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/deps.sh --fuzz
KINDS=("${@:-asan tsan}")
read -r -a KINDS <<<"${KINDS[*]}"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
for kind in "${KINDS[@]}"; do
  case "$kind" in
    asan) FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" ;;
    tsan) FLAGS="-fsanitize=thread -fno-omit-frame-pointer" ;;
    *) echo "unknown kind '$kind' (asan or tsan)"; exit 2 ;;
  esac
  dir="build-sanitize-$kind"  # apart from build-tsan/ (tools/tsan_ads.sh, GCC)
  echo "== $kind: building into $dir"
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTUNT_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_EXE_LINKER_FLAGS="$FLAGS" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
  echo "== $kind: running the suite"
  # Mesa unloads its driver before the leak check runs, leaving its leaks with no module
  # name to match; loading the software driver up front keeps it (and its name) mapped.
  preload=""
  if [ "$kind" = asan ] && [ -f /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so ]; then
    preload=/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so
  fi
  LD_PRELOAD="$preload" ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1" \
  LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tools/tsan.supp" \
    ctest --test-dir "$dir" -j"$(nproc)" --output-on-failure --timeout 600
done
