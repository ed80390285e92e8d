// A recorded session's answers to the game's reads, in order, for the layer
// that replays it (targets/host/layers/replaying_platform.h). Where the
// recording came from is a subclass's: a file
// (targets/host/session_files/session_replay.h) or the page's memory
// (targets/host/session/recorded_session.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "targets/host/session/session_format.h"

class SessionReader {
 public:
  // The next answer of each kind. A read the recording does not have next
  // means the game went another way than it did; diverged() tells.
  virtual uint32_t ticks() = 0;
  virtual uint16_t key_ready() = 0;
  // A key, and when in the session it was read (ms since the start).
  virtual uint16_t key(uint64_t &session_ms) = 0;
  // A file read of count bytes: one of another size than the recorded
  // buffer's is another way too.
  virtual bool file_read(void *buffer, uint16_t count) = 0;
  // True, and the event taken, when the session was ended from outside in
  // the call-th call since the event before.
  virtual bool break_at(uint64_t call) = 0;
  virtual bool diverged() const = 0;
  // Where it did: "the game read the clock where the recording holds a
  // key" and the like.
  virtual const std::string &divergence() const = 0;
  virtual bool at_end() const = 0;

  // What the recording's end holds: the code the program exited with, the
  // session's length, whether the program's exit ended it or the recording
  // stopped at its bound, the state record as JSON and the last picture.
  virtual int exit_code() const = 0;
  virtual uint64_t session_ms() const = 0;
  virtual session::Ending ending() const = 0;
  virtual const std::string &state_json() const = 0;
  virtual const std::vector<uint8_t> &pixels() const = 0;  // PictureBytes
  virtual const std::vector<uint8_t> &dac() const = 0;     // DacEntries * 3 components

 protected:
  ~SessionReader() = default;
};
