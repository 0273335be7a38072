#!/usr/bin/env bash
# Installs the Debian packages textshow needs to build and test, where they
# are missing, and configures and builds the program in build/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ make cmake pkg-config gzip libgtest-dev libgmock-dev libcli11-dev console-data
          libncurses-dev libvterm-dev tmux libsdl2-dev xvfb xdotool
          libavcodec-dev libavformat-dev libavutil-dev libswresample-dev libx264-dev libvpx-dev libcairo2-dev ffmpeg poppler-utils
          dpkg-dev file man-db groff-base bash-completion zsh fish clang-14 libclang-rt-14-dev time
          libpng-dev ansilove caca-utils emscripten chromium
          libgif-dev gifsicle asciinema bsdutils libx11-dev evilwm)
missing=()
# A package counts as there while dpkg runs its triggers too (man-db is
# half-configured for a few seconds whenever another package brings manual
# pages, as the package check on this machine does).
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null |
    grep -qE "install ok (installed|half-configured|triggers-pending|triggers-awaited)" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "textshow setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq -o DPkg::Lock::Timeout=300
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq -o DPkg::Lock::Timeout=300 "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
build_dir=${TEXTSHOW_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TEXTSHOW_CMAKE_ARGS:-} > /dev/null
cmake --build "$build_dir" -j"$jobs" ${TEXTSHOW_TARGET:+--target "$TEXTSHOW_TARGET"}
