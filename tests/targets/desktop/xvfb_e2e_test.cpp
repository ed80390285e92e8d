// The desktop program played in a real window (see xvfb_desktop.h): keys,
// signals, a recorded session, a stall and a gamepad, each step taken once
// the window shows the screen it needs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/key_code.h"
#include "support/headless_run.h"
#include "support/process.h"
#include "support/screen_references.h"
#include "support/session_view.h"
#include "targets/desktop/window_close.h"
#include "targets/desktop/xvfb_desktop.h"
#include "targets/host/machine/host_platform.h"
#include "targets/host/session_files/session_record.h"
#include "targets/host/session_files/session_replay.h"

namespace fs = std::filesystem;

namespace {

// The pixels of the frame that differ from the reference, each of the first
// five reported if asked.
int wrong_pixels(const Picture &reference, const Frame &frame, bool report) {
  if (frame.width != 320 || frame.height != 200) return 320 * 200;
  int wrong = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint32_t c = reference.rgb(reference.at(x, y));
      const uint8_t *w = frame.at(x, y);
      const uint32_t shown = uint32_t{w[0]} << 16 | uint32_t{w[1]} << 8 | w[2];
      if (c != shown && ++wrong <= 5 && report) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << shown
                      << " in the window, " << c << " in the reference";
      }
    }
  }
  return wrong;
}

int lit_pixels(const Picture &picture) {
  int lit = 0;
  for (uint8_t index : picture.pixels) lit += picture.rgb(index) != 0;
  return lit;
}

TEST_F(XvfbDesktop, AGamePlayedWithRealKeysSavesTheBeatenHighScore) {
  const Picture &expected = screen_references().setup_menu;
  ASSERT_EQ(expected.width, 320);
  ASSERT_EQ(expected.height, 200);
  EXPECT_GT(lit_pixels(expected), 1000) << "the picture is nearly black";

  const pid_t game = start_game({"--scale", "2"});
  const std::string window = window_of_game(game);
  ASSERT_FALSE(window.empty()) << "no window came\n" << err();

  // The setup menu waits for a key: a fixed picture, every pixel of it.
  Frame shot;
  EXPECT_TRUE(wait_for_screen(window, 2, [&](const Frame &f) {
    shot = f;
    return wrong_pixels(expected, f, false) == 0;
  })) << "the window never showed the setup menu";
  EXPECT_EQ(wrong_pixels(expected, shot, true), 0);

  // F12: the same picture as the headless shot, index for index, with its
  // palette, in the screenshot folder.
  keys(window, "F12");
  ASSERT_TRUE(
      wait_for([&] { return err().find("screenshot saved to ") != std::string::npos; }, ScreenMs))
      << "F12 saved no picture\n"
      << err();
  fs::path saved;
  for (const auto &e : fs::directory_iterator(dir() / "pictures/krambolo")) saved = e.path();
  EXPECT_NE(err().find("screenshot saved to " + saved.string()), std::string::npos) << err();
  const Picture indexed = read_png(saved);
  EXPECT_EQ(indexed.pixels, expected.pixels);
  EXPECT_EQ(indexed.palette, expected.palette);

  ASSERT_EQ(play_until_a_sweep_scores(window, 2), "") << err();
  keys(window, "q");
  ASSERT_TRUE(wait_for_screen(window, 2, shows_quit_dialog))
      << "the quit dialog did not show; " << last_seen();
  keys(window, "y");
  EXPECT_EQ(wait_game(game), 0) << err();

  ASSERT_TRUE(fs::exists(record_file())) << "no high score was written";
  EXPECT_EQ(fs::file_size(record_file()), 8u);
  EXPECT_FALSE(fs::exists(dir() / "krambolo.hig")) << "the record is kept in the data folder";
}

// SIGINT, SIGTERM and the other signals that would end the program (SIGHUP,
// SIGQUIT, SIGUSR1, SIGUSR2) on every screen end it the game's own way: a
// confirmed quit from the game on (exit 0, the beaten score saved), backing
// out before it (exit 1). The terminal it was started from keeps its modes.
struct SignalCase {
  const char *name;
  int signal;
  Screen screen;
  int exit_code;
};

void PrintTo(const SignalCase &c, std::ostream *os) { *os << c.name; }

class XvfbSignals : public XvfbDesktop, public testing::WithParamInterface<SignalCase> {};

