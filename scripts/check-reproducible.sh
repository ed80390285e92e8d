#!/usr/bin/env bash
# Checks that the release is the tree's and only the tree's (./test.sh runs
# it after scripts/release.sh OUT):
#
#     scripts/check-reproducible.sh [OUT]      (OUT: release by default)
#
# - a copy of the tree in another folder (on a tmpfs where there is one),
#   released from scratch later on,
#   gives the same bytes as OUT for all five packages;
# - after an input changes there (a source of every package, and who made
#   the package with the homepage), the next release differs in each, and
#   its metadata passes scripts/check-release.sh;
# - a part that cannot be built (the same copy with a broken source) ends
#   the release with one line on the error output and no packages.
set -euo pipefail
cd "$(dirname "$0")/.."
first=$(cd "${1:-release}" && pwd)
version=$(cat build-release/version)
# The time OUT was made with, even if a commit came since.
SOURCE_DATE_EPOCH=$(cat build-release/source-date-epoch)
export SOURCE_DATE_EPOCH
# The copy on another kind of file system where the machine has a tmpfs
# that runs programs (what a file system tells of a folder must not reach
# the packages).
if ! { work=$(mktemp -d -p /dev/shm 2>/dev/null) && printf '#!/bin/sh\n' >"$work/probe" &&
  chmod +x "$work/probe" && "$work/probe" && rm "$work/probe"; }; then
  [ -z "$work" ] || rm -rf "$work"
  work=$(mktemp -d)
fi
trap 'rm -rf "$work"' EXIT
fail() {
  echo "check-reproducible: $*" >&2
  exit 1
}
# shellcheck source=scripts/release-packages.sh
. scripts/release-packages.sh
release_packages "$version"

# The tree's files as they stand (committed or not, but not what git
# ignores: no build folders), in a folder of their own.
tree=$work/tree
mkdir "$tree"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
  tar --null -T - -cf - | tar -xf - -C "$tree"

release() { "$tree/scripts/release.sh" "$1" >"$work/release.log" 2>&1 || {
  cat "$work/release.log" >&2
  fail "the release in the copy failed"
}; }

release "$work/second"
for p in "${packages[@]}"; do
  cmp -s "$first/$p" "$work/second/$p" || fail "$p differs between two builds of one tree"
done
echo "check-reproducible: a second build in another folder gave the same bytes"

# Every package holds the game's code: the record's file name reaches them all.
source=$tree/src/screens/high_score.h
grep -q '"krambolo.hig"' "$source" || fail "$source names no krambolo.hig to change"
sed -i 's/"krambolo.hig"/"krambolx.hig"/' "$source"
KRAMBOLO_MAINTAINER="Krambolo Tester <tester@example.org>" KRAMBOLO_HOMEPAGE=https://krambolo.example.org \
  release "$work/third"
for p in "${packages[@]}"; do
  cmp -s "$first/$p" "$work/third/$p" && fail "$p is the same after its input changed"
done
"$tree/scripts/check-release.sh" "$work/third" >/dev/null || fail "the changed release failed its checks"
echo "check-reproducible: after an input changed, every package differed and passed its checks"

echo 'this does not compile' >>"$source"
if "$tree/scripts/release.sh" "$work/third" >/dev/null 2>"$work/errors"; then
  fail "a release with a source that does not compile succeeded"
fi
[ "$(wc -l <"$work/errors")" = 1 ] || fail "a failed release said $(cat "$work/errors")"
for p in "${packages[@]}"; do
  [ -e "$work/third/$p" ] && fail "a failed release left $p"
done
echo "check-reproducible: a part that cannot be built stops the release with: $(cat "$work/errors")"
