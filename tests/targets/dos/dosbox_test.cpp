// KRAMBOLO.COM on an emulated PC: DOSBox under Xvfb, keys through xdotool,
// and what DOSBox itself records (screenshots, raw OPL and MIDI captures,
// the errorlevel through a batch file) held against the headless target
// playing the same choices. Skipped where DOSBox, Xvfb or xdotool are
// missing.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "screens/high_score.h"
#include "support/headless_run.h"
#include "support/process.h"
#include "support/scoring_play.h"
#include "support/screen_reading.h"
#include "targets/dos/capture_files.h"
#include "targets/dos/dosbox_machine.h"

namespace fs = std::filesystem;

namespace {

// DOSBox's BIOS lists a first parallel port at 378h, so the setup menu
// offers "OPL2LPT at LPT1" there; the headless runs get the same port.
const std::string DosBoxLpt1 = "378";

// The headless target's picture of a moment, with the port log of the run.
struct Reference {
  Picture picture;
  std::vector<PortWrite> ports;
};

Reference headless_reference(const std::string &keys, int shot_ms, int until_ms) {
  HeadlessRun run;
  run.run({"--lpt1", DosBoxLpt1, "--keys", keys, "--until", std::to_string(until_ms), "--shot",
           std::to_string(shot_ms) + ":shot.png", "--ports", "ports.log"});
  return {read_png(run.file("shot.png")), run.ports()};
}

int differing_pixels(const Picture &a, const Picture &b, int first_row = 0, int rows = 200) {
  if (a.width != 320 || a.height != 200 || b.width != 320 || b.height != 200) return 64000;
  int differ = 0;
  for (int y = first_row; y < first_row + rows; ++y)
    for (int x = 0; x < 320; ++x) differ += a.at(x, y) != b.at(x, y);
  return differ;
}

// The gradient entries (16..79 bright, 81..144 dim) of `shot` are those of
// `reference` turned by some step of the cycle, and every other entry the
// program writes is the same.
bool same_palette_up_to_cycling(const Picture &shot, const Picture &reference) {
  const auto six = [](uint32_t rgb) { return rgb >> 2 & 0x3F3F3F; };
  for (int i = 0; i < 256; ++i) {
    const bool cycling = (i >= 16 && i <= 79) || (i >= 81 && i <= 144);
    if (program_writes_dac(i) && !cycling && six(shot.rgb(i)) != six(reference.rgb(i)))
      return false;
  }
  for (int step = 0; step < 64; ++step) {
    bool turned = true;
    for (int i = 0; i < 64 && turned; ++i) {
      const int from = (i + step) & 63;
      turned = six(shot.rgb(16 + i)) == six(reference.rgb(16 + from)) &&
               six(shot.rgb(81 + i)) == six(reference.rgb(81 + from));
    }
    if (turned) return true;
  }
  return false;
}

// The key scripts: the same presses for DOSBox and for the headless target.
const std::string SetupFastNone = "Return Return y";
const std::string HeadlessFastNone = "100:Enter 200:Enter 300:y";
const std::string SetupSlowNone = "Down Down Return Return y";
const std::string HeadlessSlowNone = "100:Down 200:Down 300:Enter 400:Enter 500:y";
const std::string SetupAdlib = "Return Down Return Return y";
const std::string HeadlessAdlib = "100:Enter 200:Down 300:Enter 400:Enter 500:y";
const std::string SetupMpu330 = "Return Down Down Return Return y";
const std::string HeadlessMpu330 = "100:Enter 200:Down 300:Down 400:Enter 500:Enter 600:y";
const std::string SetupSb220 = "Return Down Down Return Down Down Return y";

class DosBox : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!have_tool("dosbox") || !have_tool("xdotool") || !have_tool("stdbuf")) {
      why_not_ = "no DOSBox, xdotool or stdbuf";
      return;
    }
    xvfb_ = new XvfbServer;
    why_not_ = xvfb_->why_not();
  }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }
  void SetUp() override {
    if (!xvfb_ || xvfb_->display().empty()) GTEST_SKIP() << why_not_;
  }

  // DOSBox started, and the program waiting in its setup menu: keys typed
  // before it runs would go to the DOS shell. prepare may put files on the
  // drive first.
  // started: what to do once DOSBox shows its window, before the program
  // (a batch file that waits for a key).
  void start(const DosBoxOptions &options = {},
             const std::function<void(DosBoxMachine &)> &prepare = {},
             const std::function<void(DosBoxMachine &)> &started = {}) {
    dos_ = std::make_unique<DosBoxMachine>(xvfb_->display(), options);
    if (prepare) {
      ASSERT_NO_FATAL_FAILURE(prepare(*dos_));
      if (IsSkipped()) return;
    }
    ASSERT_TRUE(dos_->start()) << "DOSBox showed no window\n" << dos_->log();
    if (started) {
      started(*dos_);
      if (HasFatalFailure()) return;
    }
    setup_menu_ = dos_->wait_for_picture(
        [](const Picture &p) { return differing_pixels(p, setup_menu()) == 0; });
    ASSERT_TRUE(setup_menu_) << "the setup menu never matched the headless picture\n"
                             << dos_->log();
  }

  static const Picture &setup_menu() {
    static const Picture picture = headless_reference("", 1, 500).picture;
    return picture;
  }

  // The game as it starts, score 0.
  static const Picture &game_picture() {
    static const Picture picture =
        headless_reference(HeadlessFastNone + " 1000:Space", 2000, 2500).picture;
    return picture;
  }

  // The game screen's top rows (the name and the key help) are the same
  // whatever the game does, so they tell that the game is on.
  static void wait_for_game(DosBoxMachine &dos) {
    ASSERT_TRUE(dos.wait_for_picture([](const Picture &p) {
      return differing_pixels(p, game_picture(), 0, 20) == 0;
    })) << "the game screen did not come\n"
        << dos.log();
  }

  // From the setup menu: no sound, a game that scores, a confirmed quit.
  static void play_a_game_that_scores(DosBoxMachine &dos) {
    dos.keys(SetupFastNone);
    dos.keys("space");
    ASSERT_NO_FATAL_FAILURE(wait_for_game(dos));
    ASSERT_EQ(play_scoring_pieces(
                  [&](const std::string &names, int pause_ms) { dos.keys(names, pause_ms); },
                  [&] { return look(dos); }, game_picture(), DosBoxMachine::LongWaitMs),
              "")
        << dos.log();
    dos.keys("q", 500);
    dos.keys("y");
    EXPECT_EQ(dos.exit_code(1), 0) << dos.log();
  }

  // DOSBox's picture now, as a frame; empty if none came.
  static Frame look(DosBoxMachine &dos) {
    const std::optional<Picture> shot = dos.screenshot();
    return shot ? frame_of(*shot) : Frame{};
  }

  static inline XvfbServer *xvfb_ = nullptr;
  static inline std::string why_not_;
  std::unique_ptr<DosBoxMachine> dos_;
  std::optional<Picture> setup_menu_;  // as DOSBox showed it
};

