#!/usr/bin/env bash
# Starts KRAMBOLO.COM in DOSBox on the PC of data/dosbox.conf (a 386 at a
# 486's speed with VGA, an Adlib-compatible OPL-2 at 388h, a Sound Blaster 16
# at 220h and an MPU-401 at 330h), the MPU-401's MIDI going to the system's
# ALSA sequencer when it has one. Without a sequencer, or without any sound
# device, DOSBox is told so instead of trying them, and one line says what
# is silent.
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
# MIDI goes to the ALSA sequencer if there is one; sound to PulseAudio or
# an ALSA card if there is one, else DOSBox plays to nothing, quietly.
midi=default
[ -e /dev/snd/seq ] || midi=none
pulse="${PULSE_SERVER:-${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/pulse/native}"
if ! ls /dev/snd/pcm* >/dev/null 2>&1 && [ ! -S "$pulse" ]; then
  export SDL_AUDIODRIVER=dummy
  if [ $midi = none ]; then
    echo "run-dos: no sound device here: the game plays silently" >&2
  else
    echo "run-dos: no sound device here: only General MIDI, on the sequencer, is heard" >&2
  fi
elif [ $midi = none ]; then
  echo "run-dos: no MIDI sequencer here, so General MIDI is silent; start a synthesiser" \
    "(e.g. fluidsynth -s /usr/share/sounds/sf2/default-GM.sf2) and start this again" >&2
fi

# data/dosbox.conf and what a player adds: a 4:3 window, MIDI out and the
# drive. The whole stays in the drive's folder for dosbox -conf.
conf="$drive/dosbox.conf"
cat data/dosbox.conf - >"$conf" <<CONF

[render]
aspect=true
[midi]
mididevice=$midi
[autoexec]
mount c "$drive"
c:
KRAMBOLO.COM
exit
CONF
exec dosbox -conf "$conf"
