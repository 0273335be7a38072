#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine with apt-get,
# checks what it installed (the program plays the demo headless, man finds
# the manual pages, bash completes `textshow --co`), and removes it again,
# with any package the install pulled in. Runs as root (or with sudo
# without a password) and skips otherwise. Checks on the same machine take
# turns through a lock; a package left by an interrupted check is removed
# first, and a textshow package that this check did not install is left
# alone (the check is then skipped).
set -euo pipefail
cd "$(dirname "$0")/.."

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if sudo -n true 2>/dev/null; then
    sudo="sudo -n"
  else
    echo "package check: skipped (needs root to install the package)"
    exit 0
  fi
fi
apt_opts=(-y -qq -o DPkg::Lock::Timeout=300)
marker=/var/tmp/textshow-package-check.installed

deb=$(bash scripts/package.sh | tail -n 1)

exec 8> /tmp/textshow-package-check.lock
flock 8

installed() { dpkg-query -W -f='${Status}' textshow 2>/dev/null | grep -q "ok installed"; }
if dpkg-query -W textshow > /dev/null 2>&1 && [ -e "$marker" ]; then
  echo "package check: removing the package left by an interrupted check"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get purge "${apt_opts[@]}" textshow > /dev/null
  $sudo rm -f "$marker"
fi
if installed; then
  echo "package check: skipped (a textshow package that this check did not install is on this machine)"
  exit 0
fi

before=$(dpkg-query -W -f='${Package}\n' | sort)
cleanup() {
  local after new
  after=$(dpkg-query -W -f='${Package}\n' | sort)
  new=$(comm -13 <(echo "$before") <(echo "$after") | grep -vx textshow || true)
  DEBIAN_FRONTEND=noninteractive $sudo apt-get purge "${apt_opts[@]}" textshow $new > /dev/null
  $sudo rm -f "$marker"
}
$sudo touch "$marker"
trap cleanup EXIT
DEBIAN_FRONTEND=noninteractive $sudo apt-get install "${apt_opts[@]}" "$deb" > /dev/null

fail() {
  echo "package check: $*" >&2
  exit 1
}
# The installed program, from a folder that has nothing of the build.
cd /
/usr/bin/textshow --version | grep -q "^textshow " || fail "textshow --version"
status=0
errors=$(mktemp)
screen=$(/usr/bin/textshow demo --headless --seed 1 --stop-after 3000 --dump-text - 2> "$errors") || status=$?
[ "$status" -eq 4 ] || fail "textshow demo --headless ended with status $status, not 4 (--stop-after): $(cat "$errors")"
rm -f "$errors"
[ -n "$(echo "$screen" | tr -d ' \n')" ] || fail "textshow demo --headless left an empty screen"
[ "$(man -w textshow)" = /usr/share/man/man1/textshow.1.gz ] || fail "man -w textshow: $(man -w textshow)"
man -w 5 textshow-script > /dev/null || fail "man -w 5 textshow-script"
offered=$(bash -c 'source /usr/share/bash-completion/bash_completion
                   _completion_loader textshow
                   COMP_WORDS=(textshow --co); COMP_CWORD=1; _textshow; echo "${COMPREPLY[*]}"')
[ "$offered" = "--colors" ] || fail "bash completes textshow --co to \"$offered\""
echo "package check: $(basename "$deb") installed, played the demo, has its manual pages and completion; removed"
