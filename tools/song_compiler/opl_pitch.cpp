/*
 * Converts MIDI note numbers to frequencies and to the block and F-number pairs that the chip
 * takes.
 */
#include "opl_pitch.h"

#include <cmath>

namespace song {

double note_frequency(int midi_note) { return 440.0 * std::pow(2.0, (midi_note - 69) / 12.0); }

double opl_frequency(OplPitch pitch) {
  return pitch.fnum * OplSampleClock / std::ldexp(1.0, 20 - pitch.block);
}

OplPitch opl_pitch(int midi_note) {
  double freq = note_frequency(midi_note);
  for (int block = 0; block < 8; ++block) {
    double exact = freq * std::ldexp(1.0, 20 - block) / OplSampleClock;
    long fnum = std::lround(exact);
    if (fnum > 1023) continue;
    // 511 (1FFh) becomes 512 if the exact value lies above it, else 510; 1023 can only go down,
    // since 1024 needs an eleventh bit.
    if ((fnum & 0xFF) == 0xFF) fnum = (exact > fnum && fnum < 1023) ? fnum + 1 : fnum - 1;
    return {static_cast<uint16_t>(fnum), static_cast<uint8_t>(block)};
  }
  return {1023, 7};  // above the chip's range; the score checks keep notes well below
}

}  // namespace song
