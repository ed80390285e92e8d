#include "targets/host/files/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "screens/high_score.h"
#include "targets/host/files/output_file.h"
#include "targets/host/files/regular_file.h"

int64_t record_score_of(const void *bytes, size_t count) {
  HighScoreRecord record;
  if (count != sizeof record) return -1;
  std::memcpy(&record, bytes, sizeof record);
  return verify_record(record) ? int64_t{record_score(record)} : -1;
}

namespace {

// Whether the path's last part is a symbolic link that another user made:
// the record is never read or written through one (in a shared folder it
// may name any file of the player's).
bool foreign_link(const std::string &path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && st.st_uid != ::geteuid();
}

// The file the kernel opened, by the name it knows it under: what a link
// names once the kernel has followed it under its own rules.
bool name_of(int fd, std::string &name) {
  char proc[64], target[4096];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(proc, target, sizeof target - 1);
  if (n <= 0 || target[0] != '/') return false;
  name.assign(target, static_cast<size_t>(n));
  return true;
}

// The record's first count bytes; a failing read leaves the buffer as it
// was, and a short file replaces only its start. Never TooLong: a longer
// file gives its first count bytes.
FileRead read_record(const std::string &path, void *buffer, uint16_t count, size_t &got) {
  std::vector<uint8_t> bytes;  // empty unless Done
  int error;
  const FileRead read = read_regular_file(path, count, bytes, error, Longer::Cut);
  got = bytes.size();
  if (got > 0) std::memcpy(buffer, bytes.data(), got);
  return read;
}

// Whether the fault has not been told yet of what stands at the path now
// (the file a link names, or the link itself): the read tells it, and a
// save that finds the same thing in the same place says no more. What is
// put there meanwhile is told anew.
enum class Fault { NotAFile, NotYours };
bool untold(Fault fault, const std::string &path) {
  struct stat st;
  const int found =
      fault == Fault::NotYours ? ::lstat(path.c_str(), &st) : ::stat(path.c_str(), &st);
  if (found != 0) return true;
  // The kind too: what is made in place of a removed file may get its
  // number.
  struct Told {
    Fault fault;
    std::string path;
    dev_t device;
    ino_t inode;
    mode_t kind;
  };
  static std::vector<Told> told;
  const mode_t kind = st.st_mode & S_IFMT;
  for (const Told &t : told)
    if (t.fault == fault && t.path == path && t.device == st.st_dev && t.inode == st.st_ino &&
        t.kind == kind)
      return false;
  told.push_back({fault, path, st.st_dev, st.st_ino, kind});
  return true;
}

// Writes to a temporary file beside the target and renames it over the
// target, so a failure at any step leaves the previous file as it was; the
// bytes are on the disk before the name holds them.
// why: the reason of a failure.
bool replace_file(const std::string &path, const void *buffer, uint16_t count, std::string &why) {
  OutputFile file;
  if (file.open(path, OutputFile::Writes::Direct, OutputFile::Sync::Yes) &&
      file.write(buffer, count) && file.commit())
    return true;
  why = file.error().empty() ? std::strerror(EIO) : file.error();
  return false;
}

// Which file a save replaces: the path itself, or for a link of the
// player's own, the file the kernel opens through it, under its own rules
// for links (made, empty, when the link names no file yet).
struct Target {
  std::string file;
  bool made = false;  // the empty file was made for this save
};

RecordSave target_of(const std::string &path, Target &target, std::string &why) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
    target.file = path;
    return RecordSave::Saved;
  }
  if (st.st_uid != ::geteuid()) return RecordSave::NotYours;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    target.made = fd >= 0;
  }
  if (fd < 0) {
    why = std::strerror(errno);
    return RecordSave::Failed;
  }
  struct stat opened;
  const bool regular = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
  // The name must still be the file's (a file removed meanwhile has none).
  struct stat named_file;
  const bool named = regular && name_of(fd, target.file) &&
                     ::lstat(target.file.c_str(), &named_file) == 0 &&
                     named_file.st_dev == opened.st_dev && named_file.st_ino == opened.st_ino;
  ::close(fd);
  if (!regular) return RecordSave::NotAFile;
  if (!named) why = "no name for the file the link names";
  return named ? RecordSave::Saved : RecordSave::Failed;
}