TEST_F(DosBox, TheSetupMenuIsTheHeadlessPictureAndEscLeavesWithOne) {
  ASSERT_NO_FATAL_FAILURE(start());
  DosBoxMachine *dos = dos_.get();
  ASSERT_TRUE(setup_menu_);
  EXPECT_TRUE(same_written_palette(*setup_menu_, setup_menu()));
  dos->keys("Escape");
  EXPECT_EQ(dos->exit_code(1), 1) << dos->log();
}

// On Slow the title's block fields are drawn once; the palette goes on
// cycling and changes theme every three seconds.
TEST_F(DosBox, TheSlowTitleScreenIsTheHeadlessPictureAndQLeavesWithOne) {
  std::vector<Picture> themes;
  for (int ms : {2000, 5000, 8000})
    themes.push_back(headless_reference(HeadlessSlowNone, ms, ms + 100).picture);
  ASSERT_NO_FATAL_FAILURE(start());
  DosBoxMachine *dos = dos_.get();
  dos->keys(SetupSlowNone);
  const auto shot =
      dos->wait_for_picture([&](const Picture &p) { return differing_pixels(p, themes[0]) == 0; });
  ASSERT_TRUE(shot) << "the title screen never matched the headless picture\n" << dos->log();
  bool palette_matches = false;
  for (const Picture &theme : themes) palette_matches |= same_palette_up_to_cycling(*shot, theme);
  EXPECT_TRUE(palette_matches) << "the palette is none of the first themes' cycle";
  dos->keys("q");
  EXPECT_EQ(dos->exit_code(1), 1) << dos->log();
}

