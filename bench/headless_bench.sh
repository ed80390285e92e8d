#!/usr/bin/env bash
# Ten virtual minutes of play on the headless target, OPL-2 music on, no
# sound rendering: how much faster than real time one run goes, and its peak
# memory. Goals: at least 1000x real time, under 64 MB.
# Usage: bench/headless_bench.sh [path/to/krambolo]   (default build/krambolo)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/krambolo}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Setup: Fast machine, OPL-2 at the Adlib ports; the game starts at 1000 ms.
keys="100:Enter 200:Down 300:Enter 400:y 1000:Space"
# A key every few hundred ms: the piece swings n columns left, 2n right and
# n left again, with a rotation every `up`th key. The game deals the same
# pieces every time, so these two phases are known to keep it going past ten
# minutes without a game over.
swing() {  # from, to, n, step ms, up
  local t=$1 i=0 k
  local period=$((4 * $3))
  while [ "$t" -lt "$2" ]; do
    local p=$((i % period))
    if [ "$p" -lt "$3" ] || [ "$p" -ge $((3 * $3)) ]; then k=Left; else k=Right; fi
    [ "$5" -gt 0 ] && [ $((i % $5)) -eq 0 ] && k=Up
    keys+=" $t:$k"
    t=$((t + $4)); i=$((i + 1))
  done
}
swing 1300 553100 7 230 7
swing 553100 600000 6 250 5

until_ms=600000
cd "$work"
measure=()
[ -x /usr/bin/time ] && measure=(/usr/bin/time -v -o time.txt)
start=$(date +%s%N)
status=0
"${measure[@]}" "$bin" --headless --keys "$keys" --until "$until_ms" --state state.json || status=$?
end=$(date +%s%N)

if [ "$status" -ne 124 ] || ! grep -q '"game_over":false' state.json; then
  echo "headless bench: the scripted game did not last ten minutes (exit $status)" >&2
  exit 1
fi
wall_us=$(((end - start) / 1000))
ratio=$((until_ms * 1000 / wall_us))
echo "virtual time: ${until_ms} ms; wall time: $((wall_us / 1000)) ms; ${ratio}x real time"
ok=1
[ "$ratio" -ge 1000 ] || ok=0
if [ -f time.txt ]; then
  peak_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' time.txt)
  echo "peak memory: $((peak_kb / 1024)) MB (${peak_kb} kB)"
  [ "$peak_kb" -lt $((64 * 1024)) ] || ok=0
else
  echo "peak memory: not measured (/usr/bin/time is missing)"
fi
[ "$ok" -eq 1 ] || { echo "headless bench: below its goals" >&2; exit 1; }
