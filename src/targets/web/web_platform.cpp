// The machine interface in a web page: the screen in the module's memory,
// drawn by the page when it changed; the retrace, the clock and the waits
// against the page's clock; keys from the page's keyboard buffer; the Adlib
// card, the MPU-401 and the Sound Blaster of the virtual PC, whose events go
// to the page's sound; no parallel port; the record in the page's storage,
// and a running game's beaten score for a page that is left; and every
// answer the game gets into the session's recording.
#include "platform/platform.h"

#include <emscripten.h>

#include <cstring>

#include "screens/high_score.h"
#include "screens/run_state.h"
#include "targets/host/host_platform.h"
#include "targets/host/real_time_clock.h"
#include "targets/web/page.h"
#include "targets/web/web_machine.h"

namespace {

VgaScreen screen;
// Set by every write to the picture, cleared once the page has been shown it.
bool screen_written = true;
// What the page shows: the picture it was last handed, and that picture in
// the canvas's colours (RGBA bytes).
VgaScreen shown;
bool shown_once = false;
uint32_t shown_rgba[ScreenBytes];

// The millisecond clock, as the desktop keeps it, on the page's whole
// microseconds.
RealTimeClock tick_clock;

uint64_t page_us() { return static_cast<uint64_t>(page_now_us()); }

uint32_t current_ticks() { return tick_clock.ticks(page_us()); }

double next_frame_start_us(double now_us) {
  return (static_cast<uint64_t>(now_us / FramePeriodUs) + 1) * FramePeriodUs;
}

double next_tick_us() { return static_cast<double>(tick_clock.next_tick_us(page_us())); }

// The picture to the page when it differs from the one it shows. A game
// writes its palette every retrace, mostly with the colours it already has,
// so a write alone is not a change; the page's work for a new picture is
// most of a frame's cost.
void show_screen() {
  if (!screen_written) return;
  screen_written = false;
  if (shown_once && std::memcmp(&shown, &screen, sizeof screen) == 0) return;
  shown = screen;
  shown_once = true;
  uint32_t colours[DacEntries];
  dac_colours(shown.dac, colours, 0);  // the canvas's RGBA bytes
  for (int i = 0; i < ScreenBytes; ++i) shown_rgba[i] = colours[shown.pixels[i]];
  page_show_screen(shown_rgba);
}

// Before the game waits: the sound so far and the picture to the page.
void before_wait() {
  web_machine().sound.flush(page_now_us());
  show_screen();
}

}  // namespace

void video_put(uint16_t offset, uint8_t colour) {
  screen.put(offset, colour);
  screen_written = true;
}
void video_fill(uint16_t offset, uint16_t count, uint8_t colour) {
  screen.fill(offset, count, colour);
  screen_written = true;
}
void video_copy(uint16_t offset, const uint8_t *source, uint16_t count) {
  screen.copy(offset, source, count);
  screen_written = true;
}
void set_video_mode(uint8_t mode) {
  web_machine().recording.video_mode(mode);
  page_video_mode(mode);
}

void write_dac(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  screen.set_dac(index, r, g, b);
  screen_written = true;
}

// The start of the next frame of the page's own 70.086 Hz: the browser's
// animation frames come at the display's rate, which is another.
void wait_retrace() {
  before_wait();
  page_wait(next_frame_start_us(page_now_us()), false);
  web_machine().recording.shown(screen);
}

void start_tick_clock() { tick_clock.start(page_us()); }

void stop_tick_clock() { tick_clock.stop(page_us()); }

uint32_t read_ticks() {
  const uint32_t ticks = current_ticks();
  web_machine().recording.ticks(ticks);
  return ticks;
}

uint16_t key_ready() {
  const uint16_t ready = page_keys_waiting() > 0 ? 1 : 0;
  web_machine().recording.key_ready(ready);
  if (ready) web_machine().recording.shown(screen);
  return ready;
}

KeyCode read_key() {
  while (page_keys_waiting() == 0) {
    before_wait();
    page_wait(next_frame_start_us(page_now_us()) + 1e9, true);
  }
  const KeyCode key = page_take_key();
  web_machine().recording.key(key, web_machine().session_ms());
  web_machine().recording.shown(screen);
  return key;
}

// Until the count moves on (or the next frame while it stands), and at once
// when a key comes in. A key already waiting does not end it, as on the
// desktop: a wait that does not read keys would spin.
void idle() {
  before_wait();
  const bool no_keys = page_keys_waiting() == 0;
  page_wait(tick_clock.running() ? next_tick_us() : next_frame_start_us(page_now_us()), no_keys);
}

void port_out(uint16_t port, uint8_t value) { web_machine().pc.out(page_us(), port, value); }

uint8_t port_in(uint16_t port) { return web_machine().pc.in(page_us(), port); }

uint16_t bios_lpt_base(int16_t index) { return web_machine().pc.lpt_base(index); }

bool read_whole_file(const char *name, void *buffer, uint16_t count) {
  const bool ok = std::strcmp(name, HighScoreFileName) == 0 && page_read_record(buffer, count);
  web_machine().recording.file_read(ok, buffer, count);
  return ok;
}

void write_whole_file(const char *name, const void *buffer, uint16_t count) {
  if (std::strcmp(name, HighScoreFileName) == 0) page_write_record(buffer, count);
}

// The record as the game holds it changes only with its save, so a score
// above it is one the game has not saved; the comparison is the save's.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t page_beaten_score() {
  const RunState &run = run_state();
  if (run.field == nullptr || run.record == nullptr) return 0;
  return run.field->score > record_score(*run.record) ? run.field->score : 0;
}

void exit_program(int16_t code) {
  web_machine().recording.finish(code & 0xFF, web_machine().session_ms(), screen);
  before_wait();
  const Playfield *field = run_state().field;
  page_exit(code & 0xFF, field ? static_cast<double>(field->score) : -1);
}
