// Writes a recorded session (session_format.h) while the game runs: events
// go through zlib into the file as they come, and finish() ends it and puts
// it under its name; until then it is a temporary file beside the name.
#pragma once

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "targets/host/output_file.h"
#include "targets/host/session_format.h"
#include "virtual_pc/virtual_pc.h"

// The header of a recording made by this build on the machine pc.
std::array<uint8_t, session::HeaderLength> session_header(const VirtualPcConfig &pc);

class SessionRecord {
 public:
  SessionRecord() = default;
  ~SessionRecord();
  SessionRecord(const SessionRecord &) = delete;
  SessionRecord &operator=(const SessionRecord &) = delete;

  // False with a reason when the file cannot be made.
  bool open(const std::string &path, const VirtualPcConfig &pc, std::string &error);

  void ticks(uint32_t value);
  void key_ready(uint16_t answer);
  void key(uint16_t code, uint64_t session_ms);
  void file_read(bool ok, const void *bytes, uint16_t count);
  // The run is ended from outside in the call-th call since the last event.
  void break_at(uint64_t call);
  // The end: what the game left, then the file is closed. False when any of
  // it could not be written.
  bool finish(int exit_code, uint64_t session_ms, const std::string &state_json,
              const uint8_t *pixels, const uint8_t (*dac)[3]);

 private:
  void put(const void *bytes, size_t count);
  void number(uint64_t value);
  void drain(int flush);

  OutputFile output_;
  std::FILE *file_ = nullptr;  // output_'s stream while recording
  z_stream zip_{};
  bool ok_ = true;
  uint32_t last_ticks_ = 0;
  std::vector<uint8_t> pending_;
};
