// The read of a file the program only reads: what it gives for each kind of
// file, its bound, and a read that a signal interrupts. read() is wrapped at
// link time (-Wl,--wrap, see tests/CMakeLists.txt) so a test can make it
// fail once.
#include "targets/host/files/regular_file.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "screens/high_score.h"
#include "support/temp_folder.h"
#include "targets/host/files/record_file.h"

namespace fs = std::filesystem;

// Calls of read() that are to fail with EINTR before the real one runs.
int interrupted_reads = 0;

extern "C" {
ssize_t __real_read(int fd, void *bytes, size_t count);
ssize_t __wrap_read(int fd, void *bytes, size_t count) {
  if (interrupted_reads > 0) {
    --interrupted_reads;
    errno = EINTR;
    return -1;
  }
  return __real_read(fd, bytes, count);
}
}

namespace {

class RegularFile : public testing::Test {
 protected:
  void TearDown() override { interrupted_reads = 0; }
  fs::path put(const std::string &name, const std::string &bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return dir_ / name;
  }
  TempFolder temp_{"krambolo-regular"};
  const fs::path dir_ = temp_.path();
};

TEST_F(RegularFile, ReadsOnlyARegularFileWithinItsBoundAndNeverBlocks) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  fs::create_directory(dir_ / "folder");
  fs::create_symlink("five", dir_ / "link");
  put("five", "12345");
  struct Row {
    std::string path;
    size_t bound;
    Longer longer;
    FileRead result;
    std::string bytes;
  };
  const Row rows[] = {
      {(dir_ / "five").string(), 5, Longer::Refused, FileRead::Done, "12345"},
      {(dir_ / "five").string(), 4, Longer::Refused, FileRead::TooLong, ""},
      {(dir_ / "five").string(), 3, Longer::Cut, FileRead::Done, "123"},
      {(dir_ / "link").string(), 9, Longer::Refused, FileRead::Done, "12345"},
      {(dir_ / "none").string(), 9, Longer::Refused, FileRead::Missing, ""},
      {(dir_ / "fifo").string(), 9, Longer::Refused, FileRead::NotAFile, ""},
      {(dir_ / "folder").string(), 9, Longer::Refused, FileRead::NotAFile, ""},
      {"/dev/zero", 9, Longer::Cut, FileRead::NotAFile, ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.path + " within " + std::to_string(row.bound));
    std::vector<uint8_t> bytes = {1, 2};
    int error;
    EXPECT_EQ(read_regular_file(row.path, row.bound, bytes, error, row.longer), row.result);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), row.bytes);
  }
}

// A signal that arrives while the record is read (a resize, a child ending)
// is no failure: the read goes on.
TEST_F(RegularFile, AnInterruptedReadIsTriedAgain) {
  HighScoreRecord record;
  make_record(record, 321);
  put("krambolo.hig", std::string(reinterpret_cast<const char *>(&record), sizeof record));
  HighScoreRecord loaded;
  make_record(loaded, 0);
  interrupted_reads = 2;
  EXPECT_TRUE(read_record_file((dir_ / "krambolo.hig").string(), &loaded, sizeof loaded));
  EXPECT_EQ(interrupted_reads, 0);
  EXPECT_TRUE(verify_record(loaded));
  EXPECT_EQ(record_score(loaded), 321u);
}

}  // namespace
