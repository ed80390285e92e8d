// The high-score file in every shape a user's disk may hold it: what the
// "High Score:" counter shows, and what the file holds after a game that
// scored (a confirmed quit, so the save runs without the game-over wait).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "screens/high_score.h"
#include "support/headless_run.h"
#include "support/screen_reading.h"

namespace fs = std::filesystem;

namespace {

enum class After {
  Saved,      // an eight-byte record of the game's score
  Unchanged,  // the same bytes as before
};

struct Case {
  const char *fixture;  // in fixtures/high_score; null for no file
  int64_t shown;
  After after;
};

void expect_case(const Case &c) {
  SCOPED_TRACE(c.fixture ? c.fixture : "no file");
  HeadlessRun run;
  if (c.fixture) {
    fs::copy_file(fs::path(KRAMBOLO_FIXTURES) / "high_score" / c.fixture, run.file("krambolo.hig"));
  }
  const std::string before = c.fixture ? run.read("krambolo.hig") : "";
  const Json state = run.run_state({"--keys", scoring_keys() + " 11000:q 11100:y"});
  ASSERT_EQ(state["exit_code"].as_int(), 0);
  EXPECT_EQ(state["high_score"].as_int(), c.shown);
  const int64_t score = state["game"]["score"].as_int();
  ASSERT_GT(score, 0);
  if (c.after == After::Unchanged) {
    EXPECT_EQ(run.read("krambolo.hig"), before);
  } else {
    EXPECT_EQ(run.read("krambolo.hig").size(), 8u);
    EXPECT_EQ(run.run_state({"--keys", "100:Esc"})["high_score"].as_int(), score);
  }
}

TEST(HighScore, EveryShapeOfFileLoadsAndSavesAsItShould) {
  // The scripted game scores a few dozen points: less than 1234, more than
  // the rest.
  const Case cases[] = {
      {nullptr, 0, After::Saved},
      {"empty.hig", 0, After::Saved},
      {"three_bytes.hig", 0, After::Saved},
      {"valid_1.hig", 1, After::Saved},
      {"valid_1234.hig", 1234, After::Unchanged},
      {"wrong_check.hig", 0, After::Saved},
      {"long_1mb.hig", 10, After::Saved},
  };
  for (const Case &c : cases) expect_case(c);
}

// A record the game never makes, above its cap of 999 999, is taken as it
// is, and its field shows the widest value it holds, 999999: the record
// is at least that, and no game's score beats it. The label beside the
// field stays as it is with a record of 0.
TEST(HighScore, ALoadedRecordShowsWithinItsField) {
  auto shot_with = [](const std::string &bytes, int64_t &loaded) {
    HeadlessRun run;
    if (!bytes.empty()) run.write("krambolo.hig", bytes);
    const Json state =
        run.run_state({"--keys", StartGame, "--until", "1600", "--shot", "1500:game.png"});
    loaded = state["high_score"].as_int();
    return read_png(run.file("game.png"));
  };
  int64_t none = -1;
  const Picture zero = shot_with("", none);
  ASSERT_EQ(read_hud_number(frame_of(zero), zero, 163), "0");
  struct Row {
    uint32_t record;
    const char *shown;
  };
  const Row rows[] = {
      {999999, "999999"},
      {1000000, "999999"},
      {4294967294u, "999999"},
      {4294967295u, "999999"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.record);
    HighScoreRecord record;
    make_record(record, row.record);
    int64_t loaded = -1;
    const Picture shot =
        shot_with(std::string(reinterpret_cast<const char *>(&record), sizeof record), loaded);
    EXPECT_EQ(loaded, int64_t{row.record});
    const Frame frame = frame_of(shot);
    EXPECT_EQ(read_hud_number(frame, shot, 163), row.shown);
    EXPECT_EQ(differing_ink_pixels(frame, zero, HighScoreLabel), 0);
    EXPECT_EQ(differing_fixed_pixels(frame, zero, HighScoreLabel), 0);
  }
}

// A directory in the file's place cannot be read as a record, and the save
// cannot replace it: it stays, and the temporary file is gone again.
TEST(HighScore, ADirectoryInThePlaceOfTheFileStaysAndLeavesNoLitter) {
  HeadlessRun run;
  fs::create_directory(run.file("krambolo.hig"));
  const Json state = run.run_state({"--keys", scoring_keys() + " 11000:q 11100:y"});
  EXPECT_EQ(state["exit_code"].as_int(), 0);
  EXPECT_EQ(state["high_score"].as_int(), 0);
  EXPECT_TRUE(fs::is_directory(run.file("krambolo.hig")));
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(run.dir())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"krambolo.hig", "state.json"}));
}

