// The one way the hosted program replaces a file (the outputs, the
// recording, the high-score record): the bytes go into a temporary file
// beside the name, which is renamed over the name only once it is whole, so
// a failure leaves nothing half-written under the name (and an older file
// of that name as it was). The new file keeps the old one's mode, or gets
// the one a new file would. A name that is a device or a FIFO (/dev/stdout,
// /dev/null) is written as it stands; a directory is refused. While a
// temporary file stands, temporary_files.h has its name, so that a signal
// that ends the run takes it away, and the file is locked (flock), so that
// what a killed run left can be told from what a live one is writing.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// A temporary file's name: the name it is for, a dot and this many of
// TemporaryLetters, by which the leftovers of killed runs are found
// (folder_lock.h).
inline constexpr size_t TemporaryNameLetters = 6;
inline constexpr char TemporaryLetters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

class OutputFile {
 public:
  // How the bytes go in: through a stdio stream (stream()), or through
  // write(), straight to the descriptor.
  enum class Writes { Stream, Direct };
  // Whether commit waits until the bytes are on the disk (fsync) before the
  // name holds them: for a file that is the player's only copy.
  enum class Sync { No, Yes };

  OutputFile() = default;
  ~OutputFile() { abandon(); }
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  // False when it cannot be made; error() says why.
  bool open(const std::string &path, Writes writes = Writes::Stream, Sync sync = Sync::No);
  // Null unless opened for a stream, and after commit or abandon.
  std::FILE *stream() const { return file_; }
  // All of the bytes, for a file opened for Direct writes. False when the
  // disk took less, with error() saying why; commit then fails.
  bool write(const void *bytes, size_t count);
  // Ends the writing: flushed, closed and put under its name. False when any
  // of that (or a write before) failed; nothing is then left under the name.
  bool commit();
  // Ends the writing without a file: the temporary one goes.
  void abandon();
  const std::string &error() const { return error_; }

 private:
  bool fail(int error_number);
  void forget_temporary();

  std::string path_, temp_;  // temp_ empty when written in place
  int fd_ = -1;
  int lock_fd_ = -1;           // holds the temporary file's lock until the rename
  std::FILE *file_ = nullptr;  // over fd_ when writing through a stream
  Sync sync_ = Sync::No;
  int write_error_ = 0;
  std::string error_;
};
