/*
 * Formats log lines by hand into a fixed buffer and passes it to the output file when room runs
 * short. open() sets file_, which switches the writers on; close() flushes, clears it and commits
 * the file.
 */
#include "targets/headless/line_log.h"

#include <cerrno>
#include <cstring>

// A log the run did not get to close is not left under its name.
LineLog::~LineLog() = default;

bool LineLog::open(const std::string &path, std::string &error) {
  if (!output_.open(path)) {
    error = output_.error();
    return false;
  }
  file_ = output_.stream();
  return true;
}

void LineLog::reserve(size_t n) {
  // Makes room before a line is written, because the put methods do not check bounds themselves.
  if (used_ + n > sizeof buffer_) flush();
}

void LineLog::flush() {
  // A failed write shows at close, through the stream's error flag.
  if (used_) std::fwrite(buffer_, 1, used_, file_);
  used_ = 0;
}

void LineLog::put_decimal(uint64_t value) {
  // Twenty digits hold the largest 64-bit value. They come out lowest first, so 305 is stored as
  // 5, 0, 3 and copied backwards.
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  while (n) buffer_[used_++] = digits[--n];
}

void LineLog::put_hex(uint32_t value, int digits) {
  static const char Hex[] = "0123456789abcdef";
  // Pads with zeros and drops higher digits: 0x61 with four digits gives 0061.
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    buffer_[used_++] = Hex[(value >> shift) & 15];
}

void LineLog::port_write(uint64_t time_us, uint16_t port, uint8_t value) {
  if (!file_) return;
  reserve(32);
  put_decimal(time_us);
  buffer_[used_++] = ' ';
  put_hex(port, 4);
  buffer_[used_++] = ' ';
  put_hex(value, 2);
  buffer_[used_++] = '\n';
}

void LineLog::event(uint64_t time_us, const char *word, uint64_t value) {
  if (!file_) return;
  // Two numbers, two spaces and the newline take up to 43 bytes, leaving 21 for the word.
  reserve(64);
  put_decimal(time_us);
  buffer_[used_++] = ' ';
  for (const char *c = word; *c; ++c) buffer_[used_++] = *c;
  buffer_[used_++] = ' ';
  put_decimal(value);
  buffer_[used_++] = '\n';
}

void LineLog::event(uint64_t time_us, const char *word) {
  if (!file_) return;
  reserve(64);
  put_decimal(time_us);
  buffer_[used_++] = ' ';
  for (const char *c = word; *c; ++c) buffer_[used_++] = *c;
  buffer_[used_++] = '\n';
}

bool LineLog::close(std::string &error) {
  if (!file_) return true;
  flush();
  file_ = nullptr;
  if (output_.commit()) return true;
  error = output_.error();
  return false;
}
