// Writes a recorded session (session_format.h) while the game runs: events
// go through zlib into the file as they come, and finish() ends it and puts
// it under its name; until then it is a temporary file beside the name.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "targets/host/files/output_file.h"
#include "targets/host/session/session_codec.h"
#include "targets/host/session/session_writer.h"
#include "virtual_pc/virtual_pc.h"

class SessionRecord : public SessionWriter {
 public:
  SessionRecord() = default;
  ~SessionRecord();

  // False with a reason when the file cannot be made.
  bool open(const std::string &path, const VirtualPcConfig &pc, session::Recorder recorder,
            std::string &error);

 private:
  // The events so far through zlib into the file once they make a chunk;
  // at the end, the rest, then the file is closed and put under its name.
  void written() override;
  bool ended() override;
  void drain(int flush);

  OutputFile output_;
  std::FILE *file_ = nullptr;  // output_'s stream while recording
  z_stream zip_{};
  bool ok_ = true;
};
