#!/usr/bin/env bash
# Installs what is missing, builds textshow and plays its built-in demo
# show: in this terminal when there is one (keys and the mouse page, ESC
# ends), otherwise headless, where a list of keys walks the tour's menu
# through every section and the screen the show ends on is printed.
# Extra arguments go to textshow demo (for example --window).
set -euo pipefail
cd "$(dirname "$0")/.."
TEXTSHOW_TARGET=textshow bash scripts/setup.sh

if [ -t 0 ] && [ -t 1 ] && [ "${CI:-}" != "true" ]; then
  exec build/textshow demo "$@"
fi

# Enter on the title; then each menu choice with the keys for its pages:
# 1 transitions, 2 drawing, 3 text, 4 banners, 5 speaker, 6 Sound Blaster,
# 7 libraries, 8 flow (where Left pages back once); q for the last page.
keys="Enter"
keys+=",1,Right,PgDn,Down,MouseRight,Space,MouseMiddle,Enter"
keys+=",2,Right,Enter,3,Enter,4,PgDn,Enter,5,Right,Enter,6,Enter"
keys+=",7,MouseRight,Enter,8,Right,MouseLeft,Space,Left,Enter,Space,Space,Right,Enter"
keys+=",q,Enter"
build/textshow demo --headless --keys "$keys" --dump-text - "$@"
echo "(the demo's last screen, after a headless walk through the tour;"
echo " in a terminal this command plays it there)"
