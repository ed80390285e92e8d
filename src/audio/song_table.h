// A song in its two renditions. The stream format: FFh n is a wait of n ms,
// every other byte is data for the output (OPL-2 register pairs, or MIDI
// messages with a status byte each).
#pragma once

#include <stdint.h>

enum SongRendition : uint8_t { RenditionOpl2 = 0, RenditionMidi = 1 };

struct SongStream {
  const uint8_t *stream;
  uint16_t length;
};

struct SongTable {
  SongStream entry[2];  // indexed by SongRendition (audio_device - 1)
};

// Generated at build time from the score sources in music/.
extern const SongTable song_a;  // "'Verrimont' by Brannoc"
extern const SongTable song_b;  // "'Caldrosa' by Oskhal"
