#!/usr/bin/env bash
# The DOS player's files, as the release ships them, into OUT: KRAMBOLO.COM,
# README.TXT, FILE_ID.DIZ and LICENSE.TXT (8.3 upper-case names, the texts
# with CRLF line ends, every time the release day's), and KRAMBOLO.IMG, a
# 1.44 MB FAT12 floppy image holding them (mtools: no mounting, no root).
#
#     scripts/make-dos-package.sh KRAMBOLO.COM OUT DAY      (DAY: YYYY-MM-DD)
set -euo pipefail
cd "$(dirname "$0")/.."
program=$1
out=$2
day=$3
rm -rf "$out"
mkdir -p "$out/files"
cp "$program" "$out/files/KRAMBOLO.COM"
for text in README.TXT FILE_ID.DIZ; do sed 's/$/\r/' "packaging/dos/$text" >"$out/files/$text"; done
sed 's/$/\r/' LICENSE >"$out/files/LICENSE.TXT"
touch -d "$day 00:00:00 UTC" "$out"/files/*
mformat -C -f 1440 -v KRAMBOLO -i "$out/KRAMBOLO.IMG" ::
for f in KRAMBOLO.COM README.TXT FILE_ID.DIZ LICENSE.TXT; do
  mcopy -m -i "$out/KRAMBOLO.IMG" "$out/files/$f" "::$f"
done
