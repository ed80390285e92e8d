// A recorded session (session_format.h) read whole from its file or its
// bytes, its events inflated with zlib, then checked and answered as every
// recording is (targets/host/session/recorded_session.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "targets/host/session/recorded_session.h"
#include "targets/host/session/session_format.h"

class SessionReplay : public RecordedSession {
 public:
  // bounds: the most a recording may hold, beyond which it is refused.
  explicit SessionReplay(session::Bounds bounds = {}) : bounds_(bounds) {}

  // False with the one-line reason when the file is not a whole recording
  // of this build.
  bool load(const std::string &path, std::string &error);
  // The same for a recording's bytes, which the reason calls name.
  bool load(const uint8_t *bytes, size_t count, const std::string &name, std::string &error);

 private:
  session::Bounds bounds_;
};
