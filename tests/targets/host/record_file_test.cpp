// Two games saving into one record: a save re-reads the record under a lock
// on its folder and writes only a score that beats what the file holds then,
// so the game that started from an older record never replaces a better one.
#include "targets/host/files/record_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "screens/high_score.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class RecordFile : public testing::Test {
 protected:
  void put(uint32_t score) const {
    HighScoreRecord r;
    make_record(r, score);
    std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char *>(&r), sizeof r);
  }
  uint32_t held() const {
    HighScoreRecord r;
    make_record(r, 0);
    EXPECT_TRUE(read_record_file(path_, &r, sizeof r));
    EXPECT_TRUE(verify_record(r));
    return record_score(r);
  }
  // A save as the game makes it: the outcome, then its line.
  static RecordSave save(uint32_t score, const std::string &path) {
    HighScoreRecord r;
    make_record(r, score);
    const RecordSaved saved = save_record_file(path, &r, sizeof r);
    tell_record_save(path, saved);
    return saved.outcome;
  }
  size_t files() const {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  TempFolder temp_{"krambolo-record"};
  const fs::path dir_ = temp_.path();
  const std::string path_ = (dir_ / "krambolo.hig").string();
};

TEST_F(RecordFile, SavesOnlyAScoreThatBeatsWhatTheFileHoldsNow) {
  struct Row {
    uint32_t in_file;  // what the other game left
    uint32_t saved;
    RecordSave outcome;
    uint32_t after;
  };
  const Row rows[] = {
      {80, 40, RecordSave::KeptBetter, 80},
      {40, 40, RecordSave::KeptEqual, 40},
      {10, 40, RecordSave::Saved, 40},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.in_file);
    put(row.in_file);
    EXPECT_EQ(save(row.saved, path_), row.outcome);
    EXPECT_EQ(held(), row.after);
    EXPECT_EQ(files(), 1u);
  }
}

