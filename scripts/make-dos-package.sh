#!/usr/bin/env bash
# The DOS player's files, as the release ships them, into OUT: KRAMBOLO.COM,
# README.TXT, FILE_ID.DIZ (its first line naming VERSION) and LICENSE.TXT
# (8.3 upper-case names, the texts with CRLF line ends), and KRAMBOLO.IMG, a
# 1.44 MB FAT12 floppy image holding them (mtools: no mounting, no root).
# Every time in them is EPOCH (seconds since 1970, in UTC, as DOS keeps
# local times; one that FAT cannot hold is refused in one line) and the
# volume serial number is made from it, so one EPOCH gives the same bytes.
#
#     scripts/make-dos-package.sh KRAMBOLO.COM OUT EPOCH VERSION
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 KRAMBOLO.COM OUT EPOCH VERSION" >&2; exit 2; }
program=$(realpath -- "$1")
out=$(realpath -m -- "$2")
epoch=$3
version=$4
cd "$(dirname "$0")/.."
# shellcheck source=scripts/dos-time.sh
. scripts/dos-time.sh
problem=$(dos_time_problem "$epoch")
[ -z "$problem" ] || { echo "make-dos-package: $problem" >&2; exit 1; }
export TZ=UTC SOURCE_DATE_EPOCH=$epoch
rm -rf "$out"
mkdir -p "$out/files"
cp "$program" "$out/files/KRAMBOLO.COM"
sed 's/$/\r/' packaging/dos/README.TXT >"$out/files/README.TXT"
sed -e "1s/@VERSION@/$version/" -e 's/$/\r/' packaging/dos/FILE_ID.DIZ >"$out/files/FILE_ID.DIZ"
sed 's/$/\r/' LICENSE >"$out/files/LICENSE.TXT"
chmod 644 "$out"/files/*
touch -d "@$epoch" "$out"/files/*
mformat -C -f 1440 -v KRAMBOLO -N "$(printf %08X $((epoch & 0xFFFFFFFF)))" -i "$out/KRAMBOLO.IMG" ::
for f in KRAMBOLO.COM README.TXT FILE_ID.DIZ LICENSE.TXT; do
  mcopy -m -i "$out/KRAMBOLO.IMG" "$out/files/$f" "::$f"
done
