#!/usr/bin/env bash
# Fails when mandoc's strictest lint finds anything in the manual pages.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v mandoc >/dev/null; then
  echo "krambolo-skip: no mandoc on this machine (Debian's mandoc: scripts/install-deps.sh test)"
  exit 0
fi
for page in data/krambolo.6 data/krambolo-scores.8; do
  if ! mandoc -Tlint -W all "$page" >&2; then
    echo "mandoc: $page needs the mending above" >&2
    exit 1
  fi
done
echo "mandoc: data/krambolo.6 and data/krambolo-scores.8 clean"
