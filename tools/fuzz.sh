#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) into build-fuzz/ and runs each for
# a bounded time, starting from the corpus in fuzz/corpus/<target>. New inputs found go to
# build-fuzz/corpus/<target>; a crash leaves its input in build-fuzz/ and stops the script.
# A target with fuzz/<name>.dict gets that dictionary; the content target takes inputs up
# to 300 KB (a level file's size; deep nesting needs length).
#   tools/fuzz.sh [SECONDS_PER_TARGET [TARGET...]]   (default 60 s, every fuzz/*_fuzz.cpp)
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET="${1:-60}"
./tools/deps.sh --fuzz
FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# FreeType from Debian's source package, built with the same instrumentation so that the
# font target's coverage reaches inside it. Needs deb-src lines in apt's sources; without
# them the system's FreeType is used (ASan then sees only our side of it).
freetype=""
ft_version=$(apt-cache showsrc freetype 2>/dev/null | awk '/^Version:/{print $2; exit}' || true)
if [ -n "$ft_version" ]; then
  ft=$PWD/build-fuzz/freetype-$ft_version
  if [ ! -f "$ft/install/lib/libfreetype.a" ]; then
    echo "== building FreeType $ft_version (Debian's source) with the fuzzing instrumentation"
    rm -rf "$ft" && mkdir -p "$ft/dl"
    if (cd "$ft/dl" && apt-get source -qq freetype >/dev/null 2>&1); then
      mv "$(find "$ft/dl" -mindepth 1 -maxdepth 1 -type d | head -1)" "$ft/src"
      CC=clang cmake -S "$ft/src" -B "$ft/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DCMAKE_C_FLAGS="$FLAGS" \
        -DCMAKE_INSTALL_PREFIX="$ft/install" >"$ft/configure.log" 2>&1 &&
        cmake --build "$ft/build" -j"$(nproc)" >"$ft/build.log" 2>&1 &&
        cmake --install "$ft/build" >/dev/null || echo "FreeType did not build (see $ft/*.log)"
    fi
  fi
  [ -f "$ft/install/lib/libfreetype.a" ] && freetype=$ft/install
fi
[ -n "$freetype" ] || echo "== no FreeType source (apt has no deb-src lines?): fuzzing over the system's FreeType"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSTUNT_BUILD_TESTS=OFF -DSTUNT_BUILD_BENCH=OFF -DSTUNT_BUILD_FUZZ=ON -DSTUNT_FREETYPE_DIR="$freetype" \
  -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
TARGETS=("${@:2}")
if [ ${#TARGETS[@]} -eq 0 ]; then
  for f in fuzz/*_fuzz.cpp; do TARGETS+=("$(basename "$f" .cpp)"); done
fi
cmake --build build-fuzz -j"$(nproc)" --target "${TARGETS[@]}"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
# Mesa and the system libraries leak at exit; leaks are for tools/sanitize.sh to judge.
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
for t in "${TARGETS[@]}"; do
  name="${t%_fuzz}"
  mkdir -p "build-fuzz/corpus/$name"
  extra=()
  [ -f "fuzz/$name.dict" ] && extra+=(-dict="../fuzz/$name.dict")
  [ "$name" = content ] && extra+=(-max_len=300000)
  echo "== $t: ${SECONDS_PER_TARGET}s ${extra[*]}"
  (cd build-fuzz && "./fuzz/$t" -max_total_time="$SECONDS_PER_TARGET" -timeout=20 -rss_limit_mb=4096 \
     -print_final_stats=1 "${extra[@]}" "corpus/$name" "../fuzz/corpus/$name" 2>&1 |
     grep -E "^#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss|ERROR|SUMMARY|Test unit written|Dictionary" || true)
  echo "$t: corpus $(find "build-fuzz/corpus/$name" "fuzz/corpus/$name" -type f | wc -l) files"
  if compgen -G "build-fuzz/crash-*" >/dev/null || compgen -G "build-fuzz/timeout-*" >/dev/null ||
     compgen -G "build-fuzz/oom-*" >/dev/null; then
    echo "$t: found a failing input (build-fuzz/crash-*, timeout-* or oom-*)"; exit 1
  fi
done