TEST_F(DosBox, OplMusicIsTheHeadlessRegisterWritesAndABeatenScoreIsSaved) {
  const std::vector<OplWrite> headless =
      adlib_writes(headless_reference(HeadlessAdlib + " 1000:Space", 1500, 60000).ports);
  ASSERT_NO_FATAL_FAILURE(start());
  DosBoxMachine *dos = dos_.get();
  dos->keys(SetupAdlib);
  dos->keys("space");
  ASSERT_NO_FATAL_FAILURE(wait_for_game(*dos));
  dos->toggle_opl_capture();
  ASSERT_EQ(play_scoring_pieces(
                [&](const std::string &names, int pause_ms) { dos->keys(names, pause_ms); },
                [&] { return look(*dos); }, game_picture(), DosBoxMachine::LongWaitMs),
            "")
      << dos->log();
  dos->toggle_opl_capture();
  dos->keys("q", 500);
  dos->keys("y");
  EXPECT_EQ(dos->exit_code(1), 0) << dos->log();

  const auto dro = dos->capture(".dro");
  ASSERT_TRUE(dro) << "DOSBox wrote no OPL capture\n" << dos->log();
  const OplCapture captured = read_dro(*dro);
  const std::vector<OplWrite> played(captured.writes.begin() + captured.dump_length,
                                     captured.writes.end());
  ASSERT_GT(played.size(), 200u);
  // DOSBox logs only the writes that change a register: so does this copy.
  std::vector<OplWrite> changes;
  std::vector<std::vector<uint8_t>> states;  // the registers before each change
  uint8_t registers[256] = {};
  for (const OplWrite &w : headless) {
    if (registers[w.reg] == w.value) continue;
    states.emplace_back(registers, registers + 256);
    changes.push_back(w);
    registers[w.reg] = w.value;
  }
  const std::vector<size_t> at = positions_of(played, changes);
  ASSERT_FALSE(at.empty()) << "the captured writes are not a run of the headless ones";
  // The dump is the chip as the headless writes had left it there.
  std::string differences;
  for (size_t p : at) {
    std::ostringstream diff;
    for (size_t i = 0; i < captured.dump_length; ++i) {
      const OplWrite &d = captured.writes[i];
      // DOSBox keeps the timer registers (02h-04h) in its timers, not in
      // the register cache it dumps, and does not clear that cache: what it
      // dumps for them is whatever its memory held (seen: 04h as 43h, 55h,
      // beside garbage in the second register set an OPL-2 lacks).
      if (d.reg >= 0x02 && d.reg <= 0x04) continue;
      if (states[p][d.reg] != d.value)
        diff << std::hex << " reg " << int(d.reg) << " dumped " << int(d.value) << " headless "
             << int(states[p][d.reg]) << ";";
    }
    if (diff.str().empty()) {
      differences.clear();
      break;
    }
    differences += "\n at write " + std::to_string(p) + ":" + diff.str();
  }
  EXPECT_TRUE(differences.empty()) << "the dump differs from the headless registers" << differences;

  const auto record_file = dos->drive_file("krambolo.hig");
  ASSERT_TRUE(record_file) << "no high score was saved";
  HighScoreRecord record;
  const std::string bytes = read_text(*record_file);
  ASSERT_EQ(bytes.size(), sizeof record);
  std::memcpy(&record, bytes.data(), sizeof record);
  EXPECT_TRUE(verify_record(record));
  EXPECT_GT(record_score(record), 0u);
  EXPECT_FALSE(dos->drive_file("krambolo.$$$")) << "the temporary file was left";
}

TEST_F(DosBox, GeneralMidiOnTheMpu401IsTheHeadlessByteStream) {
  const std::vector<MidiMessage> headless =
      midi_messages(headless_reference(HeadlessMpu330 + " 1000:Space", 1500, 60000).ports, 0x330);
  ASSERT_NO_FATAL_FAILURE(start());
  DosBoxMachine *dos = dos_.get();
  dos->keys(SetupMpu330);
  dos->keys("space");
  ASSERT_NO_FATAL_FAILURE(wait_for_game(*dos));
  dos->toggle_midi_capture();
  // Some seconds of music: the first piece falls a row a second on its own.
  ASSERT_TRUE(dos->wait_for_picture([](const Picture &p) {
    return blocks_in_rows(read_board(frame_of(p), game_picture()), 5, 13) > 0;
  })) << "the first piece did not fall\n"
      << dos->log();
  dos->toggle_midi_capture();
  dos->keys("q", 500);
  dos->keys("y");
  EXPECT_EQ(dos->exit_code(1), 0) << dos->log();

  const auto mid = dos->capture(".mid");
  ASSERT_TRUE(mid) << "DOSBox wrote no MIDI capture\n" << dos->log();
  const std::vector<MidiMessage> captured = read_midi_file(*mid);
  ASSERT_GT(captured.size(), 50u);
  EXPECT_FALSE(positions_of(captured, headless).empty())
      << "the captured messages are not a run of the headless ones";
}

TEST_F(DosBox, SbMidiAt220hReachesTheGameAndQuitsCleanly) {
  ASSERT_NO_FATAL_FAILURE(start());
  DosBoxMachine *dos = dos_.get();
  dos->keys(SetupSb220);
  dos->keys("space");
  ASSERT_NO_FATAL_FAILURE(wait_for_game(*dos));
  dos->keys("q", 500);
  dos->keys("y");
  EXPECT_EQ(dos->exit_code(1), 0) << dos->log();
}

// Ctrl-C ends the program through the game's own way out: the batch file
// goes on, and the next run finds the machine as DOS left it.
struct BreakCase {
  const char *name;
  bool in_game;
  int exit_code;  // a quit during the game is a confirmed one
};

