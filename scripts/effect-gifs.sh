#!/usr/bin/env bash
# Makes a small animated GIF of each of the 37 transition effects with
# textshow's own export: the demo's two picture screens (PICTA.SCR, then
# PICTB.SCR brought on with the effect), half a second before and after,
# at most 10 frames a second. Writes OUTDIR/effect-NN.gif (default
# build/docs/effects/, which the install rules and the package take when it
# is there). Needs `textshow export`: where the program has none it says
# so and exits with status 3.
#   scripts/effect-gifs.sh [TEXTSHOW] [OUTDIR]
set -euo pipefail
cd "$(dirname "$0")/.."
textshow=${1:-build/textshow}
out_dir=${2:-build/docs/effects}

listing=$("$textshow" --cli-listing 2> /dev/null || true)
if ! grep -q "^subcommand	export	" <<< "$listing"; then
  echo "effect-gifs: $textshow has no export subcommand; no GIFs made" >&2
  exit 3
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$textshow" demo --extract "$work/demo" > /dev/null
mkdir -p "$out_dir"
for n in $(seq 1 37); do
  printf 'LOAD PICTA.SCR 1\r\nDELAY .5\r\nLOAD PICTB.SCR %d\r\nDELAY .5\r\n' "$n" > "$work/demo/EFFECT.TXT"
  "$textshow" export --quiet --script --seed 1 --fps-cap 10 "$work/demo/EFFECT.TXT" \
    -o "$out_dir/effect-$(printf %02d "$n").gif"
done
echo "effect-gifs: wrote $out_dir/effect-01.gif ... effect-37.gif"
