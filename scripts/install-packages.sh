#!/usr/bin/env bash
# Installs the Debian packages the engine builds, tests and runs with; quick when all are present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config xz-utils patch
  libsdl2-dev libx11-dev libgles-dev libegl-dev libgl1-mesa-dri
  libopenal-dev libmpg123-dev libminizip-dev libpng-dev zlib1g-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  7zip zip lame ffmpeg
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev
  libwebkit2gtk-4.1-dev xvfb xauth libxtst-dev libxres-dev libxcomposite-dev openbox
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
