// The real program in a real window: an X server of its own (Xvfb), SDL's
// dummy audio driver, key presses through xdotool, a screenshot through
// ImageMagick. Skipped where those tools are missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/key_code.h"
#include "support/headless_run.h"
#include "support/process.h"
#include "support/scoring_play.h"
#include "targets/host/host_platform.h"
#include "targets/host/session_replay.h"

namespace fs = std::filesystem;

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t *at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Any picture ImageMagick reads, through binary PPM.
Image load_image(const fs::path &path) {
  Image image;
  FILE *p = popen(("convert '" + path.string() + "' -depth 8 ppm:-").c_str(), "r");
  if (!p) return image;
  int max = 0;
  if (std::fscanf(p, "P6 %d %d %d", &image.width, &image.height, &max) == 3 && max == 255) {
    std::fgetc(p);  // the one whitespace after the header
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    if (std::fread(image.rgb.data(), 1, image.rgb.size(), p) != image.rgb.size()) image.rgb.clear();
  }
  pclose(p);
  return image;
}

class XvfbDesktop : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!have_tool("xdotool") || !have_tool("import")) return;
    xvfb_ = new XvfbServer;
    display_ = xvfb_->display();
  }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }

  void SetUp() override {
    if (display_.empty()) GTEST_SKIP() << "no Xvfb, xdotool or ImageMagick";
    char pattern[] = "/tmp/krambolo-desktop-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  std::vector<std::string> environment() const {
    // Leak checking would count what X11 and the GL driver keep until exit.
    const char *asan = std::getenv("ASAN_OPTIONS");
    return {"DISPLAY=" + display_, "SDL_AUDIODRIVER=dummy",
            std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0",
            "XDG_DATA_HOME=" + (dir_ / "data").string(),
            "XDG_PICTURES_DIR=" + (dir_ / "pictures").string()};
  }

  // Where the desktop keeps the record with that environment.
  fs::path record_file() const { return dir_ / "data/krambolo/krambolo.hig"; }

  pid_t start_game(const std::vector<std::string> &options) {
    std::vector<std::string> args = {KRAMBOLO_BINARY};
    args.insert(args.end(), options.begin(), options.end());
    return spawn(args, environment(), dir_.string(), (dir_ / "stderr.txt").string());
  }

  // The game's window, once it is mapped.
  std::string find_window() {
    for (int i = 0; i < 600; ++i) {
      const std::string id =
          output_of("DISPLAY=" + display_ +
                    " xdotool search --onlyvisible --name '^Krambolo$' 2>/dev/null"
                    " | head -n 1");
      if (!id.empty()) return id;
      sleep_ms(50);
    }
    return "";
  }

  void keys(const std::string &window, const std::string &names, int pause_ms = 120) {
    std::istringstream in(names);
    std::string key;
    while (in >> key) {
      std::system(("DISPLAY=" + display_ + " xdotool key --window " + window + " " + key).c_str());
      sleep_ms(pause_ms);
    }
  }

  // Fast machine, no audio device, confirm; start from the title; then a
  // game that scores.
  void play_until_a_sweep_scores(const std::string &window) {
    keys(window, "Return Return y", 200);
    keys(window, "space", 500);
    play_scoring_pieces(
        [&](const std::string &names, int pause_ms) { keys(window, names, pause_ms); });
    sleep_ms(7000);
  }

  Image screenshot(const std::string &window) {
    const fs::path file = dir_ / "window.png";
    std::system(
        ("DISPLAY=" + display_ + " import -window " + window + " '" + file.string() + "'").c_str());
    return load_image(file);
  }

  static inline XvfbServer *xvfb_ = nullptr;
  static inline std::string display_;
  fs::path dir_;
};

