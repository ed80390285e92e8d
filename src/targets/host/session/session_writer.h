// A recording as a session makes it: the machine interface's answers as
// events, in order, then its end. Where the events go as they come and what
// becomes of the whole is a subclass's: a file through zlib
// (targets/host/session_files/session_record.h), or the page's memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "targets/host/session/session_codec.h"

class SessionWriter {
 public:
  SessionWriter(const SessionWriter &) = delete;
  SessionWriter &operator=(const SessionWriter &) = delete;

  // An event as it stands, or the machine interface's answers as events.
  void write(const session::Event &event) {
    answers_.write(event);
    written();
  }
  void ticks(uint32_t reading) {
    answers_.ticks(reading);
    written();
  }
  void key_ready(uint16_t answer) {
    answers_.key_ready(answer);
    written();
  }
  void key(uint16_t code, uint64_t session_ms) {
    answers_.key(code, session_ms);
    written();
  }
  void file_read(bool ok, const void *bytes, uint16_t count) {
    answers_.file_read(ok, bytes, count);
    written();
  }
  // The run is ended from outside in the call-th call since the last event.
  void break_at(uint64_t call) {
    answers_.break_at(call);
    written();
  }
  // The end: what the game left, then the recording is whole. False when
  // any of it could not be kept.
  bool finish(int exit_code, uint64_t session_ms, const std::string &state_json,
              const uint8_t *pixels, const uint8_t (*dac)[3]) {
    answers_.end(exit_code, session_ms,
                 {reinterpret_cast<const uint8_t *>(state_json.data()), state_json.size()}, pixels,
                 dac);
    return ended();
  }

 protected:
  SessionWriter() = default;
  ~SessionWriter() = default;

  // The events made since the subclass last took them.
  std::vector<uint8_t> &events() { return events_; }
  // Events came into events(); the end has.
  virtual void written() {}
  virtual bool ended() = 0;

 private:
  std::vector<uint8_t> events_;
  session::AnswerWriter answers_{events_};
};
