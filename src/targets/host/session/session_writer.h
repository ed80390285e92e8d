// A recording as a session makes it: the machine interface's answers as
// events, in order, then its end. Where the events go as they come and what
// becomes of the whole is a subclass's: a file through zlib
// (targets/host/session_files/session_record.h), or the page's memory.
//
// A recording stays within its bounds (session::Bounds), which a replay
// enforces: an answer is kept only while it and the largest end after it
// still fit, else it is left out and the recording must end there
// (finish() with Ending::AtBound). So a recording ends at a read, where its
// replay can end the run again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "targets/host/session/session_codec.h"

class SessionWriter {
 public:
  SessionWriter(const SessionWriter &) = delete;
  SessionWriter &operator=(const SessionWriter &) = delete;

  // An event as it stands, or the machine interface's answers as events:
  // each false, and nothing kept, when the recording has no room for it.
  bool write(const session::Event &event) {
    return kept([&] { answers_.write(event); });
  }
  bool ticks(uint32_t reading) {
    return kept([&] { answers_.ticks(reading); });
  }
  bool key_ready(uint16_t answer) {
    return kept([&] { answers_.key_ready(answer); });
  }
  bool key(uint16_t code, uint64_t session_ms) {
    return kept([&] { answers_.key(code, session_ms); });
  }
  bool file_read(bool ok, const void *bytes, uint16_t count) {
    return kept([&] { answers_.file_read(ok, bytes, count); });
  }
  // The run is ended from outside in the call-th call since the last event:
  // once in a run, which the room kept for the end holds.
  void break_at(uint64_t call) {
    answers_.break_at(call);
    written();
  }
  // The end: what the game left, then the recording is whole. False when
  // any of it could not be kept.
  bool finish(int exit_code, uint64_t session_ms, const std::string &state_json,
              const uint8_t *pixels, const uint8_t (*dac)[3],
              session::Ending ending = session::Ending::Exit) {
    answers_.end(exit_code, session_ms,
                 {reinterpret_cast<const uint8_t *>(state_json.data()), state_json.size()}, pixels,
                 dac, ending);
    return ended(ending);
  }

 protected:
  explicit SessionWriter(session::Bounds bounds = {}) : bounds_(bounds) {}
  ~SessionWriter() = default;

  // The events made since the subclass last took them.
  std::vector<uint8_t> &events() { return events_; }
  // The subclass took (and cleared) the events so far.
  void took_events() {
    taken_ += events_.size();
    events_.clear();
  }
  uint64_t events_taken() const { return taken_; }
  const session::Bounds &bounds() const { return bounds_; }
  // Whether a recording whose events come to event_bytes in all still fits
  // in bounds().file_bytes once stored: the subclass knows how it stores
  // them.
  virtual bool file_fits(uint64_t event_bytes) const = 0;
  // Events came into events(); the end has, with how the recording ended.
  virtual void written() {}
  virtual bool ended(session::Ending ending) = 0;

 private:
  // An answer goes in when it and the largest end after it fit; else it
  // comes out again, whole.
  template <typename Write>
  bool kept(Write write) {
    const size_t before = events_.size();
    write();
    const uint64_t with_end = taken_ + events_.size() + session::EndReserve;
    if (with_end > bounds_.event_bytes || !file_fits(with_end)) {
      events_.resize(before);
      return false;
    }
    written();
    return true;
  }

  session::Bounds bounds_;
  std::vector<uint8_t> events_;
  uint64_t taken_ = 0;  // events the subclass took
  session::AnswerWriter answers_{events_};
};
