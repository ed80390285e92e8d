#!/bin/sh
# shellcheck disable=SC2086 # $everything and $choice are lists of words (below)
# Writes a fixed set of headless runs into OUT: every screen, each sound
# device, the port log, WAV, pictures, a clock wrap, bad options and, given a
# recording made in the window, its replay. Run it with the program before
# and after a change that must not change behaviour and compare the two
# folders with `diff -r`: they must be identical.
#
#   scripts/headless-outputs.sh BUILD OUT [RECORDING]
#
# A recording carries the build id of the program that made it; its copy in
# OUT gets BUILD's id, so a change to the core does not stop the replay.
set -eu

build=$(cd "$1" && pwd)
program=$build/krambolo
out=$2
recording=${3:-}
[ -x "$program" ] || { echo "no program at $program" >&2; exit 2; }
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)

# One run in a folder of its own: its options, exit code, stderr and files.
run() {
  name=$1
  shift
  mkdir -p "$out/$name"
  printf '%s\n' "$@" >"$out/$name/options"
  (cd "$out/$name" && "$program" --headless "$@" >stdout 2>stderr; echo $? >exit_code) || true
}

# Setup menu keys: speed, sound device and its option chosen by Down counts.
setup() {
  t=100 keys=''
  key() { keys="$keys$t:$1 " t=$((t + 100)); }
  i=0; while [ $i -lt "$1" ]; do key Down; i=$((i + 1)); done
  key Enter
  i=0; while [ $i -lt "$2" ]; do key Down; i=$((i + 1)); done
  key Enter
  if [ "$3" -ge 0 ]; then
    i=0; while [ $i -lt "$3" ]; do key Down; i=$((i + 1)); done
    key Enter
  fi
  key y
  printf '%s' "$keys"
}

# A game that scores: pieces steered left and right, dropped.
play() {
  t=$1 keys=''
  for move in Left:7 Left:5 Left:3 Right:2 Right:4 Left:0 Right:7 Left:6; do
    i=0
    while [ $i -lt "${move#*:}" ]; do keys="$keys $t:${move%:*}"; t=$((t + 20)); i=$((i + 1)); done
    t=$((t + 100)) keys="$keys $t:Space" t=$((t + 800))
  done
  printf '%s' "$keys"
}

shots() {
  for t in "$@"; do printf -- '--shot\n%s:shot-%s.png\n' "$t" "$t"; done
}

# Split into its words where it is used, as is each choice below (sh has no
# arrays).
everything='--state state.json --ports ports.log --wav sound.wav --trace trace.log'

# Each sound choice of the setup menu, to the title and through a game.
for choice in '0 0 -1' '0 1 0' '0 1 1' '0 2 0' '0 2 1' '0 2 2' '0 2 3' '1 1 0' '2 2 0'; do
  set -- $choice
  keys="$(setup "$1" "$2" "$3")1000:Space$(play 1100) 15000:q 15100:y"
  # shellcheck disable=SC2046
  run "game-$1-$2-$3" --lpt1 378 --keys "$keys" --until 20000 $everything \
    $(shots 50 150 450 800 1200 2500 5000 8000 11000 14000) --shot end:end.png
done

# The title screen left alone: its animation and songs.
# shellcheck disable=SC2046
run title --keys "$(setup 0 1 0)" --until 60000 $everything $(shots 1000 10000 20000 40000 59000)

# Without devices, and on the second parallel port only.
run no-devices --devices none --keys "$(setup 0 2 0)1000:Space$(play 1100) 15000:q 15100:y" \
  --until 20000 $everything --shot end:end.png
run lpt2 --lpt2 278 --keys "$(setup 0 1 1)1000:Space$(play 1100)" --until 12000 $everything \
  --shot end:end.png

# A game across the 32-bit wrap of the millisecond clock.
run wrap --tick-base 4294962296 --keys "$(setup 0 1 0)1000:Space$(play 1100) 15000:q 15100:y" \
  --until 20000 $everything --shot end:end.png

