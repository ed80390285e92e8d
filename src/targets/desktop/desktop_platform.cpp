#include "targets/desktop/desktop_platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <unistd.h>

#include "platform/platform.h"
#include "screens/high_score.h"
#include "targets/desktop/lost_display.h"
#include "targets/desktop/monotonic.h"
#include "targets/desktop/screenshot.h"
#include "targets/host/files/record_file.h"
#include "targets/host/machine/test_hooks.h"
#include "targets/host/session/session_format.h"

volatile std::sig_atomic_t g_desktop_signal = 0;

namespace {
DesktopPlatform *started = nullptr;  // the one whose window is open
}  // namespace

DesktopPlatform::DesktopPlatform(const DesktopOptions &options)
    : options_(options),
      data_folder_(desktop_data_folder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"))),
      high_score_(options.high_score, data_folder_, &g_desktop_signal),
      epoch_us_(monotonic_us()),
      report_first_frame_(test_hook_first_frame()) {}

DesktopPlatform::~DesktopPlatform() { shut_down(); }

bool DesktopPlatform::start(std::string &error) {
  // The ending signals are the program's own (see desktop_main.cpp).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Only the drivers that show a window: when no window system answers, SDL
  // would go on to its offscreen driver, and the game would run where nobody
  // can see it. SDL_VIDEODRIVER in the environment still has the last word.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland,KMSDRM");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    error = SDL_GetError();
    return false;
  }
  if (!video_.open(options_.scale, options_.fullscreen, error)) {
    SDL_Quit();
    return false;
  }
  started = this;
  catch_lost_display(&DesktopPlatform::on_display_lost);
  catch_lost_window(video_.window(), &DesktopPlatform::on_window_gone);
  SDL_StartTextInput();
  test_pad_.open_if_asked();
  AudioConfig audio;
  audio.mute = options_.mute;
  audio.soundfont = options_.soundfont;
  audio.midi_port = options_.midi_port;
  audio_ = std::make_unique<AudioOutput>(audio);
  pc_ = std::make_unique<VirtualPc>(options_.pc, *audio_);
  return true;
}

void DesktopPlatform::shut_down() {
  if (shut_down_) return;
  shut_down_ = true;
  pc_.reset();
  audio_.reset();
  gamepads_.close_all();
  test_pad_.close();
  video_.close();
  SDL_Quit();
}

// ---- events -----------------------------------------------------------------

void DesktopPlatform::handle_events() {
  if (display_lost_) return;
  test_pad_.poll();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (gamepads_.handle(event, monotonic_us(), typematic_,
                         [this](KeyCode key) { keys_.push(key); }))
      continue;
    if (window_destroyed(event)) display_lost(Lost::Window);
    switch (event.type) {
      case SDL_QUIT:
        quit_requested_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) typematic_.stop();
        video_.handle_window_event(event.window);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
      case SDL_TEXTINPUT: {
        const KeyTranslation t = typematic_.handle(event, monotonic_us());
        if (t.toggle_fullscreen) video_.toggle_fullscreen();
        if (t.screenshot) take_screenshot();
        for (int i = 0; i < t.count; ++i) keys_.push(t.keys[i]);
        break;
      }
      default:
        break;
    }
  }
  typematic_.repeat_due(monotonic_us(), [this](KeyCode key) { keys_.push(key); });
}

void DesktopPlatform::take_screenshot() {
  std::string error;
  const std::string path =
      save_screenshot(screenshot_folder(data_folder_), screen_.pixels, screen_.dac, error);
  if (path.empty())
    std::fprintf(stderr, "krambolo: cannot save a screenshot: %s\n", error.c_str());
  else
    std::fprintf(stderr, "krambolo: screenshot saved to %s\n", path.c_str());
}

void DesktopPlatform::on_display_lost() { started->display_lost(Lost::Connection); }

void DesktopPlatform::on_window_gone() {
  // Closing the window on the way out may meet its end too.
  if (!started->shut_down_) started->display_lost(Lost::Window);
}

void DesktopPlatform::display_lost(Lost what) {
  display_lost_ = true;
  if (what == Lost::Connection)
    std::fprintf(stderr,
                 "krambolo: lost the connection to the display; the game ends as if quit\n");
  else
    std::fprintf(stderr,
                 "krambolo: the window was destroyed from outside; the game ends as if quit\n");
  if (!breaking_) {
    breaking_ = true;
    break_from_outside();
  }
  // Lost on the way out already taken: break_program then only exits.
  break_program();
}

void DesktopPlatform::check_break() {
  if (breaking_ || !(quit_requested_ || g_desktop_signal)) return;
  breaking_ = true;
  break_from_outside();
}

void DesktopPlatform::present_due_frame() {
  const uint64_t frame = (monotonic_us() - epoch_us_) / FramePeriodUs;
  if (frame <= presented_frame_ || display_lost_) return;
  presented_frame_ = frame;
  if (video_.present(screen_) && report_first_frame_) {
    report_first_frame_ = false;
    timespec wall;
    clock_gettime(CLOCK_REALTIME, &wall);
    std::fprintf(stderr, "krambolo: first frame %.1f ms after start, at %lld.%06ld\n",
                 static_cast<double>(monotonic_us() - epoch_us_) / 1000.0,
                 static_cast<long long>(wall.tv_sec), wall.tv_nsec / 1000);
  }
}

