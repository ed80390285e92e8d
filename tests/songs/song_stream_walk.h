// Reads a song stream as the player does and records what the data tests
// check. Written apart from the song compiler's own checks, so that a fault
// shared by the compiler and its checker still shows here.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "audio/song_table.h"

struct WalkResult {
  std::string fault;  // empty when the stream keeps every invariant
  std::vector<uint8_t> waits;
  uint32_t pass_ticks = 0;  // n div 10 + 1 per wait: ticks of 10 ms
  std::set<int> channels;   // OPL-2 channels keyed on; MIDI channels 1-16 used
};

WalkResult walk_opl(const SongStream &s);
WalkResult walk_midi(const SongStream &s);
