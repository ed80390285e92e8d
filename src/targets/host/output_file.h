// A file that a run writes under the name it was asked for: into a
// temporary file beside it, renamed over the name only once it is whole, so
// a failure leaves nothing half-written under the name (and an older file
// of that name as it was). A name that is a device or a FIFO (/dev/stdout,
// /dev/null) is written as it stands; a directory is refused.
#pragma once

#include <cstdio>
#include <string>

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() { abandon(); }
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  // False when it cannot be made; error() says why.
  bool open(const std::string &path);
  // Null until open succeeds and after commit or abandon.
  std::FILE *stream() const { return file_; }
  // Ends the writing: flushed, closed and put under its name. False when any
  // of that (or a write before) failed; nothing is then left under the name.
  bool commit();
  // Ends the writing without a file: the temporary one goes.
  void abandon();
  const std::string &error() const { return error_; }

 private:
  bool fail(int error_number);

  std::string path_, temp_;  // temp_ empty when written in place
  std::FILE *file_ = nullptr;
  std::string error_;
};
