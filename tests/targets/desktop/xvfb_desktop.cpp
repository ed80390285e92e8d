/*
 * Runs the game as a child process on an X server, sends it key presses and judges its progress
 * from the pixels of its window. One server is shared by a suite, while each test gets a fresh
 * folder for the game's stderr and data. A test starts a game, finds its window from the pid, then
 * alternates keys with waits: each wait takes the window's picture, reduces it to a 320x200 frame
 * and compares that with reference pictures. Steps that can fail return a message, empty on
 * success, which the longer steps pass on. The pids in games_ tie start_game, wait_game and
 * TearDown together.
 */
#include "targets/desktop/xvfb_desktop.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <sstream>

#include "support/scoring_play.h"
#include "support/screen_references.h"
#include "targets/desktop/window_picture.h"

namespace fs = std::filesystem;

namespace {

// The 320x200 frame a window of 320 x 240 times `scale` shows at 4:3 (each
// pixel 1 x 1.2, so no bars): the window's pixel at the centre of each
// frame pixel's place, which nearest-neighbour scaling fills with it.
Frame frame_of_window(const Frame &window, int scale) {
  Frame frame;
  // A window of any other size gives an empty frame, as does a picture that could not be taken,
  // since its size cannot match.
  if (window.width != 320 * scale || window.height != 240 * scale) return frame;
  frame.width = 320;
  frame.height = 200;
  frame.rgb.reserve(320 * 200 * 3);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Integer form of 1.2 * scale * y + 0.6 * scale, the middle of the row's band. At scale 2,
      // frame pixel (1, 1) reads window pixel (3, 3), as (24 + 12) / 10 is 3; row 199 reads 478,
      // still inside the 480 rows.
      const uint8_t *p = window.at(scale * x + scale / 2, (12 * scale * y + 6 * scale) / 10);
      frame.rgb.insert(frame.rgb.end(), p, p + 3);
    }
  }
  return frame;
}

// The window's size and, for each screen, how many pixels of the place that
// names it differ from the headless picture.
std::string describe(const Frame &window, const Frame &frame) {
  std::ostringstream out;
  // Tested before the frame, because a missing picture also leaves the frame empty and would
  // otherwise be reported as a wrong size.
  if (window.empty()) return "the window showed no picture (gone or unmapped)";
  out << "the window (" << window.width << "x" << window.height << ") showed ";
  if (frame.empty()) return out.str() + "a picture of another size";
  const ScreenReferences &r = screen_references();
  out << "a picture differing from the setup menu in "
      << differing_fixed_pixels(frame, r.setup_menu) << " pixels, the title's header in "
      << differing_fixed_pixels(frame, r.title, TitleHeader) << ", the game's header in "
      << differing_fixed_pixels(frame, r.game_start, GameHeader) << ", the pause's strip in "
      << differing_fixed_pixels(frame, r.paused, MessageStrip) << ", the quit dialog in "
      << differing_fixed_pixels(frame, r.quit_dialog, DialogBox) << ", the game over strip in "
      << differing_fixed_pixels(frame, r.game_over, MessageStrip);
  return out.str();
}

}  // namespace

namespace {

// Whether the frame shows the reference's fixed colours in the box.
bool matches(const Frame &frame, const Picture &reference, const Box &box = {}) {
  // An empty frame matches nothing, so a look that failed never counts as a screen and a wait
  // simply tries again.
  return !frame.empty() && differing_fixed_pixels(frame, reference, box) == 0;
}

}  // namespace

bool shows_setup_menu(const Frame &f) { return matches(f, screen_references().setup_menu); }
bool shows_title(const Frame &f) { return matches(f, screen_references().title, TitleHeader); }
bool shows_game(const Frame &f) { return matches(f, screen_references().game_start, GameHeader); }
bool shows_pause(const Frame &f) {
  // The game's header stays in view during a pause, so shows_game() is true then too; waiting for
  // a pause to end needs !shows_pause() as well.
  return shows_game(f) && matches(f, screen_references().paused, MessageStrip);
}
bool shows_quit_dialog(const Frame &f) {
  return matches(f, screen_references().quit_dialog, DialogBox);
}
bool shows_game_over(const Frame &f) {
  return shows_game(f) && matches(f, screen_references().game_over, MessageStrip);
}

void XvfbDesktop::SetUpTestSuite() {
  if (!have_tool("xdotool")) {
    // Leaves display_ empty, which is what makes SetUp() skip each test with this reason.
    why_not_ = "no xdotool";
    return;
  }
  xvfb_ = new XvfbServer;
  display_ = xvfb_->display();
  why_not_ = xvfb_->why_not();
  // Made before any game runs, so no reference run competes with one.
  if (!display_.empty()) screen_references();
}

