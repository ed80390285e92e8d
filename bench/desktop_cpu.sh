#!/usr/bin/env bash
# CPU use of the desktop target beside the floor that presentation itself
# costs, measured side by side in one run under Xvfb (software rendering, so
# presenting is the largest cost): for SECONDS (default 60) the game played
# through real key events, the bare present_floor program at the same window
# size and rate, and then `krambolo --headless` over the same virtual time.
# Also the time from process start to the first presented frame.
#
#     bench/desktop_cpu.sh [BUILD_DIR] [SECONDS] [SCALE]
set -euo pipefail
build=${1:-build}
seconds=${2:-60}
scale=${3:-2}
krambolo=$(realpath "$build/krambolo")
# The test build (the same objects and a seam of test switches) reports its
# first frame; the shipped program has no such switch.
test_build=$(realpath "$build/tests/krambolo-test")
floor=$(realpath "$build/bench/present_floor")
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp 4>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY
export SDL_AUDIODRIVER=dummy

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# ---- start-up: process start to the first presented frame ----------------------
startups=()
for _ in 1 2 3 4 5; do
  start_ns=$(date +%s%N)
  (cd "$work" && exec env KRAMBOLO_FIRST_FRAME=1 "$test_build" --scale "$scale" 2>"$work/first.txt") &
  pid=$!
  for _ in $(seq 200); do grep -q "first frame" "$work/first.txt" 2>/dev/null && break; sleep 0.02; done
  kill -TERM "$pid"; wait "$pid" || true
  at=$(sed -n 's/.*first frame .* at \([0-9]*\)\.\([0-9]*\).*/\1\2/p' "$work/first.txt")
  startups+=($(( (at * 1000 - start_ns) / 1000 )))
done
sorted=$(printf '%s\n' "${startups[@]}" | sort -n)
echo "start to first frame (us, 5 runs): $(tr '\n' ' ' <<<"$sorted")"

# ---- the game and the floor, side by side ---------------------------------------
(cd "$work" && XDG_DATA_HOME="$work" exec "$krambolo" --scale "$scale" 2>"$work/game.txt") &
game=$!; pids+=("$game")
"$floor" --scale "$scale" --seconds $((seconds + 5)) >"$work/floor.txt" 2>&1 &
floorpid=$!; pids+=("$floorpid")
window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^Krambolo$' 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break; sleep 0.05
done
[ -n "$window" ] || { echo "no game window" >&2; exit 1; }
key() { xdotool key --window "$window" "$@"; }
# Fast machine, OPL-2 at the Adlib ports, confirm; start from the title.
key Return; sleep 0.2; key Down; sleep 0.2; key Return; sleep 0.2; key Return; sleep 0.2
key y; sleep 0.5; key space; sleep 0.5

g0=$(cpu_ticks "$game"); f0=$(cpu_ticks "$floorpid"); t0=$(date +%s%N)
# A player's pace: a move or a rotation every 0.7 s; the pieces fall on
# their own, so the well does not fill up within the minute (pushing them
# down as well ends the game in about 55 s).
moves=(Left Right Up Left Right Up Right Left Up)
end=$(( $(date +%s) + seconds ))
i=0
while [ "$(date +%s)" -lt "$end" ]; do
  key "${moves[i % ${#moves[@]}]}"; i=$((i + 1)); sleep 0.7
done
kill -0 "$game" 2>/dev/null || { echo "the game ended before the measurement did" >&2; exit 1; }
g1=$(cpu_ticks "$game"); f1=$(cpu_ticks "$floorpid"); t1=$(date +%s%N)
wall=$(( (t1 - t0) / 1000000 ))
key q; sleep 0.3; key y; wait "$game" || true

# ---- headless over the same virtual time ---------------------------------------
keys="100:Enter 200:Down 300:Enter 400:Enter 500:y 1000:Space"
for t in $(seq 2000 700 $((seconds * 1000))); do keys+=" $t:${moves[(t / 700) % ${#moves[@]}]}"; done
(cd "$work" && /usr/bin/time -f "%U %S" -o "$work/headless.time" "$krambolo" --headless \
  --keys "$keys" --until $((seconds * 1000 + 1000)) >/dev/null 2>&1) || true
headless=$(tail -n1 "$work/headless.time")

awk -v g=$((g1 - g0)) -v f=$((f1 - f0)) -v hz="$hz" -v wall="$wall" -v h="$headless" 'BEGIN {
  split(h, hs, " ");
  printf "over %.1f s wall: game %.2f CPU s, floor %.2f CPU s, ratio %.2f (goal <= 1.25)\n",
    wall / 1000, g / hz, f / hz, (f > 0 ? g / f : 0);
  printf "headless over the same virtual time: %.2f CPU s\n", hs[1] + hs[2];
}'