TEST_P(XvfbSignals, EndTheProgramTheGamesOwnWay) {
  const SignalCase c = GetParam();
  int terminal = -1, terminal_side = -1;
  if (openpty(&terminal, &terminal_side, nullptr, nullptr, nullptr) != 0)
    GTEST_SKIP() << "no pseudo-terminal here: " << std::strerror(errno);
  termios before{};
  ASSERT_EQ(tcgetattr(terminal_side, &before), 0);

  const pid_t game = start_game({"--scale", "1"}, {}, terminal_side);
  const std::string window = window_of_game(game);
  ASSERT_FALSE(window.empty()) << "no window came\n" << err();
  ASSERT_EQ(reach(window, c.screen), "") << err();
  kill(game, c.signal);
  EXPECT_EQ(wait_game(game), c.exit_code) << err();
  if (c.exit_code == 0) {
    ASSERT_TRUE(fs::exists(record_file())) << "no high score was written";
    EXPECT_EQ(fs::file_size(record_file()), 8u);
  } else {
    EXPECT_FALSE(fs::exists(record_file()));
  }
  termios after{};
  ASSERT_EQ(tcgetattr(terminal_side, &after), 0);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  close(terminal);
  close(terminal_side);
}

INSTANTIATE_TEST_SUITE_P(
    EveryScreen, XvfbSignals,
    testing::Values(SignalCase{"SetupMenu", SIGINT, Screen::SetupMenu, 1},
                    SignalCase{"TitleScreen", SIGTERM, Screen::Title, 1},
                    SignalCase{"Game", SIGINT, Screen::Game, 0},
                    SignalCase{"Pause", SIGTERM, Screen::Pause, 0},
                    SignalCase{"QuitDialog", SIGINT, Screen::QuitDialog, 0},
                    SignalCase{"GameOverMessage", SIGTERM, Screen::GameOverMessage, 0},
                    // A closed terminal: as SIGTERM.
                    SignalCase{"HangUpAtTheTitle", SIGHUP, Screen::Title, 1},
                    SignalCase{"HangUpInAGame", SIGHUP, Screen::Game, 0},
                    // Ctrl+\ at the terminal, and the user signals: as SIGTERM.
                    SignalCase{"QuitKeyAtTheSetupMenu", SIGQUIT, Screen::SetupMenu, 1},
                    SignalCase{"QuitKeyInAGame", SIGQUIT, Screen::Game, 0},
                    SignalCase{"FirstUserSignalInAGame", SIGUSR1, Screen::Game, 0},
                    SignalCase{"SecondUserSignalAtTheTitle", SIGUSR2, Screen::Title, 1}),
    [](const testing::TestParamInfo<SignalCase> &info) { return std::string(info.param.name); });

// A session ended by a signal is recorded with its ending, and replays to
// the same end: the same state and picture headless (so it is verified),
// the same exit in a window.
class XvfbSignalRecording : public XvfbSignals {};

TEST_P(XvfbSignalRecording, ReplaysToTheSameEndHeadlessAndInAWindow) {
  const SignalCase c = GetParam();
  const std::string recording = (dir() / "session.rec").string();
  const pid_t game = start_game({"--scale", "1", "--record", recording});
  const std::string window = window_of_game(game);
  ASSERT_FALSE(window.empty()) << "no window came\n" << err();
  ASSERT_EQ(reach(window, c.screen), "") << err();
  kill(game, c.signal);
  ASSERT_EQ(wait_game(game), c.exit_code) << err();
  // The recording alone, its temporary file gone under its name.
  std::vector<std::string> beside;
  for (const auto &entry : fs::directory_iterator(dir()))
    if (entry.path().filename().string().rfind("session.rec", 0) == 0)
      beside.push_back(entry.path().filename().string());
  EXPECT_EQ(beside, std::vector<std::string>{"session.rec"});

  SessionReplay recorded;
  std::string error;
  ASSERT_TRUE(recorded.load(recording, error)) << error;
  HeadlessRun replay;
  EXPECT_EQ(replay.run({"--replay", recording, "--state", "state.json", "--shot", "end:end.png"}),
            c.exit_code)
      << replay.err();
  EXPECT_EQ(replay.read("state.json"), recorded.state_json());
  EXPECT_EQ(read_png(replay.file("end.png")).pixels, recorded.pixels());
  EXPECT_EQ(replay.verify({recording}), 0) << replay.err() << replay.out();
  EXPECT_NE(replay.out().find(": verified: "), std::string::npos) << replay.out();

  const pid_t again = start_game({"--scale", "1", "--replay", recording});
  EXPECT_EQ(wait_game(again, ExitMs + static_cast<int>(recorded.session_ms())), c.exit_code)
      << err();
}

