// The session played in the page, kept as a recording in the desktop's
// format (targets/host/session/session_format.h) by the recorder that makes
// the desktop's: every clock reading, key and file read the game got, and
// its end. The events go out to the page in pieces as they fill, so the
// module's memory holds one piece at most; at the end the page gets the
// header and the last piece, compresses the events and offers the file;
// `krambolo --headless --replay FILE` plays it again to the same end.
#pragma once

#include "targets/host/session/session_writer.h"
#include "virtual_pc/virtual_pc.h"

class WebRecording : public SessionWriter {
 public:
  // pc: the machine the session is played on.
  explicit WebRecording(const VirtualPcConfig &pc, session::Bounds bounds = {});

 private:
  bool file_fits(uint64_t event_bytes) const override;
  void written() override;
  bool ended(session::Ending ending) override;

  const VirtualPcConfig &pc_;
};
