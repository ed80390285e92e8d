#include "targets/host/files/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "targets/host/files/temporary_files.h"

namespace {

// A file of a name beside path that nothing has yet (see
// TemporaryNameLetters), made with mode
// less the process's umask as any new file is. The umask is the kernel's to
// apply: reading it means setting it, for every thread at once.
int make_temporary(const std::string &path, mode_t mode, std::string &name) {
  static std::atomic<uint64_t> made{0};
  timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  uint64_t seed = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
                  (static_cast<uint64_t>(::getpid()) << 16);
  for (int tries = 0; tries < 1000; ++tries) {
    // splitmix64: a name from each step, different however close the steps.
    uint64_t z = seed += 0x9E3779B97F4A7C15u + (made.fetch_add(1) << 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    name = path + '.';
    constexpr size_t letters = sizeof TemporaryLetters - 1;
    for (size_t i = 0; i < TemporaryNameLetters; ++i, z /= letters)
      name += TemporaryLetters[z % letters];
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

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
    // A new file's mode, or first the player's alone, then the old file's.
    fd_ = make_temporary(path, exists ? 0600 : 0666, temp_);
    if (fd_ < 0) {
      const int e = errno;
      temp_.clear();
      return fail(e);
    }
    track_temporary(temp_.c_str());
    // Locked until it is renamed or removed, through a descriptor of its
    // own that outlives the writing one, so that a run clearing the
    // leftovers of killed ones (folder_lock.h) never takes a live file.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) lock_fd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (exists && ::fchmod(fd_, st.st_mode & 07777) != 0) {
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
  if (file_ && e == 0) {
    // A write through the stream that failed before set errno then; what
    // errno holds now is whichever call failed last.
    errno = 0;
    if (std::fflush(file_) != 0)
      e = errno ? errno : EIO;
    else if (std::ferror(file_))
      e = EIO;
  }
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
