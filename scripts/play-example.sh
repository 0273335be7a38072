#!/usr/bin/env bash
# Installs what is missing, builds textshow, packs the example show
# (examples/hello/HELLO.TXT, a script with LF line ends) into a carrier in
# build/examples/ and plays it: in this terminal when there is one (a key
# shakes the screen, then the show ends), otherwise headless,
# where one key is sent and the screen the show ends on is printed.
# Extra arguments go to textshow play (for example --window).
set -euo pipefail
cd "$(dirname "$0")/.."
TEXTSHOW_TARGET=textshow bash scripts/setup.sh

mkdir -p build/examples
build/textshow pack --crlf examples/hello/HELLO.TXT -o build/examples/HELLO.EXE

if [ -t 0 ] && [ -t 1 ] && [ "${CI:-}" != "true" ]; then
  exec build/textshow play build/examples/HELLO.EXE "$@"
fi

build/textshow play build/examples/HELLO.EXE --headless --keys Space --dump-text - "$@"
echo "(the example's last screen, played headless; in a terminal this command plays it there)"
