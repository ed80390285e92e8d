#!/usr/bin/env bash
# Checks that every #include in src/ runs down the layers of the code
# (docs/ARCHITECTURE.md): a file includes files of its own folder or of a
# lower layer, never of a higher one or of a neighbour on its own level.
#
#     scripts/check-layers.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# The layer of a file under src/, bottom first. The rules, the drawing and
# the music share a layer, so none of them can reach into another.
layer() {
  case $1 in
    platform/*) echo 0 ;;
    settings/*) echo 1 ;;
    game/* | gfx/* | audio/*) echo 2 ;;
    screens/* | virtual_pc/*) echo 3 ;;
    targets/host/files/*) echo 4 ;;
    targets/host/machine/*) echo 5 ;;
    targets/host/run_end/* | targets/host/session/* | targets/host/outputs/*) echo 6 ;;
    targets/host/session_files/* | targets/host/command_line/*) echo 7 ;;
    targets/host/layers/*) echo 8 ;;
    targets/headless/* | targets/desktop/* | targets/dos/* | targets/idle/* | targets/web/* | targets/scores/*) echo 9 ;;
    targets/*) echo 10 ;;
    *) echo "?" ;;
  esac
}

status=0
while IFS=: read -r file _ include; do
  from=${file#src/}
  to=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$include")
  [ "$(dirname "$from")" = "$(dirname "$to")" ] && continue
  a=$(layer "$from") b=$(layer "$to")
  if [ "$a" = "?" ] || [ "$b" = "?" ]; then
    echo "layers: $from includes $to, and one of them has no layer" >&2
    status=1
  elif [ "$b" -ge "$a" ]; then
    echo "layers: $from includes $to, which is not below it" >&2
    status=1
  fi
done < <(grep -rn --include='*.h' --include='*.cpp' --include='*.S' '^#include "' src)
[ $status -eq 0 ] && echo "layers: every include in src/ runs down"
exit $status
