// Which drums a hit strikes. The bits are those of the OPL-2 rhythm register
// BDh, so the OPL output can OR them straight into it; the MIDI output maps
// the single-drum values to General MIDI percussion notes.
#pragma once

#include <stdint.h>

typedef uint8_t DrumFlags;

enum DrumFlag : uint8_t {
  DrumHiHat = 0x01,
  DrumCymbal = 0x02,
  DrumTomTom = 0x04,
  DrumSnare = 0x08,
  DrumBass = 0x10,
};
