#include "targets/host/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "screens/high_score.h"
#include "targets/host/output_file.h"
#include "targets/host/regular_file.h"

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

// The record's first count bytes; a failing read leaves the buffer as it
// was, and a short file replaces only its start.
Read read_record(const std::string &path, void *buffer, uint16_t count, size_t &got) {
  std::vector<uint8_t> bytes;
  int error;
  got = 0;
  switch (read_regular_file(path, count, bytes, error, Longer::Cut)) {
    case FileRead::Done:
      got = bytes.size();
      if (got > 0) std::memcpy(buffer, bytes.data(), got);
      return Read::Done;
    case FileRead::Missing:
      return Read::Missing;
    case FileRead::NotAFile:
      return Read::NotAFile;
    case FileRead::TooLong:
    case FileRead::Failed:
      break;
  }
  return Read::Failed;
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
// target, so a failure at any step leaves the previous file as it was; the
// bytes are on the disk before the name holds them.
bool replace_file(const std::string &path, const void *buffer, uint16_t count) {
  OutputFile file;
  return file.open(path, OutputFile::Writes::Direct, OutputFile::Sync::Yes) &&
         file.write(buffer, count) && file.commit();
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
    const Read read = read_record(path, now, sizeof now, got);
    if (read == Read::NotAFile) return RecordSave::NotAFile;
    if (read == Read::Done && score_of(now, got) >= score) return RecordSave::KeptBetter;
  }
  return replace_file(path, buffer, count) ? RecordSave::Saved : RecordSave::Failed;
}

}  // namespace

bool read_record_file(const std::string &path, void *buffer, uint16_t count) {
  const std::string file = followed(path);
  size_t got;
  const Read read = read_record(file, buffer, count, got);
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
