#include "targets/host/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "screens/high_score.h"
#include "targets/host/host_platform.h"

namespace {

// The file a path names once every symbolic link on its last part is
// followed (as open would, up to its own limit of 40).
std::string followed(const std::string &path) {
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    char target[4096];
    const ssize_t n = ::readlink(at.c_str(), target, sizeof target - 1);
    if (n < 0) return at;
    target[n] = '\0';
    if (target[0] == '/') {
      at = target;
    } else {
      const size_t slash = at.rfind('/');
      at = (slash == std::string::npos ? std::string() : at.substr(0, slash + 1)) + target;
    }
  }
  return at;
}

std::string folder_of(const std::string &path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

enum class Read { Done, Missing, NotAFile, Failed };

// Never blocks (a FIFO) and never reads from anything but a regular file.
// got: how many bytes the file gave.
Read read_regular(const std::string &path, void *buffer, uint16_t count, size_t &got) {
  got = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Read::Missing;
    return errno == ELOOP || errno == ENXIO ? Read::NotAFile : Read::Failed;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Read::NotAFile;
  }
  // Read into a scratch buffer first, so a failing read leaves the caller's
  // buffer as it was; a short file replaces only the start.
  unsigned char scratch[65536];
  bool ok = true;
  while (got < count) {
    const ssize_t n = ::read(fd, scratch + got, count - got);
    if (n < 0) ok = false;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (!ok) return Read::Failed;
  std::memcpy(buffer, scratch, got);
  return Read::Done;
}

void not_a_file(const std::string &path) {
  std::fprintf(stderr, "krambolo: %s is not a regular file: the high score is not kept there\n",
               path.c_str());
}

// The score a record's bytes hold, or -1 when they are no whole record.
int64_t score_of(const void *bytes, size_t count) {
  HighScoreRecord record;
  if (count != sizeof record) return -1;
  std::memcpy(&record, bytes, sizeof record);
  return verify_record(record) ? int64_t{record_score(record)} : -1;
}

// Writes to a temporary file beside the target and renames it over the
// target, so a failure at any step leaves the previous file as it was.
bool replace_file(const std::string &path, const void *buffer, uint16_t count) {
  char temp[4096];
  if (std::snprintf(temp, sizeof temp, "%s.XXXXXX", path.c_str()) >= static_cast<int>(sizeof temp))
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
  if (!ok || ::rename(temp, path.c_str()) != 0) {
    ::unlink(temp);
    return false;
  }
  return true;
}

// Held while the record is re-read and replaced; another game saving into
// the same folder waits for it. Without a folder to lock (none readable),
// the save goes on unlocked.
class FolderLock {
 public:
  explicit FolderLock(const std::string &folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0) {
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock &) = delete;
  FolderLock &operator=(const FolderLock &) = delete;

 private:
  int fd_;
};

RecordSave save_locked(const std::string &path, const void *buffer, uint16_t count) {
  struct stat st;
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return RecordSave::NotAFile;
  // DOS refuses to create over a read-only file, but a rename replaces any
  // file the directory lets it: a file without write permission (for anyone,
  // since root ignores the bits) is read-only here and stays as it is.
  if (exists && ((st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0))
    return RecordSave::ReadOnly;
  const int64_t score = score_of(buffer, count);
  if (exists && score >= 0) {
    unsigned char now[sizeof(HighScoreRecord)];
    size_t got;
    const Read read = read_regular(path, now, sizeof now, got);
    if (read == Read::NotAFile) return RecordSave::NotAFile;
    if (read == Read::Done && score_of(now, got) >= score) return RecordSave::KeptBetter;
  }
  return replace_file(path, buffer, count) ? RecordSave::Saved : RecordSave::Failed;
}

}  // namespace

bool read_record_file(const std::string &path, void *buffer, uint16_t count) {
  const std::string file = followed(path);
  size_t got;
  const Read read = read_regular(file, buffer, count, got);
  if (read == Read::NotAFile) not_a_file(path);
  return read == Read::Done;
}

RecordSave save_record_file(const std::string &path, const void *buffer, uint16_t count) {
  const std::string file = followed(path);
  RecordSave saved;
  {
    const FolderLock lock(folder_of(file));
    saved = save_locked(file, buffer, count);
  }
  switch (saved) {
    case RecordSave::Saved:
      break;
    case RecordSave::KeptBetter:
      std::fprintf(stderr, "krambolo: %s already holds a better high score; it stays\n",
                   path.c_str());
      break;
    case RecordSave::NotAFile:
      not_a_file(path);
      break;
    case RecordSave::ReadOnly:
    case RecordSave::Failed:
      std::fprintf(stderr, "krambolo: cannot save the high score to %s; the old one stays\n",
                   path.c_str());
      break;
  }
  return saved;
}

bool HostPlatform::read_whole_file(const char *name, void *buffer, uint16_t count) {
  return read_record_file(name, buffer, count);
}

void HostPlatform::write_whole_file(const char *name, const void *buffer, uint16_t count) {
  save_record_file(name, buffer, count);
}
