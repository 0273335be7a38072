#!/usr/bin/env bash
# Installs what is missing, builds textshow, packs the example show into a
# carrier and plays it headless, printing the screen it ends on.
set -euo pipefail
cd "$(dirname "$0")/.."
TEXTSHOW_TARGET=textshow bash scripts/setup.sh
mkdir -p build/example
build/textshow pack examples/hello/HELLO.TXT -o build/example/HELLO.EXE
cp examples/hello/*.SCR build/example/ 2>/dev/null || true
build/textshow --headless build/example/HELLO.EXE --keys Enter --dump-text -
