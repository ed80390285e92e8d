#!/usr/bin/env bash
# Starts KRAMBOLO.COM in DOSBox, as on a 486 with VGA, an Adlib-compatible
# OPL-2 (388h), a Sound Blaster 16 (220h) and an MPU-401 (330h) whose MIDI
# goes to the system's default MIDI device. Drive C is a folder of its own,
# so the high score (KRAMBOLO.HIG) stays from one game to the next:
# ${XDG_DATA_HOME:-~/.local/share}/krambolo/dos.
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
conf="$drive/dosbox.conf"
cat >"$conf" <<CONF
[dosbox]
machine=svga_s3
memsize=4
[cpu]
core=normal
cputype=386
cycles=fixed 26000
[render]
aspect=true
[sblaster]
sbtype=sb16
sbbase=220
irq=7
dma=1
hdma=5
oplmode=opl2
[midi]
mpu401=intelligent
mididevice=default
[speaker]
pcspeaker=false
[autoexec]
mount c "$drive"
c:
KRAMBOLO.COM
exit
CONF
exec dosbox -conf "$conf"