// Every pixel of the reference 320x200 frame must show in the window at the
// centre of its scaled place: x scales by 2 and y by 2.4 at --scale 2, and
// nearest-neighbour sampling at those centres hits the pixel itself. The
// pixels that differ, each reported if asked.
int wrong_pixels(const Image &reference, const Image &window, bool report) {
  if (window.width != 640 || window.height != 480) return 320 * 200;  // 4:3, so no bars
  int wrong = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint8_t *c = reference.at(x, y);
      const uint8_t *w = window.at(2 * x + 1, (12 * y + 6) / 5);
      if (!std::equal(c, c + 3, w) && ++wrong <= 5 && report) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(w[0]) << "," << int(w[1]) << ","
                      << int(w[2]) << " in the window, " << int(c[0]) << "," << int(c[1]) << ","
                      << int(c[2]) << " in the reference";
      }
    }
  }
  return wrong;
}

int lit_pixels(const Image &image) {
  int lit = 0;
  for (size_t i = 0; i + 2 < image.rgb.size(); i += 3)
    lit += (image.rgb[i] | image.rgb[i + 1] | image.rgb[i + 2]) != 0;
  return lit;
}

TEST_F(XvfbDesktop, AGamePlayedWithRealKeysSavesTheBeatenHighScore) {
  // The reference picture of the setup menu, from the headless target.
  const fs::path reference = dir_ / "reference.png";
  const pid_t headless =
      spawn({KRAMBOLO_BINARY, "--headless", "--until", "500", "--shot", "1:" + reference.string()},
            environment(), dir_.string(), "");
  ASSERT_EQ(wait_exit(headless, 20000), 124);

  const Image expected = load_image(reference);
  ASSERT_EQ(expected.width, 320);
  ASSERT_EQ(expected.height, 200);
  EXPECT_GT(lit_pixels(expected), 1000) << "the picture is nearly black";

  const pid_t game = start_game({"--scale", "2"});
  const std::string window = find_window();
  ASSERT_FALSE(window.empty()) << read_text(dir_ / "stderr.txt");

  // The setup menu waits for a key: a fixed picture, once it is drawn (a
  // loaded machine may take a while to get there).
  Image shot = screenshot(window);
  for (int i = 0; i < 150 && wrong_pixels(expected, shot, false) != 0; ++i) {
    sleep_ms(100);
    shot = screenshot(window);
  }
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 480);
  EXPECT_EQ(wrong_pixels(expected, shot, true), 0);

  // F12: the same picture as the headless shot, index for index, with its
  // palette, in the screenshot folder.
  keys(window, "F12");
  fs::path saved;
  for (int i = 0; i < 200 && saved.empty(); ++i) {
    if (fs::exists(dir_ / "pictures/krambolo"))
      for (const auto &e : fs::directory_iterator(dir_ / "pictures/krambolo")) saved = e.path();
    if (saved.empty()) sleep_ms(50);
  }
  ASSERT_FALSE(saved.empty()) << read_text(dir_ / "stderr.txt");
  for (int i = 0;
       i < 100 && read_text(dir_ / "stderr.txt").find(saved.string()) == std::string::npos; ++i)
    sleep_ms(50);
  EXPECT_NE(read_text(dir_ / "stderr.txt").find("screenshot saved to " + saved.string()),
            std::string::npos);
  const Picture indexed = read_png(saved), headless_shot = read_png(reference);
  EXPECT_EQ(indexed.pixels, headless_shot.pixels);
  EXPECT_EQ(indexed.palette, headless_shot.palette);

  play_until_a_sweep_scores(window);
  keys(window, "q", 400);
  keys(window, "y", 100);
  EXPECT_EQ(wait_exit(game, 10000), 0) << read_text(dir_ / "stderr.txt");

  ASSERT_TRUE(fs::exists(record_file())) << "no high score was written";
  EXPECT_EQ(fs::file_size(record_file()), 8u);
  EXPECT_FALSE(fs::exists(dir_ / "krambolo.hig")) << "the record is kept in the data folder";
}

// SIGINT or SIGTERM on every screen ends the program the game's own way: a
// confirmed quit from the game on (exit 0, the beaten score saved), backing
// out before it (exit 1). The terminal it was started from keeps its modes.
struct SignalCase {
  const char *name;
  int signal;
  bool scores;        // play a scoring game first
  const char *after;  // keys then, to reach the screen
  int exit_code;
};

void PrintTo(const SignalCase &c, std::ostream *os) { *os << c.name; }

