/*
 * Checks finished OPL-2 and MIDI byte streams and measures them. The first broken rule throws a
 * SongError with its byte and tick; otherwise the collected StreamFacts are returned. Both checks
 * share Walk: each turn of their loops first lets wait() take an FFh and its count, and only then
 * parses a register pair or a message. The data between two waits forms a burst. Since the song
 * loops, nothing may still sound at the end.
 */
#include "check.h"

#include <algorithm>
#include <array>

#include "score.h"

namespace song {

namespace {

class Walk {
 public:
  Walk(const std::vector<uint8_t> &stream, const char *name) : s_(stream), name_(name) {
    if (s_.empty()) fail(0, "is empty");
    if (s_.size() > 0xFFFF) fail(0, "is longer than 65535 bytes");
  }

  [[noreturn]] void fail(size_t at, const std::string &what) const {
    throw SongError("error: " + std::string(name_) + " stream, byte " + std::to_string(at) +
                    " (tick " + std::to_string(facts.pass_ticks) + "): " + what);
  }

  // Reads a wait at `at` if there is one; true if it did.
  bool wait(size_t &at) {
    // The byte after FFh is a count whatever its value, even another FFh.
    if (s_[at] != 0xFF) return false;
    if (at + 1 >= s_.size()) fail(at, "ends in FFh without its wait count");
    int n = s_[at + 1];
    facts.waits.push_back(static_cast<uint8_t>(n));
    // A count of 25 adds 3 ticks to pass_ticks but 25 to wait_ms.
    facts.pass_ticks += n / 10 + 1;
    facts.wait_ms += n;
    facts.longest_burst = std::max(facts.longest_burst, burst_);
    burst_ = 0;
    ++bursts;
    at += 2;
    return true;
  }

  void data() { ++burst_; }
  // No wait closes the last burst, so this must run before facts is returned.
  void finish() { facts.longest_burst = std::max(facts.longest_burst, burst_); }

  StreamFacts facts;
  int bursts = 0;  // waits read so far: the burst number of the next data byte

 private:
  const std::vector<uint8_t> &s_;
  const char *name_;
  size_t burst_ = 0;
};

bool is_opl_register(int r) {
  // Operator offsets come in three groups of six: 00h-05h, 08h-0Dh and 10h-15h. So 25h is a
  // register and 26h is not.
  auto op = [](int low) { return low <= 0x15 && (low & 7) < 6; };
  if (r == 0x01 || r == 0x02 || r == 0x03 || r == 0x04 || r == 0x08 || r == 0xBD) return true;
  if (r >= 0x20 && r <= 0x95) return op(r & 0x1F);
  if (r >= 0xE0 && r <= 0xF5) return op(r - 0xE0);
  return (r >= 0xA0 && r <= 0xA8) || (r >= 0xB0 && r <= 0xB8) || (r >= 0xC0 && r <= 0xC8);
}

}  // namespace

StreamFacts check_opl_stream(const std::vector<uint8_t> &s) {
  Walk w(s, "OPL-2");
  std::array<std::set<int>, 9> voice;  // voice registers written per channel
  std::array<bool, 9> on{};
  std::array<int, 9> off_burst;
  // -1 matches no burst number, so a channel's first key-on passes the same-burst test.
  off_burst.fill(-1);
  bool first = true;
  size_t at = 0;
  while (at < s.size()) {
    if (w.wait(at)) continue;
    if (at + 1 >= s.size()) w.fail(at, "ends inside a register pair");
    int reg = s[at], value = s[at + 1];
    // FFh is reserved for waits, so it cannot be written as a value either.
    if (value == 0xFF) w.fail(at + 1, "a wait falls inside a register pair (or a value is FFh)");
    if (first && (reg != 0xBD || value != 0x00))
      w.fail(at, "does not open with BDh 00h (rhythm mode off)");
    first = false;
    if (!is_opl_register(reg))
      w.fail(at, "register " + std::to_string(reg) + " is no OPL-2 register");
    if (reg == 0xBD && (value & 0x20)) w.fail(at, "turns rhythm mode on");
    for (int c = 0; c < 9; ++c) {
      // m is the channel's first operator and m + 3 its second: channel 4 gives 9, hence registers
      // 29h and 2Ch.
      int m = (c / 3) * 8 + c % 3;
      for (int base : {0x20, 0x40, 0x60, 0x80, 0xE0})
        if (reg == base + m || reg == base + m + 3) voice[c].insert(reg);
      if (reg == 0xC0 + c) voice[c].insert(reg);
    }
    if (reg >= 0xB0 && reg <= 0xB8) {
      int c = reg - 0xB0;
      bool key = value & 0x20;
      if (key) {
        // Five registers for each of two operators plus C0h + c make 11. The set ignores rewrites,
        // so only distinct registers count.
        if (voice[c].size() != 11)
          w.fail(at, "channel " + std::to_string(c) + " is keyed on before its voice is set");
        if (on[c])
          w.fail(at, "channel " + std::to_string(c) + " is struck again without a key-off");
        // bursts grows with each wait, so equal numbers mean no time passed between key-off and
        // key-on.
        if (off_burst[c] == w.bursts)
          w.fail(at, "channel " + std::to_string(c) + " is keyed off and on in one burst");
        w.facts.channels.insert(c);
      } else if (on[c]) {
        off_burst[c] = w.bursts;
      }
      on[c] = key;
    }
    w.data();
    w.data();
    at += 2;
  }
  w.finish();
  for (int c = 0; c < 9; ++c)
    if (on[c]) w.fail(s.size(), "channel " + std::to_string(c) + " still sounds at the loop point");
  return w.facts;
}

StreamFacts check_midi_stream(const std::vector<uint8_t> &s) {
  Walk w(s, "MIDI");
  std::array<std::set<int>, 16> sounding;
  size_t at = 0;
  while (at < s.size()) {
    if (w.wait(at)) continue;
    int status = s[at];
    int kind = status & 0xF0, channel = status & 0x0F;
    // Size 0 marks a status that is not accepted.
    size_t size = kind == 0x90 ? 3 : kind == 0xC0 ? 2 : 0;
    if (size == 0)
      w.fail(at, status < 0x80 ? "a data byte where a status byte is due (no running status)"
                               : "status " + std::to_string(status) +
                                     " is neither note-on nor program change");
    if (at + size > s.size()) w.fail(at, "ends inside a message");
    for (size_t k = 1; k < size; ++k)
      if (s[at + k] >= 0x80) w.fail(at + k, "a message is cut short (a wait or status inside it)");
    if (kind == 0x90) {
      int key = s[at + 1];
      // A note-on with velocity 0 is MIDI's other form of note-off, and the only one accepted
      // here.
      if (s[at + 2] != 0) {
        if (!sounding[channel].insert(key).second)
          w.fail(at, "key " + std::to_string(key) + " on channel " + std::to_string(channel + 1) +
                         " is struck while it still sounds");
      } else if (!sounding[channel].erase(key)) {
        w.fail(at, "key " + std::to_string(key) + " on channel " + std::to_string(channel + 1) +
                       " is released without sounding");
      }
    }
    // Reported from 1, though sounding is indexed from 0.
    w.facts.channels.insert(channel + 1);
    for (size_t k = 0; k < size; ++k) w.data();
    at += size;
  }
  w.finish();
  for (int c = 0; c < 16; ++c)
    if (!sounding[c].empty())
      w.fail(s.size(), "channel " + std::to_string(c + 1) + " still sounds at the loop point");
  return w.facts;
}

}  // namespace song
