/*
 * Opens the path, checks through the open descriptor that it is a regular file, then reads it up
 * to the caller's bound; only a result of Done comes with bytes.
 */
#include "targets/host/files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

FileRead read_regular_file(const std::string &path, size_t max_bytes, std::vector<uint8_t> &bytes,
                           int &error, Longer longer) {
  bytes.clear();
  error = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    // ENXIO: a socket, or a device with nothing behind it.
    if (error == ENXIO) return FileRead::NotAFile;
    return error == ENOENT ? FileRead::Missing : FileRead::Failed;
  }
  struct stat st;
  FileRead result = FileRead::Done;
  // Asked of the descriptor, not the path, so the file judged is the one read even if the name is
  // replaced meanwhile. A directory opens read-only without error, so it is this check that turns
  // it away.
  if (::fstat(fd, &st) != 0) {
    error = errno;
    result = FileRead::Failed;
  } else if (!S_ISREG(st.st_mode)) {
    result = FileRead::NotAFile;
  } else if (static_cast<uint64_t>(st.st_size) > max_bytes && longer == Longer::Refused) {
    result = FileRead::TooLong;
  }
  // As many bytes as fstat gave, or fewer should the file shrink meanwhile.
  size_t got = 0;
  if (result == FileRead::Done) {
    bytes.resize(std::min(static_cast<uint64_t>(st.st_size), uint64_t{max_bytes}));
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = errno;
        result = FileRead::Failed;
      }
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
  }
  ::close(fd);
  // Drops the unfilled tail of a file that shrank, and every byte when a read failed halfway.
  bytes.resize(result == FileRead::Done ? got : 0);
  return result;
}