INSTANTIATE_TEST_SUITE_P(TwoScreens, XvfbSignalRecording,
                         testing::Values(SignalCase{"TitleScreen", SIGINT, Screen::Title, 1},
                                         SignalCase{"Game", SIGTERM, Screen::Game, 0},
                                         SignalCase{"HangUpInAGame", SIGHUP, Screen::Game, 0},
                                         SignalCase{"QuitKeyInAGame", SIGQUIT, Screen::Game, 0}),
                         [](const testing::TestParamInfo<SignalCase> &info) {
                           return std::string(info.param.name);
                         });

// Recordings killed outright (SIGKILL: no handler runs) leave their
// temporary files; the next recording of the name clears them.
TEST_F(XvfbDesktop, TheNextRecordingOfANameClearsWhatKilledOnesLeft) {
  const std::string recording = (dir() / "session.rec").string();
  const auto beside = [&] {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir()))
      if (entry.path().filename().string().rfind("session.rec", 0) == 0)
        names.push_back(entry.path().filename().string());
    return names;
  };
  for (int killed = 0; killed < 2; ++killed) {
    const pid_t game = start_game({"--scale", "1", "--record", recording});
    ASSERT_FALSE(window_of_game(game).empty()) << "no window came\n" << err();
    kill(game, SIGKILL);
    wait_game(game);
    ASSERT_FALSE(beside().empty()) << "the killed recording left no temporary file";
  }
  const pid_t game = start_game({"--scale", "1", "--record", recording});
  const std::string window = window_of_game(game);
  ASSERT_FALSE(window.empty()) << "no window came\n" << err();
  ASSERT_TRUE(wait_for_screen(window, 1, shows_setup_menu)) << last_seen();
  keys(window, "Escape");
  EXPECT_EQ(wait_game(game), 1) << err();
  EXPECT_EQ(beside(), std::vector<std::string>{"session.rec"});
}

// A replay ended from outside (Ctrl+C, SIGTERM, the window closed) is no
// fault of the recording: it ends as the program ends any run so, in a
// game as a confirmed quit (exit 0), with a line of its own.
struct StopCase {
  const char *name;
  int signal;  // 0: the window is closed
};

void PrintTo(const StopCase &c, std::ostream *os) { *os << c.name; }

class XvfbStoppedReplay : public XvfbDesktop, public testing::WithParamInterface<StopCase> {
 protected:
  void close(const std::string &window) const {
    EXPECT_TRUE(close_window(display(), window)) << "cannot reach the X server " << display();
  }
};

TEST_P(XvfbStoppedReplay, EndsAsTheProgramEndsAndSaysSo) {
  const std::string recording = (dir() / "session.rec").string();
  const pid_t game = start_game({"--scale", "1", "--record", recording});
  const std::string window = window_of_game(game);
  ASSERT_FALSE(window.empty()) << "no window came\n" << err();
  ASSERT_EQ(start_playing(window, 1), "") << err();
  // Seconds of the game, so the replay is stopped well inside it: the first
  // piece falls to row 4.
  ASSERT_TRUE(wait_for_screen(window, 1,
                              [](const Frame &f) {
                                return blocks_in_rows(read_board(f, screen_references().game_start),
                                                      5, 13) > 0;
                              }))
      << "the first piece did not fall; " << last_seen();
  keys(window, "q");
  ASSERT_TRUE(wait_for_screen(window, 1, shows_quit_dialog))
      << "the quit dialog did not show; " << last_seen();
  keys(window, "y");
  ASSERT_EQ(wait_game(game), 0) << err();

  const pid_t again = start_game({"--scale", "1", "--replay", recording});
  const std::string replayed = window_of_game(again);
  ASSERT_FALSE(replayed.empty()) << "no window came\n" << err();
  ASSERT_TRUE(wait_for_screen(replayed, 1, shows_game))
      << "the replay did not reach the game; " << last_seen();
  if (GetParam().signal)
    kill(again, GetParam().signal);
  else
    close(replayed);
  EXPECT_EQ(wait_game(again), 0) << err();
  EXPECT_NE(err().find("krambolo: the replay was stopped before the recorded session's end\n"),
            std::string::npos)
      << err();
  EXPECT_EQ(err().find("went another way"), std::string::npos) << err();
}