class XvfbSignals : public XvfbDesktop, public testing::WithParamInterface<SignalCase> {};

TEST_P(XvfbSignals, EndTheProgramTheGamesOwnWay) {
  const SignalCase c = GetParam();
  int terminal = -1, terminal_side = -1;
  ASSERT_EQ(openpty(&terminal, &terminal_side, nullptr, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(tcgetattr(terminal_side, &before), 0);

  const pid_t game = spawn({KRAMBOLO_BINARY, "--scale", "1"}, environment(), dir_.string(),
                           (dir_ / "stderr.txt").string(), -1, terminal_side);
  const std::string window = find_window();
  ASSERT_FALSE(window.empty()) << read_text(dir_ / "stderr.txt");
  sleep_ms(500);
  if (c.scores) play_until_a_sweep_scores(window);
  keys(window, c.after, 700);
  sleep_ms(1500);
  kill(game, c.signal);
  EXPECT_EQ(wait_exit(game, 10000), c.exit_code) << read_text(dir_ / "stderr.txt");
  if (c.scores) {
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

// Five more pieces dropped in the middle end the scoring game (found with
// the headless target, which plays the same board).
INSTANTIATE_TEST_SUITE_P(
    EveryScreen, XvfbSignals,
    testing::Values(SignalCase{"SetupMenu", SIGINT, false, "", 1},
                    SignalCase{"TitleScreen", SIGTERM, false, "Return Return y", 1},
                    SignalCase{"Game", SIGINT, true, "", 0},
                    SignalCase{"Pause", SIGTERM, true, "p", 0},
                    SignalCase{"QuitDialog", SIGINT, true, "q", 0},
                    SignalCase{"GameOverMessage", SIGTERM, true, "space space space space space",
                               0}),
    [](const testing::TestParamInfo<SignalCase> &info) { return std::string(info.param.name); });

// A session recorded in the window, replayed on the virtual clock: the
// state and the last picture the replay ends with are those the recording
// kept; replayed in a window it plays out to the same exit.
TEST_F(XvfbDesktop, ARecordedSessionReplaysHeadlessBitExactlyAndInAWindow) {
  const std::string recording = (dir_ / "session.rec").string();
  const pid_t game = start_game({"--scale", "2", "--record", recording});
  const std::string window = find_window();
  ASSERT_FALSE(window.empty()) << read_text(dir_ / "stderr.txt");
  sleep_ms(500);
  // OPL-2 music, a game with moves, a pause, a song switch, the quit.
  keys(window, "Return Down Return y", 200);
  keys(window, "space", 800);
  keys(window, "Left Left Up space", 300);
  keys(window, "p", 900);
  keys(window, "p s", 1200);
  keys(window, "Right Right space", 1500);
  keys(window, "q", 400);
  keys(window, "y", 100);
  ASSERT_EQ(wait_exit(game, 10000), 0) << read_text(dir_ / "stderr.txt");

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

  // In a window, at the recording's pace, to the same end.
  const pid_t again = start_game({"--scale", "1", "--replay", recording});
  EXPECT_EQ(wait_exit(again, 60000), 0) << read_text(dir_ / "stderr.txt");
}

// Stopped for three seconds (SIGSTOP) and let go on (SIGCONT) in the game:
// the clock the game reads skips the stall, so the piece and the sweeper
// are where they were. The recording of the session shows the readings.
TEST_F(XvfbDesktop, AStallIsNotPlayedOut) {
  const std::string recording = (dir_ / "session.rec").string();
  const pid_t game = start_game({"--scale", "1", "--record", recording});
  const std::string window = find_window();
  ASSERT_FALSE(window.empty()) << read_text(dir_ / "stderr.txt");
  sleep_ms(500);
  keys(window, "Return Return y", 200);
  keys(window, "space", 1500);
  const auto before = std::chrono::steady_clock::now();
  kill(game, SIGSTOP);
  sleep_ms(3000);
  kill(game, SIGCONT);
  sleep_ms(1000);
  keys(window, "q", 400);
  keys(window, "y", 100);
  ASSERT_EQ(wait_exit(game, 10000), 0) << read_text(dir_ / "stderr.txt");
  const auto wall_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - before)
                           .count();

  SessionReplay recorded;
  std::string error;
  ASSERT_TRUE(recorded.load(recording, error)) << error;
  const std::vector<uint32_t> readings = recorded.clock_readings();
  ASSERT_GT(readings.size(), 100u);
  uint32_t longest = 0;
  for (size_t i = 1; i < readings.size(); ++i)
    longest = std::max(longest, readings[i] - readings[i - 1]);
  // Without the rule the reading after the stall would be 3000 ms on.
  EXPECT_LT(longest, 300u);
  EXPECT_GT(wall_ms, 4000);
  // The session lasted the stall longer than the game's clock ran.
  EXPECT_LT(readings.back() - readings.front() + 2500, recorded.session_ms());
}

// A whole game with a gamepad alone: an SDL virtual controller inside the
// game, plugged in (and out and in again) and steered through a FIFO. The
// session's recording shows the keys the game read.
TEST_F(XvfbDesktop, AGameIsPlayedToItsQuitWithAGamepadAlone) {
  const fs::path fifo = dir_ / "pad";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string recording = (dir_ / "session.rec").string();
  std::vector<std::string> env = environment();
  env.push_back("KRAMBOLO_TEST_PAD=" + fifo.string());
  const pid_t game = spawn({KRAMBOLO_BINARY, "--scale", "1", "--record", recording}, env,
                           dir_.string(), (dir_ / "stderr.txt").string());
  ASSERT_FALSE(find_window().empty()) << read_text(dir_ / "stderr.txt");
  int pad = -1;
  for (int i = 0; i < 200 && pad < 0; ++i) {
    pad = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // once the game reads it
    if (pad < 0) sleep_ms(50);
  }
  ASSERT_GE(pad, 0);
  // The game closes its end when it quits, at the last release.
  signal(SIGPIPE, SIG_IGN);
  const auto say = [&](const std::string &line, int pause_ms) {
    const std::string l = line + "\n";
    if (write(pad, l.data(), l.size()) < 0) ADD_FAILURE() << "the game stopped reading at " << line;
    sleep_ms(pause_ms);
  };
  const auto tap = [&](const char *button, int pause_ms = 250) {
    say(std::string("press ") + button, 80);
    say(std::string("release ") + button, pause_ms);
  };
  say("plug", 500);
  tap("a");       // Fast
  tap("dpdown");  // OPL-2
  tap("a");
  tap("y");                   // use these settings
  tap("a", 800);              // start from the title
  say("press dpleft", 1300);  // held: the piece goes to the wall
  say("release dpleft", 200);
  tap("dpup");                   // rotate
  say("axis leftx 30000", 150);  // the stick: one step right
  say("axis leftx 0", 200);
  tap("dpdown");      // one row down
  tap("a", 800);      // drop
  tap("start", 600);  // pause
  tap("start");
  tap("back", 1500);  // the other song
  say("unplug", 400);
  say("plug", 500);
  tap("b", 400);  // quit? no
  tap("x", 400);
  tap("b", 400);  // quit? yes
  say("press y", 0);
  close(pad);
  EXPECT_EQ(wait_exit(game, 10000), 0) << read_text(dir_ / "stderr.txt");

  SessionReplay recorded;
  std::string error;
  ASSERT_TRUE(recorded.load(recording, error)) << error;
  // The keys read, with a run of Left counted once.
  std::vector<KeyCode> keys;
  int lefts = 0;
  for (KeyCode k : recorded.keys_read()) {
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
  const std::string window = find_window();
  ASSERT_FALSE(window.empty()) << read_text(dir_ / "stderr.txt");
  sleep_ms(300);
  kill(game, SIGTERM);
  EXPECT_EQ(wait_exit(game, 10000), 1);
  const std::string err = read_text(dir_ / "stderr.txt");
  size_t midi_lines = 0;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);)
    if (line.find("MIDI port 128:0") != std::string::npos) ++midi_lines;
  EXPECT_EQ(midi_lines, 1u) << err;
  EXPECT_FALSE(fs::exists(record_file()));
}

}  // namespace
