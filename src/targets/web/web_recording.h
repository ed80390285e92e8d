// The session played in the page, kept as a recording in the desktop's
// format (targets/host/session/session_format.h): every clock reading, key and file
// read the game got, and its end, written by the shared codec into memory.
// The page compresses the events and offers the file once the game ends;
// `krambolo --headless --replay FILE` plays it again to the same end.
#pragma once

#include <cstdint>
#include <vector>

#include "targets/host/run_end/end_picture.h"
#include "targets/host/session/session_codec.h"

class WebRecording {
 public:
  WebRecording();

  void ticks(uint32_t reading) { answers_.ticks(reading); }
  void key_ready(uint16_t answer) { answers_.key_ready(answer); }
  void key(uint16_t key, uint64_t session_ms) { answers_.key(key, session_ms); }
  void file_read(bool ok, const void *buffer, uint16_t count) {
    answers_.file_read(ok, buffer, count);
  }

  // What the player sees, at each frame and key, for the end's picture.
  void shown(const VgaScreen &now) { end_picture_.remember(now); }
  void video_mode(uint8_t mode) { end_picture_.video_mode(mode); }

  // The end, then the header and the events to the page.
  void finish(int exit_code, uint64_t session_ms, const VgaScreen &now);

 private:
  std::vector<uint8_t> events_;
  session::AnswerWriter answers_{events_};
  EndPicture end_picture_{true};
};
