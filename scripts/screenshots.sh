#!/usr/bin/env bash
# Renders the README's screenshots with the headless target: the setup menu,
# the title screen, a game in progress and the quit dialog, each scaled from
# 320x200 to 4:3 (1280x960, every pixel 4 x 4.8, sharp) into docs/images/.
# Usage: scripts/screenshots.sh [path/to/krambolo]   (default build/krambolo)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/krambolo}")
out=$(pwd)/docs/images
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Setup menu, OPL-2 and the Fast machine; the game starts at 1000 ms.
start="100:Enter 200:Down 300:Enter 400:y 1000:Space"

# Five pieces spread out to the sides, then a piece of one colour all over in
# the middle: squares form, and the sweeper flags them on its way across.
game="$start"
t=1100
for moves in "Left 7" "Left 5" "Left 3" "Right 2" "Right 4" "Left 0" "Right 5" "Left 2"; do
  set -- $moves
  for ((i = 0; i < $2; i++)); do game+=" $t:$1"; t=$((t + 20)); done
  t=$((t + 100)); game+=" $t:Space"; t=$((t + 800))
done

shoot() {  # name, then the headless options
  local name=$1
  shift
  "$bin" --headless "$@" --shot "end:$name.png" >/dev/null || [ $? -eq 124 ]
  convert "$name.png" -filter point -resize '1280x960!' "$out/$name.png"
  echo "$out/$name.png"
}

# The menu redraws after each key: Down at 200 ms shows the audio step.
shoot setup-menu --keys "100:Enter 200:Down" --until 250
shoot title-screen --keys "100:Enter 200:Down 300:Enter 400:y" --until 2600
shoot game --keys "$game" --until 9300
shoot quit-dialog --keys "$game 9000:q" --until 9600
