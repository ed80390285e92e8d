// A text log of one line per event (the port log and the trace), buffered so
// that millions of lines cost little.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "targets/host/files/output_file.h"

class LineLog {
 public:
  LineLog() = default;
  ~LineLog();
  LineLog(const LineLog &) = delete;
  LineLog &operator=(const LineLog &) = delete;

  // False with a reason when the file cannot be created.
  bool open(const std::string &path, std::string &error);

  // "<time> <port, 4 hex> <byte, 2 hex>"
  void port_write(uint64_t time_us, uint16_t port, uint8_t value);
  // "<time> <word> <decimal>" or, without a value, "<time> <word>".
  void event(uint64_t time_us, const char *word, uint64_t value);
  void event(uint64_t time_us, const char *word);

  // Puts the log under its name. False (with the reason) when any write
  // failed; nothing is then left under the name.
  bool close(std::string &error);

 private:
  void put_decimal(uint64_t value);
  void put_hex(uint32_t value, int digits);
  void reserve(size_t n);
  void flush();

  OutputFile output_;
  std::FILE *file_ = nullptr;
  char buffer_[1 << 16];
  size_t used_ = 0;
};
