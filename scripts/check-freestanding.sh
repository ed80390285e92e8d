#!/usr/bin/env bash
# Checks that the game core, as the DOS build compiles it for 16-bit real mode
# (build/dos/obj), needs nothing from outside itself but the machine interface
# of src/platform/platform.h and the memory functions that a freestanding
# compiler may call on its own. CTest runs it with the core's objects:
#
#     scripts/check-freestanding.sh OBJECT...
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || { echo "usage: $0 OBJECT..." >&2; exit 2; }

allowed=$(sed -n 's/^[^/#].*[ *]\([a-z_][a-z_0-9]*\)(.*/\1/p' src/platform/platform.h | sort -u)
allowed+=$'\n'"memcpy"$'\n'"memset"$'\n'"memmove"$'\n'"memcmp"
defined=$(nm -C --defined-only "$@" | awk 'NF>=3 {print $3}' | sed 's/(.*//' | sort -u)
undefined=$(nm -C -u "$@" | awk 'NF>=2 {print $2}' | sed 's/(.*//' | sort -u)
stray=$(comm -23 <(echo "$undefined") <(printf '%s\n%s\n' "$defined" "$allowed" | sort -u) || true)
if [ -n "$stray" ]; then
  echo "freestanding: the core needs symbols from outside the machine interface:" >&2
  echo "$stray" >&2
  exit 1
fi
echo "freestanding: $# core objects for 16-bit real mode need only the machine interface"
