// Writes a recorded session (session_format.h) while the game runs: events
// go through zlib into the file as they come, and finish() ends it and puts
// it under its name; until then it is a temporary file beside the name.
// Each chunk of events is flushed through whole, so the file's length so
// far is known and no answer is kept that could take it past its bound.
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
  explicit SessionRecord(session::Bounds bounds = {}) : SessionWriter(bounds) {}
  ~SessionRecord();

  // False with a reason when the file cannot be made.
  bool open(const std::string &path, const VirtualPcConfig &pc, session::Recorder recorder,
            std::string &error);

 private:
  // The events so far through zlib into the file once they make a chunk;
  // at the end, the rest, then the file is closed and put under its name.
  bool file_fits(uint64_t event_bytes) const override;
  void written() override;
  bool ended(session::Ending ending) override;
  void drain(int flush);

  OutputFile output_;
  std::FILE *file_ = nullptr;  // output_'s stream while recording
  z_stream zip_{};
  bool ok_ = true;
};
