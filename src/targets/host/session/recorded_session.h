// A recorded session (session_format.h) checked whole before anything runs,
// from its header and its events as inflated by whoever read it (the file's
// reader, targets/host/session_files/session_replay.h, or the page): another
// build's recording, a cut-off one, garbage and a session no machine could
// have recorded are each refused with one line. Then it answers the game's
// reads in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "targets/host/session/session_codec.h"
#include "targets/host/session/session_reader.h"
#include "virtual_pc/virtual_pc.h"

class RecordedSession : public SessionReader {
 public:
  // How the events' zlib stream came out: whole, cut off or broken, or
  // making more than the reader's bound (session::Bounds).
  enum class Inflated { Whole, Damaged, TooLong };

  RecordedSession() = default;
  // The reader points into the events.
  RecordedSession(const RecordedSession &) = delete;
  RecordedSession &operator=(const RecordedSession &) = delete;

  // header: the recording's first bytes (its whole header, or all there is
  // of a shorter one); stream: what its events' stream inflated to, as `inflated`
  // tells. False with the one-line reason, which begins with `name`, when
  // it is not a whole recording of this build.
  bool load(const uint8_t *header, size_t header_size, Inflated inflated,
            std::vector<uint8_t> stream, const std::string &name, std::string &error);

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
  session::Ending ending() const override { return ending_; }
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
  session::Ending ending_ = session::Ending::Exit;
  std::string state_json_;
  std::vector<uint8_t> pixels_, dac_;
};
