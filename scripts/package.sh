#!/usr/bin/env bash
# Builds the Debian package textshow_VERSION_amd64.deb from the normal
# build in build/ (made by scripts/setup.sh when missing), with the
# dependencies that dpkg-shlibdeps finds for the program, and prints the
# package's path last. Usage: scripts/package.sh [OUTDIR] (default
# build/package).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${TEXTSHOW_BUILD_DIR:-build}
out_dir=${1:-$build_dir/package}

if [ ! -f "$build_dir/CPackConfig.cmake" ] || [ ! -x "$build_dir/textshow" ]; then
  bash scripts/setup.sh > /dev/null
fi
cmake --build "$build_dir" -j"$(nproc 2>/dev/null || echo 2)" > /dev/null
# The effects' GIFs go into the package where the program can export them;
# a failure to make them is said, and the package is made without them.
status=0
bash scripts/effect-gifs.sh "$build_dir/textshow" "$build_dir/docs/effects" > /dev/null 2> "$build_dir/effect-gifs.log" ||
  status=$?
if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
  echo "package: no effect GIFs (scripts/effect-gifs.sh failed, see $build_dir/effect-gifs.log)" >&2
  rm -rf "$build_dir/docs/effects"
fi
# CPack reads the install rules as configured; a folder of GIFs made
# after the last configure is picked up by configuring again.
cmake "$build_dir" > /dev/null
mkdir -p "$out_dir"
rm -f "$out_dir"/textshow_*.deb
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$out_dir" > "$out_dir/cpack.log" 2>&1 || {
  cat "$out_dir/cpack.log" >&2
  exit 1
}
deb=$(ls "$out_dir"/textshow_*_amd64.deb)
echo "$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")"