// The file a save leaves, written out by hand: the score's low and high
// words, little-endian, then each word XORed with its check constant
// (4B72h, 6D6Fh). Every record an older game left must still read.
TEST_F(RecordFile, ASavedRecordIsTheScoreAndItsCheckWordsLittleEndian) {
  ASSERT_EQ(save(0x00012345, path_), RecordSave::Saved);
  std::ifstream in(path_, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(bytes, (std::string{0x45, 0x23, 0x01, 0x00, 0x45 ^ 0x72, 0x23 ^ 0x4B, 0x01 ^ 0x6F,
                                0x00 ^ 0x6D}));
}

// Each outcome but a save is one line, in words that fit it: a record of
// the same score is no better one, and where there was no record, none
// "stays".
TEST_F(RecordFile, EachOutcomeIsOneLineInItsOwnWords) {
  struct Row {
    const char *name;
    int64_t in_file;  // -1: no file
    mode_t mode;
    std::string path;
    std::string says;
    const char *never;
  };
  const Row rows[] = {
      {"a better record", 80, 0644, path_, "already holds a better high score", "equal"},
      {"the same record", 40, 0644, path_, "already holds the same high score", "better"},
      {"a read-only record", 10, 0444, path_, "read-only; the old one stays", "No such"},
      {"a missing folder", -1, 0, (dir_ / "none/krambolo.hig").string(),
       "cannot save the high score to " + (dir_ / "none/krambolo.hig").string() +
           ": No such file or directory",
       "stays"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    if (row.in_file >= 0) {
      put(static_cast<uint32_t>(row.in_file));
      ASSERT_EQ(::chmod(path_.c_str(), row.mode), 0);
    }
    testing::internal::CaptureStderr();
    save(40, row.path);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(row.says), std::string::npos) << err;
    EXPECT_EQ(err.find(row.never), std::string::npos) << err;
    if (row.in_file >= 0) {
      EXPECT_EQ(held(), static_cast<uint32_t>(row.in_file));
      ::chmod(path_.c_str(), 0644);
    }
  }
}

// Each outcome's line as the player reads it, from the outcome alone: what
// it names is the record's path, or for a lock the folder.
TEST(RecordSaveLine, NamesWhatEachOutcomeIsAbout) {
  struct Row {
    RecordSaved saved;
    const char *line;
  };
  const Row rows[] = {
      {RecordSaved(RecordSave::Saved), ""},
      {RecordSaved(RecordSave::KeptBetter),
       "krambolo: d/k.hig already holds a better high score; it stays"},
      {RecordSaved(RecordSave::KeptEqual),
       "krambolo: d/k.hig already holds the same high score; it stays"},
      {RecordSaved(RecordSave::NotAFile),
       "krambolo: d/k.hig is not a regular file: the high score is not kept there"},
      {RecordSaved(RecordSave::NotYours),
       "krambolo: d/k.hig is a link that another user made: the high score is not kept there"},
      {RecordSaved(RecordSave::ReadOnly),
       "krambolo: cannot save the high score to d/k.hig: it is read-only; the old one stays"},
      {RecordSaved(RecordSave::Locked, "/e"),
       "krambolo: another program keeps /e locked: the high score is not saved"},
      {RecordSaved(RecordSave::Stopped, "/e"),
       "krambolo: ended while waiting for the lock on /e: the high score is not saved"},
      {RecordSaved(RecordSave::Failed, "", "Disk full", true),
       "krambolo: cannot save the high score to d/k.hig: Disk full; the old one stays"},
      {RecordSaved(RecordSave::Failed, "", "Disk full", false),
       "krambolo: cannot save the high score to d/k.hig: Disk full"},
  };
  for (const Row &row : rows) EXPECT_EQ(record_save_line("d/k.hig", row.saved), row.line);
}

// Saves killed halfway (SIGKILL) leave their temporary files; the next save
// takes them away, and only them: the record's name, a dot and six letters
// or digits, a regular file of the player's own.
TEST_F(RecordFile, ASaveRemovesTheTemporaryFilesOfSavesKilledHalfway) {
  struct Row {
    const char *name;
    bool goes;
  };
  const Row rows[] = {
      {"krambolo.hig.a1B2c3", true},  {"krambolo.hig.ZZZZZZ", true},
      {"krambolo.hig.a1B2c", false},  {"krambolo.hig.a1B2c3d", false},
      {"krambolo.hig.a1B-c3", false}, {"krambolo.hig-a1B2c3", false},
      {"other.hig.a1B2c3", false},    {"notes.txt", false},
  };
  put(10);
  for (const Row &row : rows) std::ofstream(dir_ / row.name) << "half";
  fs::create_directory(dir_ / "krambolo.hig.Folder");
  const bool as_root = ::geteuid() == 0;
  if (as_root) {
    std::ofstream(dir_ / "krambolo.hig.Theirs") << "half";
    ASSERT_EQ(::chown((dir_ / "krambolo.hig.Theirs").c_str(), 65534, 65534), 0);
  }
  EXPECT_EQ(save(40, path_), RecordSave::Saved);
  for (const Row &row : rows) EXPECT_EQ(fs::exists(dir_ / row.name), !row.goes) << row.name;
  EXPECT_TRUE(fs::is_directory(dir_ / "krambolo.hig.Folder"));
  if (as_root) {
    EXPECT_TRUE(fs::exists(dir_ / "krambolo.hig.Theirs"));
  }
  EXPECT_EQ(held(), 40u);
}

// A save replaces the file, but not who may read it: a record the player
// keeps to themself stays so.
TEST_F(RecordFile, ASaveKeepsTheRecordsMode) {
  for (const mode_t mode : {0600, 0640, 0664}) {
    SCOPED_TRACE(mode);
    put(10);
    ASSERT_EQ(::chmod(path_.c_str(), mode), 0);
    EXPECT_EQ(save(40 + mode, path_), RecordSave::Saved);
    struct stat st;
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(held(), 40 + mode);
  }
}

// What a thread is blocked in, from /proc: its system call's number.
long syscall_of(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  in >> number;
  return number;
}

// While another game holds the folder's lock (saving its own record), a
// save waits; it then reads what that game left, and keeps it if better.
TEST_F(RecordFile, ASaveWaitsForTheFoldersLockAndThenReadsTheRecordAgain) {
  if (!std::ifstream("/proc/self/task/" + std::to_string(::syscall(SYS_gettid)) + "/syscall"))
    GTEST_SKIP() << "no /proc/self/task/*/syscall to see where a thread waits";
  put(10);
  const int folder = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(::flock(folder, LOCK_EX), 0);
  std::atomic<pid_t> saver{0};
  std::atomic<bool> done{false};
  RecordSave outcome = RecordSave::Failed;
  std::thread game([&] {
    saver = static_cast<pid_t>(::syscall(SYS_gettid));
    outcome = save(40, path_);
    done = true;
  });
  // The save tries the lock, and sleeps between its tries.
  while (!done && (saver == 0 || syscall_of(saver) != SYS_clock_nanosleep))
    std::this_thread::yield();
  EXPECT_FALSE(done) << "the save did not wait for the lock";
  EXPECT_EQ(held(), 10u);
  put(80);
  ::flock(folder, LOCK_UN);
  ::close(folder);
  game.join();
  EXPECT_EQ(outcome, RecordSave::KeptBetter);
  EXPECT_EQ(held(), 80u);
}

// A lock that another program keeps (any user who can read the folder can
// take one) holds a save up only so long, and not at all once the flag of a
// signal that ends the program is set: the save gives up with one line, and
// the record stays as it was.
TEST_F(RecordFile, ALockKeptByAnotherProgramEndsTheWaitWithOneLine) {
  struct Row {
    const char *name;
    int timeout_ms;
    bool stop;
    RecordSave outcome;
    const char *says;
  };
  const Row rows[] = {
      {"kept past the wait", 200, false, RecordSave::Locked, "keeps"},
      {"a signal meanwhile", 600000, true, RecordSave::Stopped, "ended while waiting"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    put(10);
    const int folder = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_SH), 0);
    volatile std::sig_atomic_t stop = 0;
    std::atomic<bool> done{false};
    RecordSave outcome = RecordSave::Saved;
    testing::internal::CaptureStderr();
    std::thread game([&] {
      HighScoreRecord r;
      make_record(r, 40);
      const RecordSaved saved =
          save_record_file(path_, &r, sizeof r, LockWait{row.timeout_ms, &stop});
      tell_record_save(path_, saved);
      outcome = saved.outcome;
      done = true;
    });
    if (row.stop) stop = 1;
    // Far beyond the wait: a save that waited for ever is seen here.
    EXPECT_TRUE(wait_for([&] { return done.load(); }, 60000, 10))
        << "the save still waits for the lock";
    ::close(folder);
    game.join();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(outcome, row.outcome);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(row.says), std::string::npos) << err;
    EXPECT_EQ(held(), 10u);
    EXPECT_EQ(files(), 1u);
  }
}

}  // namespace
