// Turns an arrangement into the two renditions of a song, an OPL-2 register
// stream and a General MIDI byte stream, which share one sequence of waits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "arrange.h"
#include "score.h"

namespace song {

// The opening (rhythm off, every voice, the first notes) is spread over a few
// ticks so that no burst of register writes grows long.
inline constexpr int MaxBurstPairs = 48;

// A run of bytes that plays in one tick, followed by its wait; the generated
// source prints one row per line group under its label.
struct Row {
  std::string label;
  std::vector<uint8_t> data;
  std::vector<uint8_t> wait;  // FFh n ... (empty for the last row at the loop point)
};

struct Rendition {
  std::vector<Row> rows;
  std::vector<uint8_t> bytes() const;
};

struct SongStreams {
  Rendition opl;
  Rendition midi;
  int pass_ticks = 0;
};

SongStreams render(const Score &score, const Arrangement &arrangement);

// The wait bytes (FFh n, ...) for an interval of whole ticks: n lasts
// n div 10 + 1 ticks of the player.
std::vector<uint8_t> wait_bytes(int ticks);

}  // namespace song
