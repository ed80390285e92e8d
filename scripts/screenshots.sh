#!/usr/bin/env bash
# Renders the README's screenshots with the headless target: the setup menu,
# the title screen, a game in progress and the quit dialog, each scaled from
# 320x200 to 4:3 (1280x960, every pixel 4 x 4.8, sharp) into docs/images/;
# then the game's web page on a laptop and on a phone by touch, from the
# build folder's page (its web/), in headless Chromium.
# Usage: scripts/screenshots.sh [path/to/krambolo]   (default build/krambolo)
set -euo pipefail
cd "$(dirname "$0")/.."
tree=$(pwd)
bin=$(realpath "${1:-build/krambolo}")
out=$(pwd)/docs/images
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Setup menu, OPL-2 and the Fast machine; the game starts at 1000 ms.
start="100:Enter 200:Down 300:Enter 400:y 1000:Space"

# Twelve pieces placed so that one-colour squares form: by 9500 ms the
# sweeper has flagged some of them and passes through the rest.
game="$start"
game+=" 1505:Space 2210:Left 2225:Left 2240:Space 2945:Up 2960:Up 2975:Space"
game+=" 3680:Left 3695:Left 3710:Space 4415:Left 4430:Left 4445:Space"
game+=" 5150:Space 5855:Up 5870:Left 5885:Left 5900:Space 6605:Space 7310:Up"
game+=" 7325:Up 7340:Up 7355:Space 8060:Right 8075:Right 8090:Space 8795:Right"
game+=" 8810:Right 8825:Space 9530:Up 9545:Up 9560:Up 9575:Space"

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
shoot game --keys "$game" --until 9500
shoot quit-dialog --keys "$game 9600:q" --until 10000

# The web page, in the program's build folder.
build=$(dirname "$bin")
if [ ! -f "$build/web/index.html" ]; then
  echo "screenshots: no web page in $build/web (configure with -DKRAMBOLO_WEB=ON)" >&2
  exit 1
fi
KRAMBOLO_BUILD_DIR=$build node "$tree/scripts/web-screenshot.mjs" "$out/web-page.png" 1280x800
KRAMBOLO_BUILD_DIR=$build node "$tree/scripts/web-screenshot.mjs" "$out/web-phone.png" 390x844 touch
echo "$out/web-page.png"
echo "$out/web-phone.png"
