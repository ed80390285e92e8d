#!/usr/bin/env bash
# Fails when mandoc's strictest lint finds anything in the manual page.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v mandoc >/dev/null; then
  echo "krambolo-skip: no mandoc on this machine (Debian's mandoc: scripts/install-deps.sh test)"
  exit 0
fi
if ! mandoc -Tlint -W all data/krambolo.6 >&2; then
  echo "mandoc: data/krambolo.6 needs the mending above" >&2
  exit 1
fi
echo "mandoc: data/krambolo.6 clean"
