// Walks finished song streams the way the player reads them and checks the
// invariants of the stream format; the compiler runs it on everything it
// emits.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace song {

struct StreamFacts {
  std::vector<uint8_t> waits;  // the n of every FFh n, in order
  int pass_ticks = 0;          // sum of n div 10 + 1: ticks of 10 ms per pass
  int wait_ms = 0;             // sum of n
  std::set<int> channels;      // OPL-2 channels keyed on, or MIDI channels 1-16 used
  size_t longest_burst = 0;    // data bytes between two waits
};

// Both throw SongError naming the byte offset and the tick of the pass.
StreamFacts check_opl_stream(const std::vector<uint8_t> &stream);
StreamFacts check_midi_stream(const std::vector<uint8_t> &stream);

}  // namespace song