void DesktopPlatform::idle_until(uint64_t deadline_us, bool until_key) {
  for (;;) {
    handle_events();
    present_due_frame();
    if (until_key && !keys_.empty()) return;
    if (!breaking_ && (quit_requested_ || g_desktop_signal)) return;
    const uint64_t now = monotonic_us();
    if (now >= deadline_us) return;
    const uint64_t next_frame = next_frame_start_us(now);
    uint64_t wake = deadline_us < next_frame ? deadline_us : next_frame;
    if (until_key && typematic_.next_due_us() < wake) wake = typematic_.next_due_us();
    if (wake <= now) continue;  // a repeat fell due since the events were read
    if (until_key && !display_lost_) {
      // Blocks on the window system's connection, so a key press ends the
      // wait at once.
      SDL_WaitEventTimeout(nullptr, static_cast<int>((wake - now + 999) / 1000));
    } else {
      sleep_until_us(wake);
    }
  }
}

// ---- video ------------------------------------------------------------------

void DesktopPlatform::set_video_mode(uint8_t) {}

void DesktopPlatform::wait_retrace() {
  check_break();
  audio_->flush();
  handle_events();
  const uint64_t frame = (monotonic_us() - epoch_us_) / FramePeriodUs + 1;
  const uint64_t start = epoch_us_ + frame * FramePeriodUs;
  // The frame before this one was presented already (or was the game's own
  // drawing time); no present until the new frame starts.
  presented_frame_ = frame - 1;
  for (uint64_t now = monotonic_us(); now < start && !g_desktop_signal; now = monotonic_us()) {
    sleep_until_us(start);
  }
  handle_events();
  present_due_frame();
  check_break();
}

// ---- clock --------------------------------------------------------------------

void DesktopPlatform::start_tick_clock() { clock_.start(monotonic_us()); }

void DesktopPlatform::stop_tick_clock() { clock_.stop(monotonic_us()); }

// Its recordings keep to the format's bound on a step of the clock.
static_assert(ClockStallUs / 1000 + 1 < session::MaxTicksStep);

uint32_t DesktopPlatform::current_ticks() { return clock_.ticks(monotonic_us()); }

uint64_t DesktopPlatform::session_ms() const { return (monotonic_us() - epoch_us_) / 1000; }

uint64_t DesktopPlatform::next_tick_us() const { return clock_.next_tick_us(monotonic_us()); }

uint64_t DesktopPlatform::next_frame_start_us(uint64_t now_us) const {
  return epoch_us_ + ((now_us - epoch_us_) / FramePeriodUs + 1) * FramePeriodUs;
}

uint32_t DesktopPlatform::read_ticks() {
  check_break();
  return current_ticks();
}

void DesktopPlatform::read_begins() { check_break(); }
void DesktopPlatform::call_begins() { check_break(); }

// A recorded reading comes when the clock gets there.
void DesktopPlatform::answered_ticks(uint32_t ticks) {
  while (clock_.running() && current_ticks() < ticks) {
    idle_until(next_tick_us(), false);
    check_break();
  }
}

// ---- keyboard -------------------------------------------------------------------

uint16_t DesktopPlatform::key_ready() {
  check_break();
  handle_events();
  return keys_.empty() ? 0 : 1;
}

KeyCode DesktopPlatform::read_key() {
  check_break();
  handle_events();
  while (keys_.empty()) {
    idle_until(next_frame_start_us(monotonic_us()), true);
    check_break();
  }
  return keys_.pop();
}

// The player's own keys are not heard: they wait in the buffer unread.
void DesktopPlatform::answered_key_ready(uint16_t) { handle_events(); }

void DesktopPlatform::answered_key(KeyCode, uint64_t at_ms) {
  handle_events();
  while (session_ms() < at_ms) {
    idle_until(monotonic_us() + 1000, false);
    check_break();
  }
}

// Asleep until the count moves on or a key comes, presenting frames as they
// fall due; with the clock stopped, until the next frame. A key that is
// already waiting does not end the sleep: a wait that does not read keys
// (the one-second messages) would otherwise spin, and read the clock a
// thousand times a millisecond into the recording, which a replay then
// plays back a reading a millisecond.
void DesktopPlatform::idle() {
  check_break();
  const uint64_t now = monotonic_us();
  idle_until(clock_.running() ? next_tick_us() : next_frame_start_us(now), keys_.empty());
  check_break();
}

// ---- ports and exit ---------------------------------------------------------------

void DesktopPlatform::port_out(uint16_t port, uint8_t value) {
  pc_->out(monotonic_us(), port, value);
}

uint8_t DesktopPlatform::port_in(uint16_t port) { return pc_->in(monotonic_us(), port); }

uint16_t DesktopPlatform::bios_lpt_base(int16_t index) { return pc_->lpt_base(index); }

bool DesktopPlatform::read_whole_file(const char *name, void *buffer, uint16_t count) {
  return std::strcmp(name, HighScoreFileName) == 0 ? high_score_.read(buffer, count)
                                                   : read_record_file(name, buffer, count);
}

void DesktopPlatform::write_whole_file(const char *name, const void *buffer, uint16_t count) {
  if (std::strcmp(name, HighScoreFileName) == 0)
    high_score_.write(buffer, count);
  else
    tell_record_save(name, save_record_file(name, buffer, count));
}

void DesktopPlatform::exit_program(uint8_t code) {
  // No output of its own is left to write: a recording not written whole
  // ended the run with its own code.
  const int exit_code = exit_code_at_end(code, true);
  if (display_lost_) {
    // SDL's teardown, and what else runs at exit, would wait on the dead
    // connection or fail on the window that is gone; the record and the
    // recording are written already.
    std::fflush(nullptr);
    _exit(exit_code);
  }
  shut_down();
  std::fflush(stdout);
  std::exit(exit_code);
}
