#!/usr/bin/env bash
# Starts KRAMBOLO.COM in DOSBox on the PC of data/dosbox.conf (a 486 with
# VGA, an Adlib-compatible OPL-2 at 388h, a Sound Blaster 16 at 220h and an
# MPU-401 at 330h), the MPU-401's MIDI going to the system's default device.
# Drive C is a folder of its own, so the high score (KRAMBOLO.HIG) stays from
# one game to the next: ${XDG_DATA_HOME:-~/.local/share}/krambolo/dos.
#
#     scripts/run-dos.sh [BUILD_DIR]      (./run.sh --dos does the same)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program="$build/dos/KRAMBOLO.COM"
[ -f "$program" ] || { echo "run-dos: no $program; build first" >&2; exit 1; }
command -v dosbox >/dev/null || { echo "run-dos: DOSBox is not installed" >&2; exit 1; }

drive="${XDG_DATA_HOME:-$HOME/.local/share}/krambolo/dos"
mkdir -p "$drive"
cp "$program" "$drive/KRAMBOLO.COM"
# data/dosbox.conf and what a player adds: a 4:3 window, MIDI out and the
# drive. The whole stays in the drive's folder for dosbox -conf.
conf="$drive/dosbox.conf"
cat data/dosbox.conf - >"$conf" <<CONF

[render]
aspect=true
[midi]
mididevice=default
[autoexec]
mount c "$drive"
c:
KRAMBOLO.COM
exit
CONF
exec dosbox -conf "$conf"
