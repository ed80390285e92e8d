// The X connection lost under the game: the X server killed (each test on a
// server of its own) or the window's client killed by xdotool; or the window
// alone destroyed by another client. Each is a quit from outside: a beaten
// record saved, the recording finished, one line, and the process gone at
// once, where it used to end without saving, spin for ever waiting on the
// dead connection, or end by Xlib's own report of the failed request.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

// The window destroyed by another client (a close tool, a window manager
// that crashes), the connection kept: the game's next request on the window
// fails, and the failure is the game's to answer, not Xlib's to end it with.
struct DestroyedCase {
  const char *name;
  Screen screen;
  int exit_code;
};

void PrintTo(const DestroyedCase &c, std::ostream *os) { *os << c.name; }

class XvfbWindowDestroyed : public XvfbDesktop,
                            public testing::WithParamInterface<DestroyedCase> {};

TEST_P(XvfbWindowDestroyed, IsAQuitFromOutside) {
  const DestroyedCase c = GetParam();
  const std::string recording = (dir() / "session.rec").string();
  const pid_t game = start_game({"--scale", "1", "--record", recording});
  const std::string window = window_of_game(game);
  ASSERT_FALSE(window.empty()) << "no window came\n" << err();
  ASSERT_EQ(reach(window, c.screen), "") << err();
  run_shell("DISPLAY=" + display() + " xdotool windowclose " + window + " 2>/dev/null");
  EXPECT_EQ(wait_game(game, EndMs), c.exit_code) << err();
  const std::string e = err();
  EXPECT_NE(e.find("krambolo: the window was destroyed from outside"), std::string::npos) << e;
  EXPECT_EQ(e.find("X Error"), std::string::npos) << e;
  EXPECT_EQ(fs::exists(record_file()), c.exit_code == 0) << e;
  // The recording is whole, nothing is left beside it, and it replays to
  // the same end.
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(dir()))
    if (entry.path().filename().string().rfind("session.rec", 0) == 0)
      names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"session.rec"});
  SessionReplay recorded;
  std::string error;
  ASSERT_TRUE(recorded.load(recording, error)) << error;
  EXPECT_EQ(recorded.exit_code(), c.exit_code);
  HeadlessRun replay;
  EXPECT_EQ(replay.run({"--replay", recording, "--state", "state.json"}), c.exit_code)
      << replay.err();
  EXPECT_EQ(replay.read("state.json"), recorded.state_json());
}

INSTANTIATE_TEST_SUITE_P(EveryStage, XvfbWindowDestroyed,
                         testing::Values(DestroyedCase{"AtTheSetupMenu", Screen::SetupMenu, 1},
                                         DestroyedCase{"AtTheTitle", Screen::Title, 1},
                                         DestroyedCase{"InAScoringGame", Screen::Game, 0}),
                         [](const testing::TestParamInfo<DestroyedCase> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