INSTANTIATE_TEST_SUITE_P(FromOutside, XvfbStoppedReplay,
                         testing::Values(StopCase{"CtrlC", SIGINT}, StopCase{"Sigterm", SIGTERM},
                                         StopCase{"WindowClosed", 0}),
                         [](const testing::TestParamInfo<StopCase> &info) {
                           return std::string(info.param.name);
                         });

// A session recorded in the window, replayed on the virtual clock: the
// state and the last picture the replay ends with are those the recording
// kept; replayed in a window it plays out to the same exit.
TEST_F(XvfbDesktop, ARecordedSessionReplaysHeadlessBitExactlyAndInAWindow) {
  const std::string recording = (dir() / "session.rec").string();
  const pid_t game = start_game({"--scale", "2", "--record", recording});
  const std::string window = window_of_game(game);
  ASSERT_FALSE(window.empty()) << "no window came\n" << err();
  // OPL-2 music, a game with moves, a pause, a song switch, the quit.
  ASSERT_TRUE(wait_for_screen(window, 2, shows_setup_menu))
      << "the setup menu did not show; " << last_seen();
  keys(window, "Return Down Return y");
  ASSERT_TRUE(wait_for_screen(window, 2, shows_title)) << "the title did not show; " << last_seen();
  keys(window, "space");
  ASSERT_TRUE(wait_for_screen(window, 2, shows_game)) << "the game did not start; " << last_seen();
  keys(window, "Left Left Up space", 300);
  keys(window, "p");
  ASSERT_TRUE(wait_for_screen(window, 2, shows_pause)) << "the pause did not show; " << last_seen();
  keys(window, "p");
  ASSERT_TRUE(wait_for_screen(window, 2, [](const Frame &f) {
    return shows_game(f) && !shows_pause(f);
  })) << "the pause did not end";
  keys(window, "s Right Right space", 300);
  keys(window, "q");
  ASSERT_TRUE(wait_for_screen(window, 2, shows_quit_dialog))
      << "the quit dialog did not show; " << last_seen();
  keys(window, "y");
  ASSERT_EQ(wait_game(game), 0) << err();

  SessionReplay recorded;
  std::string error;
  ASSERT_TRUE(recorded.load(recording, error)) << error;
  EXPECT_LT(fs::file_size(recording), 20000u);

  HeadlessRun replay;
  EXPECT_EQ(replay.run({"--replay", recording, "--state", "state.json", "--shot", "end:end.png"}),
            0)
      << replay.err();
  EXPECT_EQ(replay.read("state.json"), recorded.state_json());
  const Picture end = read_png(replay.file("end.png"));
  EXPECT_EQ(end.pixels, recorded.pixels());
  for (int i = 0; i < 256; ++i) {
    const uint8_t *c = &recorded.dac()[3 * i];
    EXPECT_EQ(end.rgb(i), uint32_t{widen_dac_component(c[0])} << 16 |
                              uint32_t{widen_dac_component(c[1])} << 8 | widen_dac_component(c[2]))
        << i;
  }
  // Verified, with the game's score, as recorded on the desktop.
  EXPECT_EQ(replay.verify({recording}), 0) << replay.err() << replay.out();
  const Json state = replay.state();
  EXPECT_EQ(replay.out().rfind(recording + ": verified: a score of " +
                                   std::to_string(state["game"]["score"].as_int()) + ", ",
                               0),
            0u)
      << replay.out();
  EXPECT_NE(replay.out().find(", recorded on the desktop\n"), std::string::npos) << replay.out();

  // In a window, at the recording's pace, to the same end.
  const pid_t again = start_game({"--scale", "1", "--replay", recording});
  EXPECT_EQ(wait_game(again, ExitMs + static_cast<int>(recorded.session_ms())), 0) << err();
}

