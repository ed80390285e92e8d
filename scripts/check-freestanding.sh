#!/usr/bin/env bash
# Compiles every source file of the game core as 16-bit real-mode code, the way
# the DOS program will, and checks that together they need nothing from outside
# but the machine interface of src/platform/platform.h (and the memory
# functions that a freestanding compiler may call on its own).
set -euo pipefail
cd "$(dirname "$0")/.."
generated=${1:-build/generated}

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

flags=(-m16 -march=i386 -Os -std=c++20 -ffreestanding -fno-exceptions -fno-rtti
       -fno-asynchronous-unwind-tables -fno-pic -fno-threadsafe-statics
       -Wall -Wextra -Werror -Isrc -I"$generated")

sources=()
for dir in game gfx screens audio platform; do
  for f in src/$dir/*.cpp; do [ -e "$f" ] && sources+=("$f"); done
done
for f in "$generated"/*.cpp; do [ -e "$f" ] && sources+=("$f"); done

status=0
for f in "${sources[@]}"; do
  obj="$out/$(echo "$f" | tr '/' '_').o"
  if ! g++ "${flags[@]}" -c "$f" -o "$obj"; then
    echo "freestanding: $f does not compile for 16-bit real mode" >&2
    status=1
  fi
done
[ $status -eq 0 ] || exit $status

# Symbols the core may take from outside itself.
allowed=$(sed -n 's/^[^/#].*[ *]\([a-z_][a-z_0-9]*\)(.*/\1/p' src/platform/platform.h | sort -u)
allowed+=$'\n'"memcpy"$'\n'"memset"$'\n'"memmove"$'\n'"memcmp"
defined=$(nm -C --defined-only "$out"/*.o | awk 'NF>=3 {print $3}' | sed 's/(.*//' | sort -u)
undefined=$(nm -C -u "$out"/*.o | awk '{print $2}' | sed 's/(.*//' | sort -u)
stray=$(comm -23 <(echo "$undefined") <(printf '%s\n%s\n' "$defined" "$allowed" | sort -u) || true)
if [ -n "$stray" ]; then
  echo "freestanding: the core needs symbols from outside the machine interface:" >&2
  echo "$stray" >&2
  exit 1
fi
echo "freestanding: ${#sources[@]} core files compile for 16-bit real mode and need only the machine interface"
