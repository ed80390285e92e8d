// A save that fails at any step leaves the previous record byte for byte and
// no temporary file, and its line names the step's own reason: every system
// call of the save made to fail in turn, as a full disk or a broken rename
// would. The calls are wrapped at link time
// (-Wl,--wrap, see tests/CMakeLists.txt): each goes to the real one unless a
// test put a fault in its place.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>

#include "screens/high_score.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

// The save's calls, as the faults below replace them; null: the real call.
struct FileCalls {
  int (*make_temporary)(const char *name);  // open(name, O_CREAT | ...)
  ssize_t (*write)(int fd, const void *bytes, size_t count);
  int (*set_mode)(int fd, mode_t mode);  // fchmod
  int (*sync)(int fd);                   // fsync
  int (*close)(int fd);
  int (*rename)(const char *from, const char *to);
};
FileCalls faults;

// The names are the linker's: --wrap=f sends every call of f to __wrap_f and
// makes the real one __real_f.
extern "C" {
int __real_open(const char *name, int flags, ...);
ssize_t __real_write(int fd, const void *bytes, size_t count);
int __real_fchmod(int fd, mode_t mode);
int __real_fsync(int fd);
int __real_close(int fd);
int __real_rename(const char *from, const char *to);

int __wrap_open(const char *name, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list more;
    va_start(more, flags);
    mode = va_arg(more, mode_t);
    va_end(more);
  }
  if ((flags & O_CREAT) && faults.make_temporary) return faults.make_temporary(name);
  return __real_open(name, flags, mode);
}
ssize_t __wrap_write(int fd, const void *bytes, size_t count) {
  return faults.write ? faults.write(fd, bytes, count) : __real_write(fd, bytes, count);
}
int __wrap_fchmod(int fd, mode_t mode) {
  return faults.set_mode ? faults.set_mode(fd, mode) : __real_fchmod(fd, mode);
}
int __wrap_fsync(int fd) { return faults.sync ? faults.sync(fd) : __real_fsync(fd); }
int __wrap_close(int fd) { return faults.close ? faults.close(fd) : __real_close(fd); }
int __wrap_rename(const char *from, const char *to) {
  return faults.rename ? faults.rename(from, to) : __real_rename(from, to);
}
}

namespace {

int writes_done = 0;

int no_temporary(const char *) {
  errno = ENOSPC;
  return -1;
}
ssize_t full_at_once(int, const void *, size_t) {
  errno = ENOSPC;
  return -1;
}
// Three bytes fit, then the disk is full.
ssize_t full_after_three(int fd, const void *bytes, size_t count) {
  if (writes_done++ == 0) return __real_write(fd, bytes, count < 3 ? count : 3);
  errno = ENOSPC;
  return -1;
}
ssize_t no_progress(int, const void *, size_t) { return 0; }
int mode_refused(int, mode_t) {
  errno = EPERM;
  return -1;
}
int sync_fails(int) {
  errno = EIO;
  return -1;
}
// The descriptor is gone, as on Linux, but the data may not be on disk.
int close_fails(int fd) {
  __real_close(fd);
  errno = EIO;
  return -1;
}
int rename_fails(const char *, const char *) {
  errno = EXDEV;
  return -1;
}

struct Fault {
  const char *name;
  void (*inject)(FileCalls &calls);
  int reason;  // the errno the player's line names
};

void PrintTo(const Fault &f, std::ostream *os) { *os << f.name; }

const Fault Faults[] = {
    {"NoTemporaryFile", [](FileCalls &c) { c.make_temporary = no_temporary; }, ENOSPC},
    {"DiskFullAtOnce", [](FileCalls &c) { c.write = full_at_once; }, ENOSPC},
    {"DiskFullAfterThreeBytes", [](FileCalls &c) { c.write = full_after_three; }, ENOSPC},
    {"WriteMakesNoProgress", [](FileCalls &c) { c.write = no_progress; }, ENOSPC},
    {"ModeRefused", [](FileCalls &c) { c.set_mode = mode_refused; }, EPERM},
    {"SyncFails", [](FileCalls &c) { c.sync = sync_fails; }, EIO},
    {"CloseFails", [](FileCalls &c) { c.close = close_fails; }, EIO},
    {"RenameFails", [](FileCalls &c) { c.rename = rename_fails; }, EXDEV},
};

std::string bytes_of(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> names_in(const fs::path &dir) {
  std::set<std::string> names;
  for (const auto &e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// A fresh folder with a record of 1234 as the current directory.
class SaveFaults : public testing::TestWithParam<Fault> {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(dir_);
    HighScoreRecord old;
    make_record(old, 1234);
    std::ofstream(dir_ / "krambolo.hig", std::ios::binary)
        .write(reinterpret_cast<const char *>(&old), sizeof old);
    old_bytes_ = bytes_of(dir_ / "krambolo.hig");
    writes_done = 0;
  }
  void TearDown() override {
    faults = {};
    fs::current_path(previous_);
  }

  TempFolder temp_{"krambolo-save"};
  const fs::path dir_ = temp_.path();
  fs::path previous_;
  std::string old_bytes_;
};

TEST_P(SaveFaults, TheOldRecordSurvivesAndNoTemporaryFileIsLeft) {
  testing::internal::CaptureStderr();  // before the fault: it makes a file of its own
  GetParam().inject(faults);
  HighScoreRecord record;
  save_high_score(record, 5000);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(std::string(": ") + std::strerror(GetParam().reason) + "; the old one stays"),
            std::string::npos)
      << said;
  EXPECT_EQ(bytes_of(dir_ / "krambolo.hig"), old_bytes_);
  EXPECT_EQ(names_in(dir_), std::set<std::string>{"krambolo.hig"});
  HighScoreRecord loaded;
  load_high_score(loaded);
  EXPECT_EQ(record_score(loaded), 1234u);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, SaveFaults, testing::ValuesIn(Faults),
                         [](const testing::TestParamInfo<Fault> &info) {
                           return std::string(info.param.name);
                         });

// The same folder without a fault: the new record replaces the old one.
class SaveWithoutFault : public SaveFaults {};

TEST_F(SaveWithoutFault, ReplacesTheRecordAndLeavesNothingElse) {
  HighScoreRecord record;
  save_high_score(record, 5000);
  EXPECT_EQ(names_in(dir_), std::set<std::string>{"krambolo.hig"});
  HighScoreRecord loaded;
  load_high_score(loaded);
  EXPECT_EQ(record_score(loaded), 5000u);
}

}  // namespace