// A file that no one may write is read-only, as the DOS attribute makes it:
// the save cannot replace it, whoever runs the game.
TEST(HighScore, AReadOnlyFileKeepsTheOldRecord) {
  HeadlessRun run;
  fs::copy_file(fs::path(KRAMBOLO_FIXTURES) / "high_score" / "valid_1.hig",
                run.file("krambolo.hig"));
  const std::string before = run.read("krambolo.hig");
  chmod(run.file("krambolo.hig").c_str(), 0444);
  const Json state = run.run_state({"--keys", scoring_keys() + " 11000:q 11100:y"});
  EXPECT_EQ(state["exit_code"].as_int(), 0);
  ASSERT_GT(state["game"]["score"].as_int(), 1);
  EXPECT_EQ(run.read("krambolo.hig"), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(run.dir()), fs::directory_iterator()), 2);
}

// Permission bits do not stop root, so under root these two run the program
// as "nobody".
void run_unprivileged(HeadlessRun &run) {
  if (geteuid() == 0 && !run.run_as_nobody()) GTEST_SKIP() << "cannot become nobody";
}

TEST(HighScore, AnUnreadableFileShowsZero) {
  HeadlessRun run;
  run_unprivileged(run);
  if (testing::Test::IsSkipped()) return;
  fs::copy_file(fs::path(KRAMBOLO_FIXTURES) / "high_score" / "valid_1234.hig",
                run.file("krambolo.hig"));
  chmod(run.file("krambolo.hig").c_str(), 0);
  const int code = run.run({"--keys", "100:Esc", "--state", "state.json"});
  if (run.could_not_start()) GTEST_SKIP() << "nobody cannot reach the binary";
  EXPECT_EQ(code, 1);
  EXPECT_EQ(run.state()["high_score"].as_int(), 0);
}

TEST(HighScore, AFailedSaveInAReadOnlyDirectoryKeepsTheOldRecord) {
  HeadlessRun run;
  run_unprivileged(run);
  if (testing::Test::IsSkipped()) return;
  fs::copy_file(fs::path(KRAMBOLO_FIXTURES) / "high_score" / "valid_1.hig",
                run.file("krambolo.hig"));
  const std::string before = run.read("krambolo.hig");
  chmod(run.dir().c_str(), 0555);
  // The state goes elsewhere: nothing can be written here.
  const int code = run.run({"--keys", scoring_keys() + " 11000:q 11100:y"});
  chmod(run.dir().c_str(), 0755);
  if (run.could_not_start()) GTEST_SKIP() << "nobody cannot reach the binary";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(run.read("krambolo.hig"), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(run.dir()), fs::directory_iterator()), 1);
}