# A game played to its end: pieces dropped where they fall.
drops=''
t=1100
while [ $t -lt 90000 ]; do drops="$drops $t:Space" t=$((t + 300)); done
run game-over --keys "$(setup 0 1 0)1000:Space$drops" --until 100000 $everything --shot end:end.png

# A record made, then a game that does not beat it, in the same folder.
game="$(setup 0 0 -1)1000:Space$(play 1100) 15000:q 15100:y"
run record --keys "$game" --state first.json
cp "$out/record/krambolo.hig" "$out/record/first.hig"
run record --keys "$(setup 0 0 -1)1000:Space 1100:Space 15000:q 15100:y" --state second.json

# Options refused, and the usage.
run bad-key --keys "100:Nope"
run bad-until --until soon
run bad-shot --shot 100
run bad-devices --devices adlib,gus
run empty-state --state ''
run missing-replay --replay no-such-file
run help --help

# The desktop's options, refused before any window opens or taken: no video
# driver answers, so a command line that is taken ends at the window with 5.
desktop() {
  name=$1
  shift
  mkdir -p "$out/$name"
  printf '%s\n' "$@" >"$out/$name/options"
  (cd "$out/$name" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=none SDL_AUDIODRIVER=dummy \
    XDG_DATA_HOME="$out/$name/data" "$program" "$@" >stdout 2>stderr; echo $? >exit_code) || true
}
desktop desktop-scale-0 --scale 0
desktop desktop-scale-word --scale big
desktop desktop-scale-missing --scale
desktop desktop-lpt-bad --lpt1 zz
desktop desktop-record-and-replay --record a --replay b
desktop desktop-unknown --colour
desktop desktop-stray stray
desktop desktop-replay-missing --replay no-such-file
desktop desktop-scale-17 --scale 17
desktop desktop-scale-signed --scale +3
desktop desktop-scale-hex --scale 0x3
desktop desktop-scale-empty --scale ''
desktop desktop-scale-last-bad --scale 3 --scale 0
desktop desktop-midi-port-missing --midi-port
desktop desktop-soundfont-empty --soundfont ''
desktop desktop-record-empty --record ''
desktop desktop-lpt2-long --lpt2 10000
desktop desktop-flag-value --fullscreen=maybe
desktop desktop-bad-then-unknown --scale 0 --colour
desktop desktop-bad-then-stray --lpt1 zz stray
desktop desktop-unknown-then-missing --colour --scale
desktop desktop-record-and-replay-bad-scale --record a --replay b --scale 0
desktop desktop-record-and-replay-bad-lpt --record a --replay b --lpt1 zz
desktop desktop-taken-lpt1-0 --lpt1 0
desktop desktop-taken-scale-010 --scale 010
desktop desktop-taken-last-good --scale 0 --scale 3 --soundfont '' --soundfont x.sf2
desktop desktop-taken-everything --fullscreen --mute --scale 16 --lpt1 0x378 --lpt2 278h \
  --midi-port 128:0 --high-score h.hig

if [ -n "$recording" ]; then
  id=$(sed -n 's/.*"\([0-9a-f]\{32\}\)".*/\1/p' "$build/src/targets/build_id.cpp")
  mkdir -p "$out/replay"
  # The header's CRC-32 covers the id: gzip's trailer is that CRC, little-endian.
  checked=$out/replay/checked
  { head -c 17 "$recording"; printf '%s' "$id"; tail -c +50 "$recording" | head -c 5; } >"$checked"
  { cat "$checked"; gzip -c <"$checked" | tail -c 8 | head -c 4; tail -c +59 "$recording"; } \
    >"$out/replay/session.rec"
  rm "$checked"
  # shellcheck disable=SC2046
  run replay --replay session.rec $everything $(shots 1000 3000 6000 9000) --shot end:end.png
  rm "$out/replay/session.rec"
fi
