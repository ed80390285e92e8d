// The score unrolled: sections in their order, patterns and repeats expanded,
// every note placed in ticks (10 ms) from the start of a pass.
#pragma once

#include <string>
#include <vector>

#include "score.h"

namespace song {

struct Note {
  int start = 0;             // tick of the key-on
  int end = 0;               // tick of the key-off
  std::vector<int> pitches;  // MIDI note numbers; one per OPL-2 channel of the track
  const Hit *hit = nullptr;  // drum tracks
  SourceLoc loc;
};

struct TrackNotes {
  const Track *track = nullptr;
  std::vector<Note> notes;
};

struct Arrangement {
  int length = 0;                  // ticks per pass
  std::vector<TrackNotes> tracks;  // in the order of the score's tracks
};

Arrangement arrange(const Score &score);

// "bar 3 step 5" (+ "+2t" off the grid) for a tick of the pass.
std::string position_name(const Score &score, int tick);

}  // namespace song
