// Reads a recorded session (session_format.h) whole and checks it before
// anything runs: another build's recording, a cut-off file, garbage and a
// session no machine could have recorded are each refused with one line.
// Then it answers the game's reads in order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "targets/host/session_codec.h"
#include "virtual_pc/virtual_pc.h"

class SessionReplay {
 public:
  SessionReplay() = default;
  // The reader points into the events.
  SessionReplay(const SessionReplay &) = delete;
  SessionReplay &operator=(const SessionReplay &) = delete;

  // False with the one-line reason when the file is not a whole recording
  // of this build.
  bool load(const std::string &path, std::string &error);

  const VirtualPcConfig &pc() const { return pc_; }
  session::Recorder recorder() const { return recorder_; }

  // The next answer of each kind. A read the recording does not have next
  // means the game went another way than it did; diverged() tells.
  uint32_t ticks();
  uint16_t key_ready();
  // A key, and when in the session it was read (ms since the start).
  uint16_t key(uint64_t &session_ms);
  // A file read of count bytes: one of another size than the recorded
  // buffer's is another way too.
  bool file_read(void *buffer, uint16_t count);
  // True, and the event taken, when the session was ended from outside in
  // the call-th call since the event before.
  bool break_at(uint64_t call);
  bool diverged() const { return diverged_; }
  // Where it did: "the game read the clock where the recording holds a
  // key" and the like.
  const std::string &divergence() const { return divergence_; }
  bool at_end() const { return at_end_; }

  // The events before the End, for a walk of their own (session::EventReader).
  session::Bytes events() const { return {events_.data(), end_}; }

  // What the recording's end holds.
  int exit_code() const { return exit_code_; }
  uint64_t session_ms() const { return session_ms_; }
  const std::string &state_json() const { return state_json_; }
  const std::vector<uint8_t> &pixels() const { return pixels_; }
  const std::vector<uint8_t> &dac() const { return dac_; }  // DacEntries * 3 components

 private:
  // The answer the recording has next, if it is of kind E; then the one
  // after it comes next.
  template <typename E>
  std::optional<E> take();
  // The game asked for what the recording does not hold next (asked says
  // what, in words).
  void went_another_way(const std::string &asked);

  VirtualPcConfig pc_;
  session::Recorder recorder_ = session::Recorder::Desktop;
  std::vector<uint8_t> events_;
  size_t end_ = 0;  // the events before End
  session::EventReader reader_{nullptr, 0};
  session::Event next_;
  bool at_end_ = true;
  session::ClockSteps clock_;
  bool diverged_ = false;
  std::string divergence_;
  int exit_code_ = 0;
  uint64_t session_ms_ = 0;
  std::string state_json_;
  std::vector<uint8_t> pixels_, dac_;
};
