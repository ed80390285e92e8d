// Equal temperament at A4 = 440 Hz on the OPL-2: the chip plays
// fnum * 49716 / 2^(20 - block) Hz, from its 49 716 Hz sample clock.
#pragma once

#include <cstdint>

namespace song {

inline constexpr double OplSampleClock = 49716.0;

struct OplPitch {
  uint16_t fnum = 0;  // 10 bits
  uint8_t block = 0;  // 3 bits
};

double note_frequency(int midi_note);
double opl_frequency(OplPitch pitch);

// The lowest block whose F-number still fits 10 bits, which keeps the most
// precision. A low byte of FFh cannot travel in a song stream, so such an
// F-number moves by one (at most 2.3 cents at these sizes).
OplPitch opl_pitch(int midi_note);

}  // namespace song
