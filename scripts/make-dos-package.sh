#!/usr/bin/env bash
# The DOS player's files, as the release ships them, into OUT: KRAMBOLO.COM,
# README.TXT, FILE_ID.DIZ and LICENSE.TXT (8.3 upper-case names, the texts
# with CRLF line ends), and KRAMBOLO.IMG, a 1.44 MB FAT12 floppy image
# holding them (mtools: no mounting, no root). Every time in them is EPOCH
# (seconds since 1970, in UTC, as DOS keeps local times) and the volume
# serial number is made from it, so one EPOCH gives the same bytes.
#
#     scripts/make-dos-package.sh KRAMBOLO.COM OUT EPOCH
set -euo pipefail
cd "$(dirname "$0")/.."
program=$1
out=$2
epoch=$3
export TZ=UTC SOURCE_DATE_EPOCH=$epoch
rm -rf "$out"
mkdir -p "$out/files"
cp "$program" "$out/files/KRAMBOLO.COM"
for text in README.TXT FILE_ID.DIZ; do sed 's/$/\r/' "packaging/dos/$text" >"$out/files/$text"; done
sed 's/$/\r/' LICENSE >"$out/files/LICENSE.TXT"
chmod 644 "$out"/files/*
touch -d "@$epoch" "$out"/files/*
mformat -C -f 1440 -v KRAMBOLO -N "$(printf %08X $((epoch & 0xFFFFFFFF)))" -i "$out/KRAMBOLO.IMG" ::
for f in KRAMBOLO.COM README.TXT FILE_ID.DIZ LICENSE.TXT; do
  mcopy -m -i "$out/KRAMBOLO.IMG" "$out/files/$f" "::$f"
done
