#!/usr/bin/env bash
# Builds the game for the browser (WebAssembly + WebGL 2) into build-web/, a static
# folder any web host can serve, then serves it on 127.0.0.1.
#   ./tools/web.sh               build, then serve (prints the address)
#   ./tools/web.sh --build-only  build only
#   PORT=8080 ./tools/web.sh     serve on another port
# Installs what is missing: Debian's emscripten, node-acorn (the toolchain's optimiser),
# chromium (the browser test) and dpkg-dev (apt-get source). SDL2, Bullet, SQLite,
# libsndfile and FreeType come from Debian's source packages, built once with the same toolchain into
# build-web-deps/<name>-<version>/ (kept across builds; remove it to rebuild them).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD_ONLY=0
for a in "$@"; do
  case "$a" in
    --build-only) BUILD_ONLY=1 ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) echo "unknown option: $a (try --help)" >&2; exit 2 ;;
  esac
done
JOBS=${JOBS:-$(nproc)}
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# --- packages -------------------------------------------------------------------------
PACKAGES=(emscripten node-acorn nodejs chromium dpkg-dev cmake ninja-build make tcl python3
  libglm-dev nlohmann-json3-dev libopenal-dev libstb-dev libhowardhinnant-date-dev fonts-dejavu-core gzip)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The machine may have its own Node (the browser test's driver runs on any Node >= 18).
if [[ " ${missing[*]} " == *" nodejs "* ]] && command -v node >/dev/null; then
  missing=("${missing[@]/nodejs/}")
fi
missing=($(printf '%s\n' "${missing[@]}" | grep -v '^$' || true))
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# --- source packages need deb-src lines -----------------------------------------------
have_deb_src() {
  grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null
}
if ! have_deb_src; then
  OWN=/etc/apt/sources.list.d/stuntbike-deb-src.sources
  echo "apt has no deb-src lines: adding $OWN (the same archives as the deb lines, for apt-get source)"
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    # deb822 entries: keep the whole stanza, with its Types line turned to deb-src.
    awk 'BEGIN{RS="";ORS="\n\n"} /(^|\n)Types:[^\n]*deb([ \n]|$)/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    # One-line entries: the same lines with deb-src.
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$tmp.list" || true
    if [ -s "$tmp.list" ]; then $SUDO cp "$tmp.list" /etc/apt/sources.list.d/stuntbike-deb-src.list; fi
    rm -f "$tmp.list"
  fi
  if [ -s "$tmp" ]; then $SUDO cp "$tmp" "$OWN"; fi
  rm -f "$tmp"
  $SUDO apt-get update -qq
fi

export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export EM_CACHE=/usr/share/emscripten/cache
DEPS=$ROOT/build-web-deps
mkdir -p "$DEPS"

src_version() { apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/{print $2; exit}'; }
# fetch NAME: unpacks Debian's source package NAME once; prints its folder.
fetch() {
  local name=$1 ver dir
  ver=$(src_version "$name")
  if [ -z "$ver" ]; then echo "no source package $name (apt-get update?)" >&2; exit 1; fi
  dir=$DEPS/$name-$ver
  if [ ! -d "$dir/src" ]; then
    rm -rf "$dir" && mkdir -p "$dir/dl"
    (cd "$dir/dl" && apt-get source -qq "$name" >/dev/null 2>&1) || {
      echo "apt-get source $name failed" >&2; exit 1; }
    mv "$(find "$dir/dl" -mindepth 1 -maxdepth 1 -type d | head -1)" "$dir/src"
    rm -rf "$dir/dl"
  fi
  echo "$dir"
}

# SDL2: the static library only, and its headers under include/SDL2.
sdl=$(fetch libsdl2)
if [ ! -f "$sdl/install/lib/libSDL2.a" ]; then
  echo "Building SDL2 ($(basename "$sdl")) for the browser..."
  emcmake cmake -S "$sdl/src" -B "$sdl/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DCMAKE_INSTALL_PREFIX="$sdl/install" >"$sdl/configure.log" 2>&1 || {
      tail -30 "$sdl/configure.log"; exit 1; }
  cmake --build "$sdl/build" -j"$JOBS" >"$sdl/build.log" 2>&1 || { tail -30 "$sdl/build.log"; exit 1; }
  cmake --install "$sdl/build" >/dev/null
fi

# Bullet: only the three libraries the game links.
bullet=$(fetch bullet)
if [ ! -f "$bullet/install/include/bullet/btBulletDynamicsCommon.h" ]; then
  echo "Building Bullet ($(basename "$bullet")) for the browser..."
  emcmake cmake -S "$bullet/src" -B "$bullet/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_PYBULLET=OFF -DBUILD_SHARED_LIBS=OFF \
    -DUSE_GLUT=OFF -DINSTALL_LIBS=ON -DBUILD_BULLET3=OFF \
    -DCMAKE_INSTALL_PREFIX="$bullet/install" >"$bullet/configure.log" 2>&1 || {
      tail -30 "$bullet/configure.log"; exit 1; }
  cmake --build "$bullet/build" -j"$JOBS" --target BulletDynamics BulletCollision LinearMath \
    >"$bullet/build.log" 2>&1 || { tail -30 "$bullet/build.log"; exit 1; }
  mkdir -p "$bullet/install/lib" "$bullet/install/include/bullet"
  find "$bullet/build" -name 'libBulletDynamics.a' -o -name 'libBulletCollision.a' -o -name 'libLinearMath.a' |
    xargs -I{} cp {} "$bullet/install/lib/"
  (cd "$bullet/src/src" && find ./*.h BulletCollision BulletDynamics LinearMath -name '*.h' -print0 |
     xargs -0 cp --parents -t "$bullet/install/include/bullet")
fi

# SQLite: the amalgamation made natively, compiled single-threaded.
sqlite=$(fetch sqlite3)
if [ ! -f "$sqlite/install/lib/libsqlite3.a" ]; then
  echo "Building SQLite ($(basename "$sqlite")) for the browser..."
  mkdir -p "$sqlite/build" "$sqlite/install/lib" "$sqlite/install/include"
  (cd "$sqlite/build" && "$sqlite/src/configure" >"$sqlite/configure.log" 2>&1 &&
     make sqlite3.c >"$sqlite/build.log" 2>&1) || { tail -30 "$sqlite/build.log"; exit 1; }
  emcc -O2 -c "$sqlite/build/sqlite3.c" -o "$sqlite/build/sqlite3.o" \
    -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_DEPRECATED
  emar rcs "$sqlite/install/lib/libsqlite3.a" "$sqlite/build/sqlite3.o"
  cp "$sqlite/build/sqlite3.h" "$sqlite/build/sqlite3ext.h" "$sqlite/install/include/" 2>/dev/null ||
    cp "$sqlite/build/sqlite3.h" "$sqlite/install/include/"
fi

# libsndfile: WAV and the other built-in formats (no FLAC/Ogg libraries on the web).
sndfile=$(fetch libsndfile)
if [ ! -f "$sndfile/install/lib/libsndfile.a" ]; then
  echo "Building libsndfile ($(basename "$sndfile")) for the browser..."
  emcmake cmake -S "$sndfile/src" -B "$sndfile/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
    -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DINSTALL_MANPAGES=OFF -DENABLE_CPACK=OFF \
    -DCMAKE_INSTALL_PREFIX="$sndfile/install" >"$sndfile/configure.log" 2>&1 || {
      tail -30 "$sndfile/configure.log"; exit 1; }
  cmake --build "$sndfile/build" -j"$JOBS" --target sndfile >"$sndfile/build.log" 2>&1 || {
    tail -30 "$sndfile/build.log"; exit 1; }
  mkdir -p "$sndfile/install/lib" "$sndfile/install/include"
  cp "$sndfile/build/libsndfile.a" "$sndfile/install/lib/"
  cp "$sndfile/src/include/sndfile.h" "$sndfile/install/include/"
  [ -f "$sndfile/build/include/sndfile.h" ] && cp "$sndfile/build/include/sndfile.h" "$sndfile/install/include/"
fi

# FreeType: the font rasteriser, without its optional compression and image libraries.
freetype=$(fetch freetype)
if [ ! -f "$freetype/install/lib/libfreetype.a" ]; then
  echo "Building FreeType ($(basename "$freetype")) for the browser..."
  emcmake cmake -S "$freetype/src" -B "$freetype/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
    -DCMAKE_INSTALL_PREFIX="$freetype/install" >"$freetype/configure.log" 2>&1 || {
      tail -30 "$freetype/configure.log"; exit 1; }
  cmake --build "$freetype/build" -j"$JOBS" >"$freetype/build.log" 2>&1 || { tail -30 "$freetype/build.log"; exit 1; }
  cmake --install "$freetype/build" >/dev/null
fi

# --- the game -------------------------------------------------------------------------
echo "Building the game for the browser..."
emcmake cmake -S . -B build-web-cmake -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSTUNT_BUILD_TESTS=OFF -DSTUNT_BUILD_BENCH=OFF \
  -DSTUNT_WEB_SDL2="$sdl/install" -DSTUNT_WEB_BULLET="$bullet/install" \
  -DSTUNT_WEB_SQLITE="$sqlite/install" -DSTUNT_WEB_SNDFILE="$sndfile/install" \
  -DSTUNT_WEB_FREETYPE="$freetype/install" \
  -DSTUNT_WEB_OUT="$ROOT/build-web" >build-web-cmake.log 2>&1 || { tail -40 build-web-cmake.log; exit 1; }
rm -f build-web-cmake.log
cmake --build build-web-cmake -j"$JOBS" --target stuntbike_web
raw=$(du -sb build-web | cut -f1)
gz=0
for f in build-web/*; do gz=$((gz + $(gzip -9c "$f" | wc -c))); done
echo "build-web/: $((raw / 1024)) KiB, $((gz / 1024)) KiB gzipped"

if [ "$BUILD_ONLY" = 1 ]; then exit 0; fi
PORT=${PORT:-8000}
echo "Serving build-web/ at http://127.0.0.1:$PORT/ (Ctrl+C stops)"
exec python3 -m http.server "$PORT" --bind 127.0.0.1 --directory build-web
