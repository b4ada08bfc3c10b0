#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, play and test.
# Only packages that are missing are installed; uses sudo when not root.
# --fuzz also installs clang and its sanitizer/libFuzzer runtime (tools/fuzz.sh, tools/sanitize.sh)
# and dpkg-dev (apt-get source, for the fuzzer's instrumented FreeType).
set -euo pipefail
PACKAGES=(g++ cmake ninja-build pkg-config ccache
  libsdl2-dev libepoxy-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  xvfb xauth libstb-dev libfreetype-dev libopenal-dev libopenal1 libsndfile1-dev
  libbullet-dev libsqlite3-dev fonts-dejavu-core nlohmann-json3-dev libglm-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libhowardhinnant-date-dev libcurl4-openssl-dev)
if [ "${1:-}" = "--fuzz" ]; then PACKAGES+=(clang libclang-rt-dev dpkg-dev); fi
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
