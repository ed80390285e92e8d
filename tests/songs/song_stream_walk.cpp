/*
 * Walks one pass of a stream from its first byte to its length, tracking which notes sound. Both
 * walkers offer each position to read_wait first and otherwise take a register pair or a MIDI
 * message there. A fault ends the walk, so waits and channels then cover only the part before it.
 * The check for notes left sounding runs only on a stream without a fault.
 */
#include "song_stream_walk.h"

#include <array>

namespace {

// Modulator offset of each channel; its carrier sits three above.
constexpr int Modulator[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};

// True means the position was dealt with, even by a fault: the caller's continue then reaches the
// loop condition, which stops on it. A data byte of 25 adds 25 / 10 + 1 = 3 ticks.
bool read_wait(const SongStream &s, uint16_t &at, WalkResult &r) {
  if (s.stream[at] != 0xFF) return false;
  if (at + 1 >= s.length) {
    r.fault = "FFh is the last byte";
    return true;
  }
  r.waits.push_back(s.stream[at + 1]);
  r.pass_ticks += s.stream[at + 1] / 10 + 1;
  at += 2;
  return true;
}

}  // namespace

WalkResult walk_opl(const SongStream &s) {
  WalkResult r;
  std::array<std::set<int>, 9> voice;
  std::array<bool, 9> on{};
  uint16_t at = 0;
  bool first = true;
  while (at < s.length && r.fault.empty()) {
    if (read_wait(s, at, r)) continue;
    if (at + 1 >= s.length || s.stream[at + 1] == 0xFF) {
      r.fault = "a wait or the end inside a register pair at byte " + std::to_string(at);
      break;
    }
    const int reg = s.stream[at], value = s.stream[at + 1];
    if (first && (reg != 0xBD || value != 0x00)) r.fault = "the first pair is not BDh 00h";
    first = false;
    if (reg == 0xBD && (value & 0x20)) r.fault = "rhythm mode turned on";
    // Collects register numbers in a set, so a register written twice counts once. Channel 3 has
    // offsets 08h and 0Bh, hence 28h and 2Bh in the first group.
    for (int c = 0; c < 9; ++c) {
      for (int group : {0x20, 0x40, 0x60, 0x80, 0xE0})
        if (reg == group + Modulator[c] || reg == group + Modulator[c] + 3) voice[c].insert(reg);
      if (reg == 0xC0 + c) voice[c].insert(reg);
    }
    if (reg >= 0xB0 && reg <= 0xB8) {
      const int c = reg - 0xB0;
      const bool key = value & 0x20;
      // A whole voice is five groups for two operators plus C0h + c, 11 registers.
      if (key && voice[c].size() != 11)
        r.fault = "channel " + std::to_string(c) + " keyed on before its voice";
      if (key && on[c]) r.fault = "channel " + std::to_string(c) + " struck without a key-off";
      if (key) r.channels.insert(c);
      on[c] = key;
    }
    at += 2;
  }
  for (int c = 0; c < 9 && r.fault.empty(); ++c)
    if (on[c]) r.fault = "channel " + std::to_string(c) + " sounds at the loop point";
  return r;
}

WalkResult walk_midi(const SongStream &s) {
  WalkResult r;
  std::array<std::set<int>, 16> sounding;
  uint16_t at = 0;
  while (at < s.length && r.fault.empty()) {
    if (read_wait(s, at, r)) continue;
    const int status = s.stream[at];
    // Note-off (80h) gets size 0 and is refused: a release must be a note-on with velocity 0.
    const int size = (status & 0xF0) == 0x90 ? 3 : (status & 0xF0) == 0xC0 ? 2 : 0;
    if (size == 0 || at + size > s.length) {
      r.fault = "no note-on or program change at byte " + std::to_string(at);
      break;
    }
    for (int k = 1; k < size; ++k)
      if (s.stream[at + k] >= 0x80) r.fault = "a message cut short at byte " + std::to_string(at);
    const int channel = status & 0x0F;
    r.channels.insert(channel + 1);
    if (size == 3) {
      const int key = s.stream[at + 1];
      // insert reports false for a key already in the set, which means it still sounds.
      if (s.stream[at + 2] != 0 && !sounding[channel].insert(key).second)
        r.fault = "a key struck twice at byte " + std::to_string(at);
      if (s.stream[at + 2] == 0 && sounding[channel].erase(key) == 0)
        r.fault = "a silent key released at byte " + std::to_string(at);
    }
    at += size;
  }
  for (int c = 0; c < 16 && r.fault.empty(); ++c)
    if (!sounding[c].empty())
      r.fault = "MIDI channel " + std::to_string(c + 1) + " sounds at the loop point";
  return r;
}
