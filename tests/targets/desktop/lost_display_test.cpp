// The X connection lost under the game: the X server killed (each test on a
// server of its own) or the window's client killed by xdotool. Either is a
// quit from outside: a beaten record saved, the recording finished, one line,
// and the process gone at once, where it used to end without saving or spin
// for ever waiting on the dead connection.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/headless_run.h"
#include "support/process.h"
#include "targets/desktop/xvfb_desktop.h"
#include "targets/host/session_files/session_replay.h"

namespace fs = std::filesystem;

namespace {

// How far past the loss the game may take to end: its way out alone (the
// save), on a loaded machine, far below the bound a spinning game reaches.
constexpr int EndMs = 20000;

class XvfbLostDisplay : public XvfbDesktop {
 protected:
  void SetUp() override {
    XvfbDesktop::SetUp();
    if (IsSkipped()) return;
    if (!use_own_server()) GTEST_SKIP() << "no X server of the test's own";
  }

  // The one line the loss gives, and nothing of Xlib's own.
  void expect_one_line() const {
    const std::string e = err();
    EXPECT_NE(e.find("krambolo: lost the connection to the display"), std::string::npos) << e;
    EXPECT_EQ(e.find("XIO"), std::string::npos) << e;
  }
};

TEST_F(XvfbLostDisplay, AtTheSetupMenuTheGameBacksOutAtOnce) {
  const pid_t game = start_game({"--scale", "1"});
  const std::string window = window_of_game(game);
  ASSERT_FALSE(window.empty()) << "no window came\n" << err();
  ASSERT_TRUE(wait_for_screen(window, 1, shows_setup_menu)) << last_seen();
  kill_own_server();
  EXPECT_EQ(wait_game(game, EndMs), 1) << err();
  expect_one_line();
  EXPECT_FALSE(fs::exists(record_file()));
}

TEST_F(XvfbLostDisplay, InAScoringGameTheRecordAndTheRecordingAreKept) {
  const std::string recording = (dir() / "session.rec").string();
  const pid_t game = start_game({"--scale", "1", "--record", recording});
  const std::string window = window_of_game(game);
  ASSERT_FALSE(window.empty()) << "no window came\n" << err();
  ASSERT_EQ(play_until_a_sweep_scores(window, 1), "") << err();
  kill_own_server();
  EXPECT_EQ(wait_game(game, EndMs), 0) << err();
  expect_one_line();
  ASSERT_TRUE(fs::exists(record_file())) << "no high score was written\n" << err();
  EXPECT_EQ(fs::file_size(record_file()), 8u);
  // The recording is whole, and replays to the same end.
  SessionReplay recorded;
  std::string error;
  ASSERT_TRUE(recorded.load(recording, error)) << error;
  EXPECT_EQ(recorded.exit_code(), 0);
  HeadlessRun replay;
  EXPECT_EQ(replay.run({"--replay", recording, "--state", "state.json"}), 0) << replay.err();
  EXPECT_EQ(replay.read("state.json"), recorded.state_json());
}

// The window's client killed on the test program's server, which lives on.
TEST_F(XvfbDesktop, AWindowKilledAtTheSetupMenuEndsTheGameAtOnce) {
  const pid_t game = start_game({"--scale", "1"});
  const std::string window = window_of_game(game);
  ASSERT_FALSE(window.empty()) << "no window came\n" << err();
  ASSERT_TRUE(wait_for_screen(window, 1, shows_setup_menu)) << last_seen();
  run_shell("DISPLAY=" + display() + " xdotool windowkill " + window + " 2>/dev/null");
  EXPECT_EQ(wait_game(game, EndMs), 1) << err();
  EXPECT_NE(err().find("krambolo: lost the connection to the display"), std::string::npos) << err();
}

}  // namespace