// A recording that ends before the game does: replayed in a window, it
// stops at the first read it cannot answer, at once, with 3.
TEST_F(XvfbDesktop, AReplayThatGoesAnotherWayEndsAtOnce) {
  const std::string recording = (dir() / "short.rec").string();
  {
    SessionRecord record;
    std::string error;
    ASSERT_TRUE(record.open(recording, VirtualPcConfig{}, session::Recorder::Desktop, error))
        << error;
    record.file_read(false, nullptr, 0);
    record.ticks(0);
    static uint8_t pixels[320 * 200];
    static uint8_t dac[256][3];
    ASSERT_TRUE(record.finish(0, 60000, "{}", pixels, dac));
  }
  const pid_t game = start_game({"--scale", "1", "--replay", recording});
  EXPECT_EQ(wait_game(game), 3) << err();
  EXPECT_NE(err().find("went another way"), std::string::npos) << err();
}

// Stopped for three seconds (SIGSTOP) and let go on (SIGCONT) in the game:
// the clock the game reads skips the stall, so the piece and the sweeper
// are where they were. The recording of the session shows the readings, and
// replays.
TEST_F(XvfbDesktop, AStallIsNotPlayedOut) {
  const std::string recording = (dir() / "session.rec").string();
  const pid_t game = start_game({"--scale", "1", "--record", recording});
  const std::string window = window_of_game(game);
  ASSERT_FALSE(window.empty()) << "no window came\n" << err();
  ASSERT_EQ(start_playing(window, 1), "") << err();
  const auto before = std::chrono::steady_clock::now();
  kill(game, SIGSTOP);
  sleep_ms(3000);  // the stall itself
  kill(game, SIGCONT);
  // The game plays on: the first piece falls a row a second to row 2.
  ASSERT_TRUE(wait_for_screen(window, 1, [](const Frame &f) {
    return blocks_in_rows(read_board(f, screen_references().game_start), 3, 13) > 0;
  })) << "the first piece did not fall after the stall";
  keys(window, "q");
  ASSERT_TRUE(wait_for_screen(window, 1, shows_quit_dialog))
      << "the quit dialog did not show; " << last_seen();
  keys(window, "y");
  ASSERT_EQ(wait_game(game), 0) << err();
  const auto wall_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - before)
                           .count();

  SessionReplay recorded;
  std::string error;
  ASSERT_TRUE(recorded.load(recording, error)) << error;
  const std::vector<uint32_t> readings = clock_readings(recorded);
  ASSERT_GT(readings.size(), 100u);
  uint32_t longest = 0;
  for (size_t i = 1; i < readings.size(); ++i)
    longest = std::max(longest, readings[i] - readings[i - 1]);
  // Without the rule the reading after the stall would be 3000 ms on.
  EXPECT_LT(longest, 300u);
  EXPECT_GT(wall_ms, 3000);
  // The session lasted the stall longer than the game's clock ran.
  EXPECT_LT(readings.back() - readings.front() + 2500, recorded.session_ms());
  // A real session, stall and all: it replays to its end.
  HeadlessRun replay;
  EXPECT_EQ(replay.run({"--replay", recording, "--state", "state.json"}), 0) << replay.err();
  EXPECT_EQ(replay.read("state.json"), recorded.state_json());
}

