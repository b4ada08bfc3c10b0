#!/usr/bin/env bash
# Builds the ad and analytics tests with ThreadSanitizer into build-tsan/ and runs them;
# exits non-zero on any failure or race report.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTUNT_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -O1" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build build-tsan --target ads_tests game_tests -j"$(nproc)"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null TSAN_OPTIONS="halt_on_error=1"
build-tsan/tests/ads/ads_tests
build-tsan/tests/game/game_tests --gtest_filter='Ads*:Analytics*:GameStat*'
