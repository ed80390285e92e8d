#include "targets/host/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool OutputFile::fail(int error_number) {
  error_ = std::strerror(error_number);
  return false;
}

bool OutputFile::open(const std::string &path) {
  abandon();
  path_ = path;
  temp_.clear();
  error_.clear();
  struct stat st;
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return fail(EISDIR);
  if (exists && !S_ISREG(st.st_mode)) {
    file_ = std::fopen(path.c_str(), "wb");
    return file_ ? true : fail(errno);
  }
  temp_ = path + ".XXXXXX";
  const int fd = ::mkstemp(temp_.data());
  if (fd < 0) {
    temp_.clear();
    return fail(errno);
  }
  // The mode a new file would get (or the old file's): mkstemp makes 0600.
  mode_t mode = exists ? st.st_mode & 07777 : 0;
  if (!exists) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  file_ = ::fchmod(fd, mode) == 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!file_) {
    const int e = errno;
    ::close(fd);
    ::unlink(temp_.c_str());
    temp_.clear();
    return fail(e);
  }
  return true;
}

bool OutputFile::commit() {
  if (!file_) {
    if (error_.empty()) error_ = "not open";
    return false;
  }
  bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
  int e = ok ? 0 : (errno ? errno : EIO);
  if (std::fclose(file_) != 0 && ok) {
    ok = false;
    e = errno;
  }
  file_ = nullptr;
  if (ok && !temp_.empty() && ::rename(temp_.c_str(), path_.c_str()) != 0) {
    ok = false;
    e = errno;
  }
  if (!ok && !temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  return ok ? true : fail(e);
}

void OutputFile::abandon() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}
