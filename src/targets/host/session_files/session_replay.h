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
  SessionReplay() = default;
  // The reader points into the events.
  SessionReplay(const SessionReplay &) = delete;
  SessionReplay &operator=(const SessionReplay &) = delete;

  // False with the one-line reason when the file is not a whole recording
  // of this build.
  bool load(const std::string &path, std::string &error);
  // The same for a recording's bytes, which the reason calls name.
  bool load(const uint8_t *bytes, size_t count, const std::string &name, std::string &error);

  const VirtualPcConfig &pc() const { return pc_; }
  session::Recorder recorder() const { return recorder_; }

  // The answers, in order (session_reader.h).
  uint32_t ticks() override;
  uint16_t key_ready() override;
  uint16_t key(uint64_t &session_ms) override;
  bool file_read(void *buffer, uint16_t count) override;
  bool break_at(uint64_t call) override;
  bool diverged() const override { return diverged_; }
  const std::string &divergence() const override { return divergence_; }
  bool at_end() const override { return at_end_; }

  // The events before the End, for a walk of their own (session::EventReader).
  session::Bytes events() const { return {events_.data(), end_}; }

  // What the recording's end holds.
  int exit_code() const override { return exit_code_; }
  uint64_t session_ms() const override { return session_ms_; }
  const std::string &state_json() const override { return state_json_; }
  const std::vector<uint8_t> &pixels() const override { return pixels_; }
  const std::vector<uint8_t> &dac() const override { return dac_; }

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
