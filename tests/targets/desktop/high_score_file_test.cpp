// Where the desktop keeps the high score: the data folder, a chosen file, a
// record of an older version in the current directory, and a folder that
// cannot be made.
#include "targets/desktop/high_score_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "screens/high_score.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The first argument stands for the XDG data home and the second for the home folder, and null
// means the variable is not set. A relative first path counts as unset, as the XDG rules ask, so
// "relative/data" leads to the home folder's .local/share just as "" and null do.
TEST(DesktopDataFolder, FollowsTheXdgRulesAndFallsBackToHome) {
  EXPECT_EQ(desktop_data_folder("/x/data", "/home/p"), "/x/data/krambolo");
  EXPECT_EQ(desktop_data_folder("relative/data", "/home/p"), "/home/p/.local/share/krambolo");
  EXPECT_EQ(desktop_data_folder("", "/home/p"), "/home/p/.local/share/krambolo");
  EXPECT_EQ(desktop_data_folder(nullptr, "/home/p"), "/home/p/.local/share/krambolo");
  // With neither folder known the answer is an empty string, so a caller has to expect a result
  // that names no folder.
  EXPECT_EQ(desktop_data_folder(nullptr, nullptr), "");
}

// A fresh folder as the current directory.
class HighScoreFiles : public testing::Test {
 protected:
  // The current directory belongs to the whole process, so the old one is noted before the move
  // and TearDown goes back to it. That happens before temp_ is destroyed, so the process is no
  // longer standing in the temporary folder by then.
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override { fs::current_path(previous_); }
  static HighScoreRecord record(uint32_t score) {
    HighScoreRecord r;
    make_record(r, score);
    return r;
  }
  // Writes the raw bytes of the struct, the same form score_read takes back. The stream is a
  // temporary that closes at the end of the statement, so the file is complete when put returns.
  static void put(const fs::path &path, uint32_t score) {
    const HighScoreRecord r = record(score);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(&r), sizeof r);
  }
  // A missing file, a failed read and a record that does not verify all come back as 0, so the
  // tests save only scores above 0 to tell them apart.
  static uint32_t score_read(const HighScoreFile &file) {
    HighScoreRecord r = record(0);
    if (!file.read(&r, sizeof r) || !verify_record(r)) return 0;
    return record_score(r);
  }
  // Must stay declared before dir_, whose initialiser calls temp_.path(); members are built in the
  // order they are declared.
  TempFolder temp_{"krambolo-hsf"};
  const fs::path dir_ = temp_.path();
  fs::path previous_;
};

TEST_F(HighScoreFiles, TheFirstSaveMakesTheDataFolder) {
  // The empty first argument means that no file was chosen, which leaves the data folder and the
  // current directory in play.
  const HighScoreFile file("", (dir_ / "share/krambolo").string());
  EXPECT_EQ(score_read(file), 0u);
  const HighScoreRecord r = record(4321);
  file.write(&r, sizeof r);
  EXPECT_TRUE(fs::exists(dir_ / "share/krambolo/krambolo.hig"));
  EXPECT_EQ(score_read(file), 4321u);
  EXPECT_FALSE(fs::exists(dir_ / "krambolo.hig"));
}

TEST_F(HighScoreFiles, AnOlderRecordInTheCurrentDirectoryIsReadUntilTheDataFolderHasOne) {
  put(dir_ / "krambolo.hig", 7);
  const HighScoreFile file("", (dir_ / "share/krambolo").string());
  EXPECT_EQ(score_read(file), 7u);
  const HighScoreRecord r = record(50);
  file.write(&r, sizeof r);
  EXPECT_EQ(score_read(file), 50u);
  // The old file stays as it was.
  HighScoreFile old("krambolo.hig", "");
  // Here the relative name is given as the chosen file, so this reads the current directory's
  // record alone, whatever the data folder holds.
  EXPECT_EQ(score_read(old), 7u);
}

// A game from another folder saved a lower score into the data folder: the
// current directory's older record still counts, and is not shadowed.
TEST_F(HighScoreFiles, TheBetterOfTheDataFoldersAndTheCurrentDirectorysRecordCounts) {
  struct Row {
    int64_t in_data, here;  // -1: no file
    uint32_t shown;
  };
  // The first two rows swap the same scores, so a rule that simply preferred one place would fail
  // one of them. The last two leave one file out.
  const Row rows[] = {{40, 1000, 1000}, {1000, 40, 1000}, {-1, 1000, 1000}, {40, -1, 40}};
  for (const Row &row : rows) {
    SCOPED_TRACE(std::to_string(row.in_data) + " in the data folder, " + std::to_string(row.here) +
                 " here");
    // Rows share one temporary folder, so the files of the row before must go first. Neither call
    // minds a path that is not there.
    fs::remove_all(dir_ / "share");
    fs::remove(dir_ / "krambolo.hig");
    // The folder is made even for a row with -1, so only the record is missing there, not its
    // folder.
    fs::create_directories(dir_ / "share/krambolo");
    if (row.in_data >= 0)
      put(dir_ / "share/krambolo/krambolo.hig", static_cast<uint32_t>(row.in_data));
    if (row.here >= 0) put(dir_ / "krambolo.hig", static_cast<uint32_t>(row.here));
    const HighScoreFile file("", (dir_ / "share/krambolo").string());
    EXPECT_EQ(score_read(file), row.shown);
  }
}

TEST_F(HighScoreFiles, AChosenFileIsTheOnlyOne) {
  // This 7 would show up in the first read if a chosen file that does not exist yet fell back to
  // the current directory.
  put(dir_ / "krambolo.hig", 7);
  const HighScoreFile file((dir_ / "mine.hig").string(), (dir_ / "share/krambolo").string());
  EXPECT_EQ(score_read(file), 0u);
  const HighScoreRecord r = record(99);
  file.write(&r, sizeof r);
  EXPECT_EQ(score_read(file), 99u);
  EXPECT_FALSE(fs::exists(dir_ / "share"));
}

TEST_F(HighScoreFiles, AFolderThatCannotBeMadeIsOneLineAndTheOldRecordStays) {
  put(dir_ / "krambolo.hig", 7);
  std::ofstream(dir_ / "plain-file") << "x";  // a folder cannot be made inside it
  const HighScoreFile file("", (dir_ / "plain-file/krambolo").string());
  EXPECT_EQ(score_read(file), 7u);
  // Capture begins after the first read, so the count of lines below covers the failed save alone.
  testing::internal::CaptureStderr();
  const HighScoreRecord r = record(50);
  file.write(&r, sizeof r);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("high score"), std::string::npos) << err;
  EXPECT_EQ(score_read(file), 7u);
}

}  // namespace
