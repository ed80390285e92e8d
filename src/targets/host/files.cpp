// Whole-file access on a hosted system.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "targets/host/host_platform.h"

bool read_host_file(const char *name, void *buffer, uint16_t count) {
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // Read into a scratch buffer first, so a failing read leaves the caller's
  // buffer as it was; a short file replaces only the start.
  unsigned char scratch[65536];
  size_t got = 0;
  while (ok && got < count) {
    const ssize_t n = ::read(fd, scratch + got, count - got);
    if (n < 0) ok = false;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (ok) std::memcpy(buffer, scratch, got);
  return ok;
}

// Writes to a temporary file beside the target and renames it over the
// target, so a failure at any step leaves the previous file as it was.
bool save_host_file(const char *name, const void *buffer, uint16_t count) {
  // DOS refuses to create over a read-only file, but a rename replaces any
  // file the directory lets it: a file without write permission (for anyone,
  // since root ignores the bits) is read-only here and stays as it is.
  struct stat st;
  if (::stat(name, &st) == 0 && S_ISREG(st.st_mode) &&
      ((st.st_mode & 0222) == 0 || ::access(name, W_OK) != 0))
    return false;
  char temp[4096];
  if (std::snprintf(temp, sizeof temp, "%s.XXXXXX", name) >= static_cast<int>(sizeof temp))
    return false;
  const int fd = ::mkstemp(temp);
  if (fd < 0) return false;
  const auto *bytes = static_cast<const unsigned char *>(buffer);
  size_t done = 0;
  bool ok = true;
  while (ok && done < count) {
    const ssize_t n = ::write(fd, bytes + done, count - done);
    if (n <= 0)
      ok = false;
    else
      done += static_cast<size_t>(n);
  }
  ok = ok && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp, name) != 0) {
    ::unlink(temp);
    return false;
  }
  return true;
}

bool HostPlatform::read_whole_file(const char *name, void *buffer, uint16_t count) {
  return read_host_file(name, buffer, count);
}

void HostPlatform::write_whole_file(const char *name, const void *buffer, uint16_t count) {
  save_host_file(name, buffer, count);
}