// Fixtures derived from this one are suites of their own and share these statics, so they are
// cleared for the next suite's setup. Without xdotool the pointer is still null, and deleting that
// does nothing.
void XvfbDesktop::TearDownTestSuite() {
  delete xvfb_;
  xvfb_ = nullptr;
  display_.clear();
}

void XvfbDesktop::SetUp() {
  if (display_.empty()) GTEST_SKIP() << why_not_;
  folder_.emplace("krambolo-desktop");
  dir_ = folder_->path();
}

// Also runs after a skipped SetUp(), when there is nothing to release. Games are killed and reaped
// first, so none is still using the server or the folder when those go.
void XvfbDesktop::TearDown() {
  for (pid_t game : games_) {
    kill(game, SIGKILL);
    waitpid(game, nullptr, 0);
  }
  games_.clear();
  own_server_.reset();
  folder_.reset();
}

const std::string &XvfbDesktop::display() const {
  return own_server_ ? own_server_->display() : display_;
}

bool XvfbDesktop::use_own_server() {
  // Kept even if it did not start: display() then returns its empty name and does not fall back to
  // the shared server.
  own_server_ = std::make_unique<XvfbServer>();
  return !own_server_->display().empty();
}

void XvfbDesktop::kill_own_server() {
  if (own_server_) own_server_->kill_now();
}

std::vector<std::string> XvfbDesktop::environment() const {
  // Leak checking would count what X11 and the GL driver keep until exit.
  const char *asan = std::getenv("ASAN_OPTIONS");
  // The caller's sanitizer options are kept and leak checking is turned off after them. Both XDG
  // folders lie in the test's own folder, so a record saved by one test is not seen by another;
  // record_file() relies on this path.
  return {"DISPLAY=" + display(), "SDL_AUDIODRIVER=dummy",
          std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0",
          "XDG_DATA_HOME=" + (dir_ / "data").string(),
          "XDG_PICTURES_DIR=" + (dir_ / "pictures").string()};
}

std::string XvfbDesktop::err() const { return read_text(dir_ / "stderr.txt"); }

pid_t XvfbDesktop::start_game(const std::vector<std::string> &options,
                              const std::vector<std::string> &extra_env, int in_fd,
                              const char *program) {
  std::vector<std::string> args = {program};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<std::string> env = environment();
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  // The stderr path is the one err() reads, and it is the same for each game a test starts.
  const pid_t game = spawn(args, env, dir_.string(), (dir_ / "stderr.txt").string(), -1, in_fd);
  games_.push_back(game);
  return game;
}

int XvfbDesktop::wait_game(pid_t game, int timeout_ms) {
  const int code = wait_exit(game, timeout_ms);
  // A reaped pid may be given to another process, so it must leave the list before TearDown()
  // sends SIGKILL to what remains.
  games_.erase(std::remove(games_.begin(), games_.end(), game), games_.end());
  return code;
}

std::string XvfbDesktop::window_of_game(pid_t game) const {
  // SDL makes its window anew when it sets up its renderer, so the first
  // window found may go before anything is drawn in it: the game's window
  // is the one that shows a picture.
  std::string id;
  const bool found = wait_for(
      [&] {
        id = window_of(display(), game, 0);
        // A game that ended without a window stops the wait early; id is then empty, so the caller
        // gets the empty answer without sitting out WindowMs.
        if (id.empty()) return has_ended(game);
        const Frame picture = window_picture(display(), id);
        // One nonzero colour byte is enough. A black window, or one that vanished and gave no
        // picture, keeps the wait going, and the next round looks up the id again.
        return std::any_of(picture.rgb.begin(), picture.rgb.end(), [](uint8_t c) { return c; });
      },
      WindowMs, 100);
  // After a timeout id may still name a window that stayed black, so found decides, not id.
  return found ? id : "";
}

void XvfbDesktop::keys(const std::string &window, const std::string &names, int pause_ms) const {
  std::istringstream in(names);
  std::string key;
  while (in >> key) {
    // One xdotool run per key, with its errors dropped and its exit code ignored: a key that was
    // not delivered shows up only as a later wait that fails. The pause follows the last key too.
    run_shell("DISPLAY=" + display() + " xdotool key --window " + window + " " + key +
              " 2>/dev/null");
    sleep_ms(pause_ms);
  }
}

Frame XvfbDesktop::look(const std::string &window, int scale) const {
  return frame_of_window(window_picture(display(), window), scale);
}