class DosBoxBreak : public DosBox, public testing::WithParamInterface<BreakCase> {};

TEST_P(DosBoxBreak, CtrlCGivesTheMachineBackAndTheNextRunStartsNormally) {
  const BreakCase c = GetParam();
  const Picture title = headless_reference(HeadlessFastNone, 1000, 1100).picture;
  DosBoxOptions options;
  options.runs = 2;
  ASSERT_NO_FATAL_FAILURE(start(options));
  DosBoxMachine *dos = dos_.get();
  dos->keys(SetupFastNone);
  // The frame and the top of the name, above the moving block fields.
  ASSERT_TRUE(dos->wait_for_picture([&](const Picture &p) {
    return differing_pixels(p, title, 0, 36) == 0;
  })) << "the title screen did not come\n"
      << dos->log();
  if (c.in_game) {
    dos->keys("space");
    ASSERT_NO_FATAL_FAILURE(wait_for_game(*dos));
  }
  dos->keys("ctrl+c");
  EXPECT_EQ(dos->exit_code(1), c.exit_code) << dos->log();

  EXPECT_TRUE(dos->wait_for_picture([&](const Picture &p) {
    return differing_pixels(p, setup_menu()) == 0;
  })) << "the second run did not show the setup menu\n"
      << dos->log();
  dos->keys("Escape");
  EXPECT_EQ(dos->exit_code(2), 1) << dos->log();
  EXPECT_TRUE(dos->finished());
}

void PrintTo(const BreakCase &c, std::ostream *os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Screens, DosBoxBreak,
                         testing::Values(BreakCase{"AtTheTitle", false, 1},
                                         BreakCase{"InAGame", true, 0}),
                         [](const testing::TestParamInfo<BreakCase> &info) {
                           return std::string(info.param.name);
                         });

// The save of a beaten record, whatever the drive holds: each case starts
// from a record of 10 (or what stands in its place, or in the temporary file
// alone, as a save cut before its rename leaves it), and a game that beats
// it. Afterwards the old record is there byte for byte, or the new one where
// the save could succeed; no temporary file is left; the errorlevel is a
// finished game's; a save that failed is told in one line as the program
// ends.
enum class Drive {
  Full,
  FullWithTheRecordOnlyInTheTemporaryFile,
  ReadOnlyRecord,
  UndeletableRecord,
  RecordIsAFolder,
  LeftoverTemporary
};

struct SaveCase {
  const char *name;
  Drive drive;
  bool saved;  // the new record replaced the old one
};

void PrintTo(const SaveCase &c, std::ostream *os) { *os << c.name; }

// What the program prints when a beaten record could not be saved.
const std::string SaveFailedLine =
    "Krambolo cannot save the high score to KRAMBOLO.HIG; the old one stays.\r\n";
// ... and when the drive had no room for it (within the screen's 80 columns).
const std::string DiskFullLine =
    "Krambolo cannot save the high score: the disk is full; the old one stays.\r\n";

std::string record_bytes(uint32_t score) {
  HighScoreRecord record;
  make_record(record, score);
  return std::string(reinterpret_cast<const char *>(&record), sizeof record);
}

uint32_t score_in(const std::string &bytes) {
  HighScoreRecord record;
  if (bytes.size() != sizeof record) return 0;
  std::memcpy(&record, bytes.data(), sizeof record);
  return verify_record(record) ? record_score(record) : 0;
}

// Every file of a folder by name, with its bytes.
std::map<std::string, std::string> files_in(const fs::path &folder) {
  std::map<std::string, std::string> files;
  for (const auto &e : fs::directory_iterator(folder))
    files[e.path().filename().string()] = read_text(e.path());
  return files;
}

