// A recorded session (session_format.h) read from its file whole, its events
// inflated with zlib, then checked and answered as every recording is
// (targets/host/session/recorded_session.h).
#pragma once

#include <string>

#include "targets/host/session/recorded_session.h"

class SessionReplay : public RecordedSession {
 public:
  // False with the one-line reason when the file is not a whole recording
  // of this build.
  bool load(const std::string &path, std::string &error);
};
