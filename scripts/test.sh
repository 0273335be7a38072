#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal
# build, and a build with AddressSanitizer and UndefinedBehaviorSanitizer
# that halts on the first report; then builds the Debian package, installs
# it, checks the installed program and removes it again; then fuzzes every
# fuzz target for 30 seconds, as many at once as there are processors,
# failing on any finding. Compiler warnings are errors in all three builds.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
# Every build here turns compiler warnings into errors.
export TEXTSHOW_CMAKE_ARGS="-DTEXTSHOW_WERROR=ON ${TEXTSHOW_CMAKE_ARGS:-}"

bash scripts/setup.sh
ctest --test-dir build --output-on-failure -j"$jobs"

# The sanitizer build embeds the web player the normal build made.
web_player=""
[ -f build/web-player/player.wasm ] && web_player="-DTEXTSHOW_WEB_PLAYER_DIR=$PWD/build/web-player"
TEXTSHOW_BUILD_DIR=build-asan TEXTSHOW_CMAKE_ARGS="$TEXTSHOW_CMAKE_ARGS -DTEXTSHOW_SANITIZE=ON $web_player" bash scripts/setup.sh
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

bash scripts/package-check.sh

bash scripts/fuzz.sh -j "$jobs" all "${TEXTSHOW_FUZZ_SECONDS:-30}"