bool XvfbDesktop::wait_for_screen(const std::string &window, int scale,
                                  const std::function<bool(const Frame &)> &shown,
                                  int timeout_ms) const {
  Frame window_shown, frame;
  const bool came = wait_for(
      [&] {
        // Both pictures live outside the lambda so that describe() reports the very look that
        // failed last. The predicate may be handed an empty frame and must cope with it.
        window_shown = window_picture(display(), window);
        frame = frame_of_window(window_shown, scale);
        return shown(frame);
      },
      timeout_ms, 100);
  last_seen_ = came ? "" : describe(window_shown, frame);
  return came;
}

std::string XvfbDesktop::start_playing(const std::string &window, int scale) const {
  if (!wait_for_screen(window, scale, shows_setup_menu))
    return "the setup menu did not show; " + last_seen();
  // Sent only once the menu is seen, since keys pressed earlier could be lost or land on another
  // screen.
  keys(window, "Return Return y");
  if (!wait_for_screen(window, scale, shows_title))
    return "the title screen did not show; " + last_seen();
  keys(window, "space");
  if (!wait_for_screen(window, scale, shows_game)) return "the game did not start; " + last_seen();
  return "";
}

std::string XvfbDesktop::play_until_a_sweep_scores(const std::string &window, int scale) const {
  if (std::string failed = start_playing(window, scale); !failed.empty()) return failed;
  return play_scoring_pieces(
      [&](const std::string &names, int pause_ms) { keys(window, names, pause_ms); },
      [&] { return look(window, scale); }, screen_references().game_start, ScreenMs);
}

std::string XvfbDesktop::reach(const std::string &window, Screen screen) const {
  // Callers must have started the game with the same scale, or each frame comes out empty and the
  // waits run to their bound.
  const int scale = 1;
  switch (screen) {
    case Screen::SetupMenu:
      return wait_for_screen(window, scale, shows_setup_menu)
                 ? ""
                 : std::string("the setup menu did not show; ") + last_seen();
    case Screen::Title:
      if (!wait_for_screen(window, scale, shows_setup_menu)) return "the setup menu did not show";
      keys(window, "Return Return y");
      return wait_for_screen(window, scale, shows_title)
                 ? ""
                 : std::string("the title did not show; ") + last_seen();
    default:
      break;
  }
  // SetupMenu and Title have returned by now; the remaining screens need a game that has scored.
  // Game itself needs no further key and ends at the second switch's default.
  if (std::string failed = play_until_a_sweep_scores(window, scale); !failed.empty()) return failed;
  switch (screen) {
    case Screen::Pause:
      keys(window, "p");
      return wait_for_screen(window, scale, shows_pause)
                 ? ""
                 : std::string("the pause did not show; ") + last_seen();
    case Screen::QuitDialog:
      keys(window, "q");
      return wait_for_screen(window, scale, shows_quit_dialog)
                 ? ""
                 : std::string("the quit dialog did not show; ") + last_seen();
    case Screen::GameOverMessage:
      return drop_until_game_over(window, scale);
    default:
      return "";
  }
}

// After the scoring game, pieces dropped where they are dealt pile up in
// the middle (columns 7 and 8, on the fifth piece), each dropped once it
// shows above the pile, until one is dealt onto it.
std::string XvfbDesktop::drop_until_game_over(const std::string &window, int scale) const {
  for (int dropped = 0; dropped < 8; ++dropped) {
    // Each landed piece adds two rows. With none dropped top is 12 and no row need be filled;
    // after one it is 10, so rows 10 and 11 must be filled in columns 7 and 8 before blocks above
    // them count as the next piece.
    const int top = 12 - 2 * dropped;  // the pile's top row once these have landed
    bool over = false;
    const bool ready = wait_for(
        [&] {
          const Frame frame = look(window, scale);
          // Ends the wait by returning true, so ready is set as well; that is why over is tested
          // first below.
          if (shows_game_over(frame)) return over = true;
          const Board board = read_board(frame, screen_references().game_start);
          for (int row = top; row < 12; ++row)
            if (!board[row][7] || !board[row][8]) return false;
          return blocks_in_rows(board, 0, top - 1) > 0;
        },
        ScreenMs, 100);
    if (over) return "";
    if (!ready)
      return "piece " + std::to_string(dropped + 1) + " did not show above the pile in the middle";
    // No pause is needed, as the next round waits until this piece has landed and a new one shows
    // above it.
    keys(window, "space", 0);
  }
  // The last piece dropped may be the one that ends the game, so the message gets one more full
  // wait.
  return wait_for_screen(window, scale, shows_game_over)
             ? ""
             : std::string("the game over message did not show; ") + last_seen();
}
