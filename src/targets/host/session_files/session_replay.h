// Reads a recorded session (session_format.h) whole and checks it before
// anything runs: another build's recording, a cut-off file, garbage and a
// session no machine could have recorded are each refused with one line.
// Then it answers the game's reads in order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "targets/host/session/session_codec.h"
#include "targets/host/session/session_reader.h"
#include "virtual_pc/virtual_pc.h"

class SessionReplay : public SessionReader {
 public:
  // bounds: the most a recording may hold, beyond which it is refused.
  explicit SessionReplay(session::Bounds bounds = {}) : bounds_(bounds) {}
  // The reader points into the events.
  SessionReplay(const SessionReplay &) = delete;
  SessionReplay &operator=(const SessionReplay &) = delete;

  // False with the one-line reason when the file is not a whole recording
  // of this build.
  bool load(const std::string &path, std::string &error);

  const VirtualPcConfig &pc() const { return pc_; }

  // The answers, in order (session_reader.h).
  uint32_t ticks() override;
  uint16_t key_ready() override;
  uint16_t key(uint64_t &session_ms) override;
  bool file_read(void *buffer, uint16_t count) override;
  bool break_at(uint64_t call) override;
  bool diverged() const override { return diverged_; }
  bool at_end() const override { return at_end_; }

  // The events before the End, for a walk of their own (session::EventReader).
  session::Bytes events() const { return {events_.data(), end_}; }

  // What the recording's end holds.
  int exit_code() const override { return exit_code_; }
  uint64_t session_ms() const override { return session_ms_; }
  session::Ending ending() const override { return ending_; }
  const std::string &state_json() const { return state_json_; }
  const std::vector<uint8_t> &pixels() const { return pixels_; }
  const std::vector<uint8_t> &dac() const { return dac_; }  // DacEntries * 3 components

 private:
  // The answer the recording has next, if it is of kind E; then the one
  // after it comes next.
  template <typename E>
  std::optional<E> take();

  session::Bounds bounds_;
  VirtualPcConfig pc_;
  std::vector<uint8_t> events_;
  size_t end_ = 0;  // the events before End
  session::EventReader reader_{nullptr, 0};
  session::Event next_;
  bool at_end_ = true;
  session::ClockSteps clock_;
  bool diverged_ = false;
  int exit_code_ = 0;
  uint64_t session_ms_ = 0;
  session::Ending ending_ = session::Ending::Exit;
  std::string state_json_;
  std::vector<uint8_t> pixels_, dac_;
};
