// Writes a recorded session (session_format.h) while the game runs: events
// go through zlib into the file as they come, and finish() ends it and puts
// it under its name; until then it is a temporary file beside the name.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "targets/host/output_file.h"
#include "targets/host/session_codec.h"
#include "virtual_pc/virtual_pc.h"

class SessionRecord {
 public:
  SessionRecord() = default;
  ~SessionRecord();
  SessionRecord(const SessionRecord &) = delete;
  SessionRecord &operator=(const SessionRecord &) = delete;

  // False with a reason when the file cannot be made.
  bool open(const std::string &path, const VirtualPcConfig &pc, session::Recorder recorder,
            std::string &error);

  // An event as it stands, or the machine interface's answers as events.
  void write(const session::Event &event) {
    answers_.write(event);
    spill();
  }
  void ticks(uint32_t reading) {
    answers_.ticks(reading);
    spill();
  }
  void key_ready(uint16_t answer) {
    answers_.key_ready(answer);
    spill();
  }
  void key(uint16_t code, uint64_t session_ms) {
    answers_.key(code, session_ms);
    spill();
  }
  void file_read(bool ok, const void *bytes, uint16_t count) {
    answers_.file_read(ok, bytes, count);
    spill();
  }
  // The run is ended from outside in the call-th call since the last event.
  void break_at(uint64_t call) {
    answers_.break_at(call);
    spill();
  }
  // The end: what the game left, then the file is closed and put under its
  // name. False when any of it could not be written: nothing is put there
  // then.
  bool finish(int exit_code, uint64_t session_ms, const std::string &state_json,
              const uint8_t *pixels, const uint8_t (*dac)[3]);

 private:
  // The events so far through zlib into the file once they make a chunk.
  void spill();
  void drain(int flush);

  OutputFile output_;
  std::FILE *file_ = nullptr;  // output_'s stream while recording
  z_stream zip_{};
  bool ok_ = true;
  std::vector<uint8_t> pending_;  // events not yet through zlib
  session::AnswerWriter answers_{pending_};
};
