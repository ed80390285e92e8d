/*
 * Carries one output from open to commit or abandon, with temp_ telling the two routes apart: it
 * names the file to be renamed, or is empty when the target is written in place. Bytes go either
 * through write or through the stdio stream, as open was told. The first error of write is kept,
 * so later writes fail too and commit skips the rename.
 */
#include "targets/host/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "targets/host/temporary_files.h"

bool OutputFile::fail(int error_number) {
  error_ = std::strerror(error_number);
  return false;
}

void OutputFile::forget_temporary() {
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    untrack_temporary(temp_.c_str());
    temp_.clear();
  }
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = -1;
}

bool OutputFile::open(const std::string &path, Writes writes, Sync sync) {
  abandon();
  path_ = path;
  sync_ = sync;
  write_error_ = 0;
  error_.clear();
  struct stat st;
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return fail(EISDIR);
  if (exists && !S_ISREG(st.st_mode)) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ < 0) return fail(errno);
  } else {
    temp_ = path + ".XXXXXX";
    fd_ = ::mkstemp(temp_.data());
    if (fd_ < 0) {
      const int e = errno;
      // No file was made, so the template must not be left for forget_temporary to unlink.
      temp_.clear();
      return fail(e);
    }
    track_temporary(temp_.c_str());
    // Locked until it is renamed or removed, through a descriptor of its
    // own that outlives the writing one, so that a run clearing the
    // leftovers of killed ones (folder_lock.h) never takes a live file.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) lock_fd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    // The mode a new file would get (or the old file's): mkstemp makes 0600.
    mode_t mode = exists ? st.st_mode & 07777 : 0;
    if (!exists) {
      // umask can only be read by setting it, so it is put back at once; a mask of 022 gives 0644.
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    if (::fchmod(fd_, mode) != 0) {
      const int e = errno;
      abandon();
      return fail(e);
    }
  }
  if (writes == Writes::Stream) {
    file_ = ::fdopen(fd_, "wb");
    if (!file_) {
      const int e = errno;
      abandon();
      return fail(e);
    }
  }
  return true;
}

bool OutputFile::write(const void *bytes, size_t count) {
  if (fd_ < 0 || file_) return false;
  const auto *b = static_cast<const unsigned char *>(bytes);
  while (count > 0 && write_error_ == 0) {
    const ssize_t n = ::write(fd_, b, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing counts as a full disk, or the loop might never end.
      write_error_ = n < 0 ? errno : ENOSPC;
    } else {
      b += n;
      count -= static_cast<size_t>(n);
    }
  }
  return write_error_ == 0 || fail(write_error_);
}

bool OutputFile::commit() {
  if (fd_ < 0) {
    if (error_.empty()) error_ = "not open";
    return false;
  }
  int e = write_error_;
  // ferror catches a stream write that failed earlier, when errno may no longer say why; EIO
  // stands in for 0.
  if (file_ && e == 0 && (std::fflush(file_) != 0 || std::ferror(file_))) e = errno ? errno : EIO;
  if (e == 0 && sync_ == Sync::Yes && ::fsync(fd_) != 0) e = errno;
  const int closed = file_ ? std::fclose(file_) : ::close(fd_);
  if (closed != 0 && e == 0) e = errno;
  file_ = nullptr;
  fd_ = -1;
  if (e == 0 && !temp_.empty()) {
    if (::rename(temp_.c_str(), path_.c_str()) != 0) {
      e = errno;
    } else {
      untrack_temporary(temp_.c_str());
      temp_.clear();
    }
  }
  // After a rename temp_ is empty, so this only drops the lock; after a failure it removes the
  // temporary file too.
  forget_temporary();
  return e == 0 ? true : fail(e);
}

void OutputFile::abandon() {
  if (file_)
    std::fclose(file_);
  else if (fd_ >= 0)
    ::close(fd_);
  file_ = nullptr;
  fd_ = -1;
  forget_temporary();
}
