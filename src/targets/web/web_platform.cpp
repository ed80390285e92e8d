#include "targets/web/web_platform.h"

#include <emscripten.h>

#include <cstring>

#include "screens/high_score.h"
#include "screens/run_state.h"
#include "targets/host/machine/host_platform.h"

namespace {

double next_frame_start_us(double now_us) {
  return (static_cast<uint64_t>(now_us / FramePeriodUs) + 1) * FramePeriodUs;
}

}  // namespace

uint64_t WebPlatform::page_us() const { return static_cast<uint64_t>(page_now_us()); }

uint32_t WebPlatform::current_ticks() { return tick_clock_.ticks(page_us()); }

double WebPlatform::next_tick_us() const {
  return static_cast<double>(tick_clock_.next_tick_us(page_us()));
}

uint64_t WebPlatform::session_ms() const {
  return static_cast<uint64_t>((page_now_us() - start_us_) / 1000);
}

// The picture to the page when it differs from the one it shows. A game
// writes its palette every retrace, mostly with the colours it already has,
// so a write alone is not a change; the page's work for a new picture is
// most of a frame's cost.
void WebPlatform::show_screen() {
  if (shown_once_ && std::memcmp(&shown_, &screen_, sizeof screen_) == 0) return;
  shown_ = screen_;
  shown_once_ = true;
  uint32_t colours[DacEntries];
  dac_colours(shown_.dac, colours, 0);  // the canvas's RGBA bytes
  for (int i = 0; i < ScreenBytes; ++i) shown_rgba_[i] = colours[shown_.pixels[i]];
  page_show_screen(shown_rgba_);
}

// Before the game waits: the sound so far and the picture to the page.
void WebPlatform::before_wait() {
  sound_.flush(page_now_us());
  show_screen();
}

void WebPlatform::set_video_mode(uint8_t mode) { page_video_mode(mode); }

// The start of the next frame of the page's own 70.086 Hz: the browser's
// animation frames come at the display's rate, which is another.
void WebPlatform::wait_retrace() {
  before_wait();
  page_wait(next_frame_start_us(page_now_us()), false);
}

void WebPlatform::start_tick_clock() { tick_clock_.start(page_us()); }

void WebPlatform::stop_tick_clock() { tick_clock_.stop(page_us()); }

uint32_t WebPlatform::read_ticks() { return current_ticks(); }

// A recorded reading comes when the clock gets there.
void WebPlatform::answered_ticks(uint32_t ticks) {
  while (tick_clock_.running() && current_ticks() < ticks) {
    before_wait();
    page_wait(next_tick_us(), false);
  }
}

uint16_t WebPlatform::key_ready() { return page_keys_waiting() > 0 ? 1 : 0; }

KeyCode WebPlatform::read_key() {
  while (page_keys_waiting() == 0) {
    before_wait();
    page_wait(next_frame_start_us(page_now_us()) + 1e9, true);
  }
  return page_take_key();
}

// A recorded key comes at the session's time it was read at.
void WebPlatform::answered_key(KeyCode, uint64_t at_ms) {
  const double due_us = start_us_ + static_cast<double>(at_ms) * 1000;
  if (page_now_us() >= due_us) return;
  before_wait();
  page_wait(due_us, false);
}

// Until the count moves on (or the next frame while it stands), and at once
// when a key comes in. A key already waiting does not end it, as on the
// desktop: a wait that does not read keys would spin.
void WebPlatform::idle() {
  before_wait();
  const bool no_keys = page_keys_waiting() == 0;
  page_wait(tick_clock_.running() ? next_tick_us() : next_frame_start_us(page_now_us()), no_keys);
}

void WebPlatform::port_out(uint16_t port, uint8_t value) { pc_.out(page_us(), port, value); }

uint8_t WebPlatform::port_in(uint16_t port) { return pc_.in(page_us(), port); }

uint16_t WebPlatform::bios_lpt_base(int16_t index) { return pc_.lpt_base(index); }

bool WebPlatform::read_whole_file(const char *name, void *buffer, uint16_t count) {
  return std::strcmp(name, HighScoreFileName) == 0 && page_read_record(buffer, count);
}

void WebPlatform::write_whole_file(const char *name, const void *buffer, uint16_t count) {
  if (std::strcmp(name, HighScoreFileName) == 0) page_write_record(buffer, count);
}

// The record as the game holds it changes only with its save, so a score
// above it is one the game has not saved; the comparison is the save's.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t page_beaten_score() {
  const RunState &run = run_state();
  if (run.field == nullptr || run.record == nullptr) return 0;
  return run.field->score > record_score(*run.record) ? run.field->score : 0;
}

// The code is the one the process would exit with over the layers: a
// replay's tells whether it reached the recorded end.
void WebPlatform::exit_program(uint8_t code) {
  before_wait();
  const Playfield *field = run_state().field;
  page_exit(exit_code_at_end(code, true), field ? static_cast<double>(field->score) : -1);
}
