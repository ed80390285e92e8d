// A text log of one line per event (the port log and the trace), buffered so
// that millions of lines cost little.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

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

  // False when any write failed.
  bool close();

 private:
  void put_decimal(uint64_t value);
  void put_hex(uint32_t value, int digits);
  void reserve(size_t n);
  void flush();

  std::FILE *file_ = nullptr;
  bool failed_ = false;
  char buffer_[1 << 16];
  size_t used_ = 0;
};
