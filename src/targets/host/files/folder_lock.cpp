/*
 * Takes an exclusive flock on a directory by asking repeatedly, and clears away temporary files
 * whose writers are gone. The two halves meet in the caller, which holds the folder's lock while
 * the removal runs; the removal does not check this itself. Each temporary file carries a lock of
 * its own, tested separately.
 */
#include "targets/host/files/folder_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "targets/host/files/output_file.h"

namespace {

// Monotonic, so setting the system clock neither stretches nor cuts a wait.
uint64_t now_ms() {
  timespec t;
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000 + static_cast<uint64_t>(t.tv_nsec) / 1000000;
}

// What follows the name and its dot in a temporary file's name.
bool temporary_letters(const char *c) {
  // Both tests are needed: in "aB3dE9.bak" the leading run is six letters too.
  return std::strlen(c) == TemporaryNameLetters &&
         std::strspn(c, TemporaryLetters) == TemporaryNameLetters;
}

}  // namespace

std::string folder_of(const std::string &path) {
  const size_t slash = path.rfind('/');
  // "a/b" gives "a", and "/b" gives "/" rather than an empty string.
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

FolderLock::FolderLock(const std::string &folder, const LockWait &wait)
    : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (fd_ < 0) {
    outcome_ = Outcome::None;
    return;
  }
  const uint64_t start = now_ms();
  // Asks without blocking, so the stop flag and the deadline are looked at between tries. Success
  // leaves the outcome at its initial Held.
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      outcome_ = Outcome::None;
      return;
    }
    if (wait.stop && *wait.stop) {
      outcome_ = Outcome::Stopped;
      return;
    }
    // A timeout of 0 still gets one try.
    if (now_ms() - start >= static_cast<uint64_t>(wait.timeout_ms)) {
      outcome_ = Outcome::Locked;
      return;
    }
    const timespec pause = {0, 10 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
}

FolderLock::~FolderLock() {
  // Closing also releases the lock, if it was had.
  if (fd_ >= 0) ::close(fd_);
}

void remove_leftovers(const std::string &file) {
  const size_t slash = file.rfind('/');
  const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  DIR *dir = ::opendir(folder_of(file).c_str());
  if (!dir) return;
  const int at = ::dirfd(dir);
  while (const dirent *entry = ::readdir(dir)) {
    const char *n = entry->d_name;
    // The length test comes first, so the byte after the name can be read. For "krambolo.hig",
    // byte 12 must be the dot and the letters start at 13.
    if (std::strlen(n) <= name.size() || name.compare(0, name.size(), n, name.size()) != 0 ||
        n[name.size()] != '.' || !temporary_letters(n + name.size() + 1))
      continue;
    // Looked at before it is opened, so that no device is ever opened.
    struct stat named;
    if (::fstatat(at, n, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid())
      continue;
    // Should a FIFO or link take the name meanwhile, the open neither waits nor follows it.
    const int fd = ::openat(at, n, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened;
    // A live run's file is locked; the lock is had only once its run is
    // gone. The name must still be the file that was locked.
    if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(at, n, &named, AT_SYMLINK_NOFOLLOW) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino)
      ::unlinkat(at, n, 0);
    ::close(fd);
  }
  ::closedir(dir);
}