// A whole game with a gamepad alone: an SDL virtual controller inside the
// game's test build, plugged in (and out and in again) and steered through a FIFO. The
// session's recording shows the keys the game read.
TEST_F(XvfbDesktop, AGameIsPlayedToItsQuitWithAGamepadAlone) {
  const fs::path fifo = dir() / "pad";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string recording = (dir() / "session.rec").string();
  // SDL drops a pad's presses while no window of the game has the keyboard
  // focus; with no window manager on the test's server the focus follows the
  // pointer. The pad is what is tested here, not where the pointer is.
  const pid_t game =
      start_game({"--scale", "1", "--record", recording},
                 {"KRAMBOLO_TEST_PAD=" + fifo.string(), "SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1"},
                 -1, KRAMBOLO_TEST_BUILD);
  const std::string window = window_of_game(game);
  ASSERT_FALSE(window.empty()) << "no window came\n" << err();
  int pad = -1;
  ASSERT_TRUE(wait_for(
      [&] {
        pad = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // once the game reads it
        return pad >= 0;
      },
      WindowMs))
      << "the game never opened the pad's FIFO\n"
      << err();
  // The game closes its end when it quits, at the last release.
  signal(SIGPIPE, SIG_IGN);
  const auto say = [&](const std::string &line, int pause_ms) {
    const std::string l = line + "\n";
    if (write(pad, l.data(), l.size()) < 0) ADD_FAILURE() << "the game stopped reading at " << line;
    sleep_ms(pause_ms);
  };
  const auto tap = [&](const char *button, int pause_ms = 150) {
    say(std::string("press ") + button, 80);
    say(std::string("release ") + button, pause_ms);
  };
  const auto screen = [&](bool (*shown)(const Frame &), const char *what) {
    if (!wait_for_screen(window, 1, shown))
      ADD_FAILURE() << what << " did not show; " << last_seen();
  };
  say("plug", 0);
  screen(shows_setup_menu, "the setup menu");
  tap("a");       // Fast
  tap("dpdown");  // OPL-2
  tap("a");
  tap("y");  // use these settings
  screen(shows_title, "the title");
  tap("a");  // start from the title
  screen(shows_game, "the game");
  say("press dpleft", 1300);  // held: the piece goes to the wall
  say("release dpleft", 200);
  tap("dpup");                   // rotate
  say("axis leftx 30000", 150);  // the stick: one step right
  say("axis leftx 0", 200);
  tap("dpdown");  // one row down
  tap("a");       // drop
  tap("start");   // pause
  screen(shows_pause, "the pause");
  tap("start");
  tap("back");  // the other song
  say("unplug", 400);
  say("plug", 500);
  tap("b");  // quit? no
  screen(shows_quit_dialog, "the quit dialog");
  tap("x");
  screen([](const Frame &f) { return shows_game(f); }, "the game after the dialog");
  tap("b");  // quit? yes
  screen(shows_quit_dialog, "the quit dialog");
  say("press y", 0);
  close(pad);
  EXPECT_EQ(wait_game(game), 0) << err();

  SessionReplay recorded;
  std::string error;
  ASSERT_TRUE(recorded.load(recording, error)) << error;
  // The keys read, with a run of Left counted once.
  std::vector<KeyCode> keys;
  int lefts = 0;
  for (KeyCode k : keys_read(recorded)) {
    if (k == KeyLeft && !keys.empty() && keys.back() == KeyLeft) {
      ++lefts;
      continue;
    }
    if (k == KeyLeft) lefts = 1;
    keys.push_back(k);
  }
  EXPECT_EQ(keys, (std::vector<KeyCode>{KeyEnter, KeyDown, KeyEnter, 'y', KeyEnter, KeyLeft, KeyUp,
                                        KeyRight, KeyDown, KeyEnter, 'p', 'p', 's', KeyEsc, 'n',
                                        KeyEsc, 'y'}));
  EXPECT_GE(lefts, 3) << "the held d-pad repeats as a held key does";
}

TEST_F(XvfbDesktop, SignalBeforeTheGameBacksOutAndMissingMidiPortIsOneLine) {
  // This machine has no ALSA sequencer: the program says so once and goes on.
  const pid_t game = start_game({"--scale", "1", "--midi-port", "128:0"});
  const std::string window = window_of_game(game);
  ASSERT_FALSE(window.empty()) << "no window came\n" << err();
  ASSERT_TRUE(wait_for_screen(window, 1, shows_setup_menu))
      << "the setup menu did not show; " << last_seen();
  kill(game, SIGTERM);
  EXPECT_EQ(wait_game(game), 1);
  const std::string text = err();
  size_t midi_lines = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.find("MIDI port 128:0") != std::string::npos) ++midi_lines;
  EXPECT_EQ(midi_lines, 1u) << text;
  EXPECT_FALSE(fs::exists(record_file()));
}

// A soundfont that is a FIFO is one line and silence; the program still
// ends (it used to join a loader thread blocked in the FIFO's open).
TEST_F(XvfbDesktop, ASoundfontThatIsAFifoIsOneLineAndTheProgramEnds) {
  const fs::path fifo = dir() / "font.sf2";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const pid_t game = start_game({"--scale", "1", "--soundfont", fifo.string()});
  const std::string window = window_of_game(game);
  ASSERT_FALSE(window.empty()) << "no window came\n" << err();
  ASSERT_TRUE(wait_for_screen(window, 1, shows_setup_menu))
      << "the setup menu did not show; " << last_seen();
  keys(window, "Escape");
  EXPECT_EQ(wait_game(game), 1) << err();
  EXPECT_NE(err().find("cannot read soundfont " + fifo.string() + ": not a regular file"),
            std::string::npos)
      << err();
}

}  // namespace