// A disk with no room left: a tmpfs of its own in a mount namespace of its
// own (root only), filled up, with the old record on it.
TEST(HighScore, AFullDiskKeepsTheOldRecordAndLeavesNoTemporaryFile) {
  if (geteuid() != 0 || std::system("command -v unshare >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs root and unshare for a tmpfs of its own";
  HeadlessRun outside;
  const fs::path disk = outside.file("disk");
  fs::create_directory(disk);
  fs::copy_file(fs::path(KRAMBOLO_FIXTURES) / "high_score" / "valid_1.hig",
                outside.file("before.hig"));
  const std::string script = "mount -t tmpfs -o size=16k tmpfs '" + disk.string() +
                             "' || exit 100; cd '" + disk.string() +
                             "' && cp ../before.hig krambolo.hig && " +
                             "dd if=/dev/zero of=fill bs=1k count=64 2>/dev/null; '" +
                             KRAMBOLO_BINARY + "' --headless --keys '" + scoring_keys() +
                             " 11000:q 11100:y' --state ../state.json; echo $? > ../code; " +
                             "cp krambolo.hig ../after.hig; ls -A > ../listing";
  // Where no mount namespace can be made (a container's root lacks
  // CAP_SYS_ADMIN; in a chroot / is no mount point) or no tmpfs mounted,
  // the program never runs and leaves no exit code.
  [[maybe_unused]] const int status = std::system(
      ("unshare -m sh -c \"" + script + "\" 2>'" + outside.file("why").string() + "'").c_str());
  if (!fs::exists(outside.file("code")))
    GTEST_SKIP() << "no tmpfs of its own here: " << outside.read("why");
  EXPECT_EQ(outside.read("code"), "0\n");
  ASSERT_GT(outside.state()["game"]["score"].as_int(), 1) << "the game must beat the record";
  EXPECT_EQ(outside.read("after.hig"), outside.read("before.hig"));
  EXPECT_EQ(outside.read("listing"), "fill\nkrambolo.hig\n");
}

}  // namespace

// What stands in the record's place and is not a regular file is left as
// it is: the game shows 0, plays, says so in one line (at the read, not
// again at the save) and saves nothing there. A symbolic link is followed: the file it names is the
// record, and the link stays a link.
TEST(HighScore, WhatIsNotARegularFileStaysAndALinkIsFollowed) {
  enum class Place { Fifo, Directory, LinkToDevice, LinkToRecord, LinkToNothing };
  struct Row {
    const char *name;
    Place place;
    int64_t shown;
    bool saved;  // the game's score is in the file the link names
  };
  const Row rows[] = {
      {"a FIFO", Place::Fifo, 0, false},
      {"a directory", Place::Directory, 0, false},
      {"a link to a device", Place::LinkToDevice, 0, false},
      {"a link to a record", Place::LinkToRecord, 1, true},
      {"a link to no file yet", Place::LinkToNothing, 0, true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    HeadlessRun run;
    const fs::path record = run.file("krambolo.hig");
    const fs::path target = run.file("kept/real.hig");
    fs::create_directory(run.file("kept"));
    switch (row.place) {
      case Place::Fifo:
        ASSERT_EQ(mkfifo(record.c_str(), 0644), 0);
        break;
      case Place::Directory:
        fs::create_directory(record);
        break;
      case Place::LinkToDevice:
        fs::create_symlink("/dev/null", record);
        break;
      case Place::LinkToRecord:
        fs::copy_file(fs::path(KRAMBOLO_FIXTURES) / "high_score" / "valid_1.hig", target);
        fs::create_symlink("kept/real.hig", record);
        break;
      case Place::LinkToNothing:
        fs::create_symlink("kept/real.hig", record);
        break;
    }
    const Json state = run.run_state({"--keys", scoring_keys() + " 11000:q 11100:y"});
    ASSERT_EQ(state["exit_code"].as_int(), 0);
    EXPECT_EQ(state["high_score"].as_int(), row.shown);
    const int64_t score = state["game"]["score"].as_int();
    ASSERT_GT(score, 1);
    if (row.place == Place::Fifo) {
      EXPECT_TRUE(fs::is_fifo(fs::symlink_status(record)));
    } else if (row.place == Place::Directory) {
      EXPECT_TRUE(fs::is_directory(fs::symlink_status(record)));
    } else {
      EXPECT_TRUE(fs::is_symlink(fs::symlink_status(record)));
    }
    if (row.saved) {
      EXPECT_EQ(fs::file_size(target), 8u);
      EXPECT_EQ(run.run_state({"--keys", "100:Esc"})["high_score"].as_int(), score);
    } else {
      // Told once, at the read; the save finds the same and says no more.
      const std::string told = "krambolo.hig is not a regular file";
      size_t lines = 0;
      for (size_t at = run.err().find(told); at != std::string::npos;
           at = run.err().find(told, at + 1))
        ++lines;
      EXPECT_EQ(lines, 1u) << run.err();
      EXPECT_FALSE(fs::exists(target));
    }
    // No temporary file is left beside the link or the file it names.
    EXPECT_EQ(std::distance(fs::directory_iterator(run.file("kept")), fs::directory_iterator()),
              row.saved ? 1 : 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(run.dir()), fs::directory_iterator()), 3);
  }
}

// A link that another user made in the record's place (a shared folder,
// sticky or not) may name any file of the player's: it is neither read nor
// written through, and that file stays as it was.
TEST(HighScore, ALinkThatAnotherUserMadeIsNeitherReadNorWrittenThrough) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  const fs::path record_1234 = fs::path(KRAMBOLO_FIXTURES) / "high_score" / "valid_1234.hig";
  struct Row {
    mode_t folder_mode;
    bool holds_record;  // the file the link names: a record of 1234, or notes
  };
  for (const Row row : {Row{01777, false}, Row{0777, false}, Row{01777, true}}) {
    SCOPED_TRACE(std::to_string(row.folder_mode) + (row.holds_record ? " record" : " notes"));
    HeadlessRun run;
    fs::create_directory(run.file("mine"));
    if (row.holds_record)
      fs::copy_file(record_1234, run.file("mine/notes.txt"));
    else
      run.write("mine/notes.txt", "the player's notes\n");
    const std::string before = run.read("mine/notes.txt");
    ASSERT_EQ(chmod(run.dir().c_str(), row.folder_mode), 0);
    const fs::path record = run.file("krambolo.hig");
    fs::create_symlink(run.file("mine/notes.txt"), record);
    ASSERT_EQ(lchown(record.c_str(), 65534, 65534), 0) << std::strerror(errno);
    const Json state = run.run_state({"--keys", scoring_keys() + " 11000:q 11100:y"});
    ASSERT_EQ(state["exit_code"].as_int(), 0);
    EXPECT_EQ(state["high_score"].as_int(), 0);
    ASSERT_GT(state["game"]["score"].as_int(), 1);
    EXPECT_EQ(run.read("mine/notes.txt"), before);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(record)));
    const std::string told = "a link that another user made";
    const std::string err = run.err();
    EXPECT_NE(err.find(told), std::string::npos) << err;
    EXPECT_EQ(err.find(told), err.rfind(told)) << "told again at the save:\n" << err;
    // No temporary file beside the link or the file it names.
    EXPECT_EQ(std::distance(fs::directory_iterator(run.dir()), fs::directory_iterator()), 3);
    EXPECT_EQ(std::distance(fs::directory_iterator(run.file("mine")), fs::directory_iterator()), 1);
  }
}

// A character device made in the record's place (a twin of /dev/full) is
// not replaced by a file.
TEST(HighScore, ADeviceInTheRecordsPlaceStaysADevice) {
  HeadlessRun run;
  const fs::path record = run.file("krambolo.hig");
  if (mknod(record.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
    GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
  const Json state = run.run_state({"--keys", scoring_keys() + " 11000:q 11100:y"});
  EXPECT_EQ(state["exit_code"].as_int(), 0);
  EXPECT_EQ(state["high_score"].as_int(), 0);
  EXPECT_TRUE(fs::is_character_file(fs::symlink_status(record)));
}