// A mount namespace of this test process's own, which DOSBox inherits, its
// mounts private to it; the reason when none can be had.
std::string own_mount_namespace() {
  if (unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("mount: ") + std::strerror(errno);
  return "";
}

// The drive as a tmpfs of 128 KB of its own, filled up; the reason when it
// cannot be had.
std::string fill_a_drive_of_its_own(const fs::path &drive) {
  if (geteuid() != 0) return "needs root for a tmpfs of its own";
  const std::map<std::string, std::string> files = files_in(drive);
  if (const std::string why = own_mount_namespace(); !why.empty()) return why;
  if (mount("tmpfs", drive.c_str(), "tmpfs", 0, "size=128k") != 0)
    return std::string("mount: ") + std::strerror(errno);
  for (const auto &[name, bytes] : files) std::ofstream(drive / name, std::ios::binary) << bytes;
  // Room for the batch file's note of the errorlevel, which it writes over
  // this once the program has ended.
  std::ofstream(drive / "RUN1.TXT", std::ios::binary) << std::string(4096, '-');
  std::ofstream fill(drive / "FILL.DAT", std::ios::binary);
  const std::string block(4096, 'x');
  while (fill.write(block.data(), block.size())) {
  }
  return "";
}

class DosBoxSave : public DosBox, public testing::WithParamInterface<SaveCase> {};

TEST_P(DosBoxSave, KeepsTheRecordOrSavesTheNewOneAndLeavesNoTemporaryFile) {
  const SaveCase c = GetParam();
  const std::string old = record_bytes(10);
  std::string skip;
  auto prepare = [&](DosBoxMachine &dos) {
    const fs::path record = dos.drive() / "KRAMBOLO.HIG";
    switch (c.drive) {
      case Drive::Full:
        std::ofstream(record, std::ios::binary) << old;
        skip = fill_a_drive_of_its_own(dos.drive());
        break;
      case Drive::FullWithTheRecordOnlyInTheTemporaryFile:
        std::ofstream(dos.drive() / "KRAMBOLO.$$$", std::ios::binary) << old;
        skip = fill_a_drive_of_its_own(dos.drive());
        break;
      case Drive::ReadOnlyRecord:
        // DOSBox shows no read-only attribute; a file without write
        // permission only fails to open for writing, which root may do.
        if (geteuid() == 0) skip = "DOSBox shows read-only files only to a user who is not root";
        std::ofstream(record, std::ios::binary) << old;
        fs::permissions(record,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        break;
      case Drive::UndeletableRecord:
        std::ofstream(record, std::ios::binary) << old;
        if (std::system(("chattr +i '" + record.string() + "' 2>/dev/null").c_str()) != 0)
          skip = "no immutable files (chattr +i) here";
        break;
      case Drive::RecordIsAFolder:
        fs::create_directory(record);
        break;
      case Drive::LeftoverTemporary:
        std::ofstream(record, std::ios::binary) << old;
        std::ofstream(dos.drive() / "KRAMBOLO.$$$", std::ios::binary) << "left from before";
        break;
    }
  };
  ASSERT_NO_FATAL_FAILURE(start({}, [&](DosBoxMachine &dos) {
    prepare(dos);
    if (!skip.empty()) GTEST_SKIP() << skip;
  }));
  if (IsSkipped()) return;
  DosBoxMachine *dos = dos_.get();
  ASSERT_NO_FATAL_FAILURE(play_a_game_that_scores(*dos));

  const fs::path record = dos->drive() / "KRAMBOLO.HIG";
  if (c.drive == Drive::UndeletableRecord) [[maybe_unused]]
    const int unlocked = std::system(("chattr -i '" + record.string() + "'").c_str());
  if (c.drive == Drive::RecordIsAFolder) {
    EXPECT_TRUE(fs::is_directory(record));
  } else if (c.saved) {
    EXPECT_GT(score_in(read_text(record)), 10u);
  } else {
    EXPECT_EQ(read_text(record), old);
  }
  EXPECT_FALSE(dos->drive_file("KRAMBOLO.$$$")) << "the temporary file was left";
  EXPECT_EQ(dos->output(1), c.saved ? "" : SaveFailedLine);
  if (c.drive == Drive::Full || c.drive == Drive::FullWithTheRecordOnlyInTheTemporaryFile) {
    EXPECT_TRUE(dos->finished());
    umount2(record.parent_path().c_str(), MNT_DETACH);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drives, DosBoxSave,
    testing::Values(SaveCase{"Full", Drive::Full, false},
                    SaveCase{"FullWithTheRecordOnlyInTheTemporaryFile",
                             Drive::FullWithTheRecordOnlyInTheTemporaryFile, false},
                    SaveCase{"ReadOnlyRecord", Drive::ReadOnlyRecord, false},
                    SaveCase{"UndeletableRecord", Drive::UndeletableRecord, false},
                    SaveCase{"RecordIsAFolder", Drive::RecordIsAFolder, false},
                    SaveCase{"LeftoverTemporary", Drive::LeftoverTemporary, true}),
    [](const testing::TestParamInfo<SaveCase> &info) { return std::string(info.param.name); });

// A save cut between its delete and its rename (a reset, a power cut) leaves
// the only copy of the record in the temporary file: the next game counts
// it, and a game that does not beat it leaves it as it is.
TEST_F(DosBox, ARecordLeftOnlyInTheTemporaryFileCounts) {
  const std::string kept = record_bytes(100000);
  ASSERT_NO_FATAL_FAILURE(start({}, [&](DosBoxMachine &dos) {
    std::ofstream(dos.drive() / "KRAMBOLO.$$$", std::ios::binary) << kept;
  }));
  DosBoxMachine *dos = dos_.get();
  ASSERT_NO_FATAL_FAILURE(play_a_game_that_scores(*dos));
  const auto record = dos->drive_file("krambolo.hig");
  const auto temporary = dos->drive_file("krambolo.$$$");
  ASSERT_TRUE(record || temporary) << "the record is gone";
  EXPECT_EQ(read_text(record ? *record : *temporary), kept);
}

// The machine's time of day keeps its pace while the game runs: the BIOS's
// tick count, read before and after half a minute of the program, went on
// at its own 18.2065 Hz (1,193,182 / 65,536) within 1% of the host's time
// between the two readings.
TEST_F(DosBox, TheBiosTimeOfDayKeepsItsPace) {
  DosBoxOptions options;
  options.tick_probe = KRAMBOLO_TICK_PROBE;
  // DOSBox's OPL capture runs from the first probe's mark to the second's:
  // its delays are the emulated machine's time, which falls behind the
  // host's when DOSBox is starved.
  // A key may be lost while SDL makes its window anew: each is sent until
  // DOSBox shows it arrived (its log line, the probe's file).
  const auto until = [](DosBoxMachine &dos, const std::string &key,
                        const std::function<bool()> &arrived) {
    for (int tries = 0; tries < 60 && !arrived(); ++tries) {
      dos.keys(key, 0);
      wait_for(arrived, 2000);
    }
    return arrived();
  };
  const auto logged = [](DosBoxMachine &dos, const char *line) {
    return [&dos, line] { return dos.log().find(line) != std::string::npos; };
  };
  ASSERT_NO_FATAL_FAILURE(start(options, {}, [&](DosBoxMachine &dos) {
    ASSERT_TRUE(until(dos, "F9", logged(dos, "Preparing to capture Raw OPL"))) << dos.log();
    ASSERT_TRUE(until(dos, "space", [&] { return dos.drive_file("TICKA.DAT").has_value(); }))
        << dos.log();
  }));
  DosBoxMachine *dos = dos_.get();
  const auto first = dos->drive_file("TICKA.DAT");
  ASSERT_TRUE(first) << "the probe did not run before the program\n" << dos->log();
  // Half a minute of the title screen with its music, counted from the
  // first reading: how long it runs, not what it is measured by.
  dos->keys(SetupAdlib);
  const auto since = [&] { return std::chrono::file_clock::now() - fs::last_write_time(*first); };
  while (since() < std::chrono::seconds(30)) sleep_ms(200);
  dos->keys("q");
  EXPECT_EQ(dos->exit_code(1), 1) << dos->log();
  std::optional<fs::path> second;
  for (int waited = 0; !(second = dos->drive_file("TICKB.DAT")) && waited < 60000; waited += 50)
    sleep_ms(50);
  ASSERT_TRUE(second) << "the probe did not run after the program\n" << dos->log();
  ASSERT_TRUE(until(*dos, "F9", logged(*dos, "Stopped Raw OPL capturing"))) << dos->log();
  ASSERT_TRUE(until(*dos, "space", [&] { return dos->finished(0); })) << dos->log();
  const auto dro = dos->capture(".dro", 0);
  ASSERT_TRUE(dro) << "DOSBox wrote no OPL capture\n" << dos->log();
  const OplCapture captured = read_dro(*dro);

  // The first key-on mark is the first probe's (it began the capture), the
  // last the second's.
  const OplWrite mark{0xB8, 0x3F};
  const auto at = std::find(captured.writes.begin(), captured.writes.end(), mark);
  const auto last = std::find(captured.writes.rbegin(), captured.writes.rend(), mark);
  ASSERT_TRUE(at != captured.writes.end() && last.base() - 1 != at) << "no two probes' marks";
  const uint32_t ms = captured.ms[static_cast<size_t>(last.base() - 1 - captured.writes.begin())] -
                      captured.ms[static_cast<size_t>(at - captured.writes.begin())];
  const auto count = [](const fs::path &file) {
    const std::string bytes = read_text(file);
    uint32_t ticks = 0;
    std::memcpy(&ticks, bytes.data(), bytes.size() < 4 ? bytes.size() : 4);
    return ticks;
  };
  const uint32_t ticks = count(*second) - count(*first);
  const double hz = ticks / (ms / 1000.0);
  std::printf("BIOS ticks: %u in %u emulated ms, %.3f Hz\n", ticks, ms, hz);
  // Both probes read the count as it changed, so the span is whole ticks to
  // within the capture's millisecond: two seconds of the emulated machine's
  // time give its pace to 0.1%, however little of it a starved DOSBox ran in
  // the half minute (8 s beside 30 busy loops and other builds).
  ASSERT_GT(ms, 2000u) << "the emulated machine ran " << ms << " ms";
  EXPECT_NEAR(hz, 1193182.0 / 65536.0, 0.01 * 1193182.0 / 65536.0)
      << ticks << " ticks in " << ms << " emulated ms";
}

// The players' script starts DOSBox quietly: on a machine without a MIDI
// sequencer or a sound device, one line says what is silent, and nothing
// else comes on its error output.
TEST_F(DosBox, ThePlayersScriptStartsWithAtMostOneLine) {
  TempFolder home("krambolo-run-dos");
  const std::string errors = (home.path() / "stderr").string();
  const pid_t script = spawn(
      {std::string(KRAMBOLO_SOURCE_DIR) + "/scripts/run-dos.sh", std::string(KRAMBOLO_BUILD_DIR)},
      {"DISPLAY=" + xvfb_->display(), "HOME=" + home.path().string(),
       "XDG_DATA_HOME=" + (home.path() / "data").string(),
       "PATH=" + std::string(std::getenv("PATH"))},
      KRAMBOLO_SOURCE_DIR, errors);
  // The script becomes DOSBox; its window shows once DOSBox is up.
  const std::string window = window_of(xvfb_->display(), script, DosBoxMachine::LongWaitMs);
  kill(script, SIGKILL);
  wait_exit(script, 10000);
  ASSERT_FALSE(window.empty()) << "DOSBox showed no window\n" << read_text(errors);
  const std::string said = read_text(errors);
  EXPECT_LE(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// The release's floppy image, mounted as drive A: the program on it runs
// and shows its setup menu.
TEST_F(DosBox, TheFloppyImageRunsFromDriveA) {
  TempFolder copy("krambolo-floppy");
  const fs::path image = copy.path() / "KRAMBOLO.IMG";
  fs::copy_file(KRAMBOLO_FLOPPY, image);
  DosBoxOptions options;
  options.floppy_image = image.string();
  ASSERT_NO_FATAL_FAILURE(start(options));
  dos_->keys("Escape");
  EXPECT_EQ(dos_->exit_code(1), 1) << dos_->log();
}

// What a command of mtools or fsck.fat answers: its exit code and what it
// printed.
struct ToolAnswer {
  int code;
  std::string said;
};

ToolAnswer tool_on(const std::string &command) {
  const std::string marker = "exit=";
  const std::string said = output_of(command + " 2>&1; echo " + marker + "$?");
  const size_t at = said.rfind(marker);
  if (at == std::string::npos) return {-1, said};
  return {std::atoi(said.c_str() + at + marker.size()), said.substr(0, at)};
}

// The bytes of a file on an image; nothing when mtools finds none.
std::optional<std::string> image_file(const fs::path &image, const std::string &name,
                                      const fs::path &scratch) {
  const fs::path out = scratch / "out.bin";
  fs::remove(out);
  if (tool_on("mcopy -n -i '" + image.string() + "' ::" + name + " '" + out.string() + "'").code !=
      0)
    return std::nullopt;
  return read_text(out);
}

// The release's floppy image with a record of 10 and the rest of it filled
// up, as a player's full disk has it, and a game that beats the record: the
// game ends as usual, and the image holds the old record whole where there
// was no room for the new one, with the one line saying the disk is full;
// else the new record. No temporary file is left and fsck.fat finds nothing
// wrong. (DOSBox's image driver reports a write to the full image as done,
// and answers its read-back.)
struct FloppyCase {
  const char *name;
  int clusters_left;        // free after the fill
  bool leftover_temporary;  // a KRAMBOLO.$$$ of one cluster from before
  bool saved;
};

void PrintTo(const FloppyCase &c, std::ostream *os) { *os << c.name; }

class DosBoxFullFloppy : public DosBox, public testing::WithParamInterface<FloppyCase> {};

TEST_P(DosBoxFullFloppy, KeepsTheRecordWhereTheNewOneHasNoRoom) {
  const FloppyCase c = GetParam();
  // Debian keeps fsck.fat in /usr/sbin, which a user's PATH may leave out.
  const std::string fsck = have_tool("fsck.fat")              ? "fsck.fat"
                           : fs::exists("/usr/sbin/fsck.fat") ? "/usr/sbin/fsck.fat"
                                                              : "";
  if (!have_tool("mcopy") || !have_tool("mdir") || fsck.empty())
    GTEST_SKIP() << "no mtools or fsck.fat (dosfstools)";
  TempFolder outside("krambolo-floppy");
  const fs::path image = outside.path() / "KRAMBOLO.IMG";
  fs::copy_file(KRAMBOLO_FLOPPY, image);
  const auto put = [&](const std::string &name, const std::string &bytes) {
    std::ofstream(outside.path() / name, std::ios::binary) << bytes;
    return tool_on("mcopy -i '" + image.string() + "' '" + (outside.path() / name).string() +
                   "' ::")
        .code;
  };
  // mdir ends with the free bytes, in groups of three digits.
  const auto free_bytes = [&] {
    const std::string listing = tool_on("mdir -i '" + image.string() + "' ::").said;
    const size_t end = listing.rfind(" bytes free");
    if (end == std::string::npos) return -1L;
    std::string digits;
    for (size_t i = listing.rfind('\n', end) + 1; i < end; ++i)
      if (std::isdigit(static_cast<unsigned char>(listing[i]))) digits += listing[i];
    return digits.empty() ? -1L : std::stol(digits);
  };
  // The release's 1.44 MB image has clusters of one 512-byte sector.
  const long cluster = 512;
  const std::string old = record_bytes(10);
  ASSERT_EQ(put("KRAMBOLO.HIG", old), 0);
  if (c.leftover_temporary) {
    ASSERT_EQ(put("KRAMBOLO.$$$", "left from before"), 0);
  }
  const long room = free_bytes() - c.clusters_left * cluster;
  ASSERT_GT(room, 0);
  ASSERT_EQ(put("FILL.DAT", std::string(static_cast<size_t>(room), 'x')), 0);
  ASSERT_EQ(free_bytes(), c.clusters_left * cluster);

  DosBoxOptions options;
  options.floppy_image = image.string();
  ASSERT_NO_FATAL_FAILURE(start(options));
  DosBoxMachine *dos = dos_.get();
  ASSERT_NO_FATAL_FAILURE(play_a_game_that_scores(*dos));
  EXPECT_EQ(dos->output(1), c.saved ? "" : DiskFullLine);
  // DOSBox writes the image through its own buffers, so it is whole once
  // DOSBox has ended.
  ASSERT_TRUE(dos->finished()) << dos->log();
  const std::optional<std::string> record = image_file(image, "KRAMBOLO.HIG", outside.path());
  ASSERT_TRUE(record) << "the record is gone";
  if (c.saved) {
    EXPECT_GT(score_in(*record), 10u);
  } else {
    EXPECT_EQ(*record, old) << "the record is lost";
  }
  EXPECT_FALSE(image_file(image, "KRAMBOLO.$$$", outside.path())) << "the temporary file was left";
  const ToolAnswer check = tool_on(fsck + " -n '" + image.string() + "'");
  EXPECT_EQ(check.code, 0) << check.said;
}

INSTANTIATE_TEST_SUITE_P(
    Room, DosBoxFullFloppy,
    testing::Values(FloppyCase{"NoClusterFree", 0, false, false},
                    FloppyCase{"OneClusterFree", 1, false, true},
                    FloppyCase{"OnlyALeftoverTemporaryFilesCluster", 0, true, true}),
    [](const testing::TestParamInfo<FloppyCase> &info) { return std::string(info.param.name); });

// On a write-protected medium (the image's files in a folder mounted read
// only: DOSBox 0.74 mounts no image it may not write) a game that beats the
// record there ends as usual, says that the record could not be saved, and
// the medium is as it was.
TEST_F(DosBox, AWriteProtectedFloppyKeepsItsRecordAndTheGameEnds) {
  TempFolder outside("krambolo-floppy");
  const fs::path medium = outside.path() / "a";
  fs::create_directory(medium);
  for (const char *name : {"KRAMBOLO.COM", "README.TXT", "FILE_ID.DIZ", "LICENSE.TXT"}) {
    ASSERT_EQ(std::system(("mcopy -n -i '" + std::string(KRAMBOLO_FLOPPY) + "' ::" + name + " '" +
                           (medium / name).string() + "'")
                              .c_str()),
              0);
  }
  std::ofstream(medium / "KRAMBOLO.HIG", std::ios::binary) << record_bytes(10);
  const std::map<std::string, std::string> before = files_in(medium);
  if (geteuid() == 0) {
    // Root writes whatever the modes say: a read-only bind mount in a mount
    // namespace of this test process, which DOSBox inherits.
    if (!own_mount_namespace().empty() ||
        mount(medium.c_str(), medium.c_str(), nullptr, MS_BIND, nullptr) ||
        mount(nullptr, medium.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr))
      GTEST_SKIP() << "no read-only mount here: " << std::strerror(errno);
  } else {
    for (const auto &e : fs::directory_iterator(medium))
      fs::permissions(e.path(),
                      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(medium, fs::perms::owner_read | fs::perms::owner_exec);
  }
  DosBoxOptions options;
  options.floppy_folder = medium.string();
  ASSERT_NO_FATAL_FAILURE(start(options));
  DosBoxMachine *dos = dos_.get();
  ASSERT_NO_FATAL_FAILURE(play_a_game_that_scores(*dos));
  EXPECT_EQ(dos->output(1), SaveFailedLine);
  EXPECT_TRUE(files_in(medium) == before) << "the medium changed";
  if (geteuid() == 0) {
    EXPECT_TRUE(dos->finished());
    umount2(medium.c_str(), MNT_DETACH);
  } else {
    fs::permissions(medium, fs::perms::owner_all);
  }
}

}  // namespace