// The empty file a save made through a link goes again when the save did
// not fill it.
void unmake(const Target &target) {
  struct stat st;
  if (target.made && ::lstat(target.file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      st.st_size == 0)
    ::unlink(target.file.c_str());
}

// existed: whether a file stood under the name; why: the reason of a
// failure.
RecordSave save_locked(const std::string &path, const void *buffer, uint16_t count, bool &existed,
                       std::string &why) {
  struct stat st;
  const bool exists = ::lstat(path.c_str(), &st) == 0;
  existed = exists;
  if (exists && !S_ISREG(st.st_mode)) return RecordSave::NotAFile;
  // DOS refuses to create over a read-only file, but a rename replaces any
  // file the directory lets it: a file without write permission (for anyone,
  // since root ignores the bits) is read-only here and stays as it is.
  if (exists && ((st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0))
    return RecordSave::ReadOnly;
  const int64_t score = record_score_of(buffer, count);
  if (exists && score >= 0) {
    unsigned char now[sizeof(HighScoreRecord)];
    size_t got;
    const FileRead read = read_record(path, now, sizeof now, got);
    if (read == FileRead::NotAFile) return RecordSave::NotAFile;
    const int64_t held = read == FileRead::Done ? record_score_of(now, got) : -1;
    if (held > score) return RecordSave::KeptBetter;
    if (held == score) return RecordSave::KeptEqual;
  }
  return replace_file(path, buffer, count, why) ? RecordSave::Saved : RecordSave::Failed;
}

}  // namespace

bool read_record_file(const std::string &path, void *buffer, uint16_t count) {
  if (foreign_link(path)) {
    tell_record_save(path, RecordSaved(RecordSave::NotYours));
    return false;
  }
  size_t got;
  const FileRead read = read_record(path, buffer, count, got);
  if (read == FileRead::NotAFile) tell_record_save(path, RecordSaved(RecordSave::NotAFile));
  return read == FileRead::Done;
}

RecordSaved save_record_file(const std::string &path, const void *buffer, uint16_t count,
                             const LockWait &wait) {
  Target target;
  RecordSaved saved;
  saved.outcome = target_of(path, target, saved.why);
  if (saved.outcome == RecordSave::Saved) {
    saved.folder = folder_of(target.file);
    // Without a lock to be had (no folder to open), the save goes on
    // unlocked.
    const FolderLock lock(saved.folder, wait);
    if (lock.outcome() == FolderLock::Outcome::Locked) saved.outcome = RecordSave::Locked;
    if (lock.outcome() == FolderLock::Outcome::Stopped) saved.outcome = RecordSave::Stopped;
    // Under the lock, no other save is writing a temporary file.
    if (lock.held()) remove_leftovers(target.file);
    if (saved.outcome == RecordSave::Saved)
      saved.outcome = save_locked(target.file, buffer, count, saved.existed, saved.why);
  }
  if (saved.outcome != RecordSave::Saved) unmake(target);
  return saved;
}

std::string record_save_line(const std::string &path, const RecordSaved &saved) {
  switch (saved.outcome) {
    case RecordSave::Saved:
      return {};
    case RecordSave::KeptBetter:
      return "krambolo: " + path + " already holds a better high score; it stays";
    case RecordSave::KeptEqual:
      return "krambolo: " + path + " already holds the same high score; it stays";
    case RecordSave::NotAFile:
      return "krambolo: " + path + " is not a regular file: the high score is not kept there";
    case RecordSave::NotYours:
      return "krambolo: " + path +
             " is a link that another user made: the high score is not kept there";
    case RecordSave::Locked:
      return "krambolo: another program keeps " + saved.folder +
             " locked: the high score is not saved";
    case RecordSave::Stopped:
      return "krambolo: ended while waiting for the lock on " + saved.folder +
             ": the high score is not saved";
    case RecordSave::ReadOnly:
      return "krambolo: cannot save the high score to " + path +
             ": it is read-only; the old one stays";
    case RecordSave::Failed:
      return "krambolo: cannot save the high score to " + path + ": " + saved.why +
             (saved.existed ? "; the old one stays" : "");
  }
  return {};
}

void tell_record_save(const std::string &path, const RecordSaved &saved) {
  if (saved.outcome == RecordSave::NotAFile && !untold(Fault::NotAFile, path)) return;
  if (saved.outcome == RecordSave::NotYours && !untold(Fault::NotYours, path)) return;
  const std::string line = record_save_line(path, saved);
  if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
}
