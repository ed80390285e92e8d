// The benchmark build's probe: counts the passes of the title screen and of
// the game loop (one frame wait each) in every second of the millisecond
// clock, and measures how deep the stack went. At exit it writes
// KRAMPASS.TXT:
//
//     title <passes> <seconds>    the title screen's whole seconds
//     game <passes> <seconds>     the game's whole seconds
//     game_slowest <passes>       the fewest passes in one of them
//     game_long_passes <count>    passes in them that missed a retrace
//     stack <bytes>               the deepest the stack ever was
//     spin <count>                turns of a three-instruction loop in one
//                                 second of the clock, at the first frame
//
// A screen's first two seconds and its last are cut off, since it began or
// ended in them, and so are seconds of fewer than ten passes (a pause or a
// message waits no frames).
#include <stdint.h>

#include "platform/platform.h"
#include "screens/run_state.h"
#include "screens/title_screen.h"
#include "targets/dos/dos.h"
#include "targets/dos/stack_paint.h"

extern "C" {
extern char __bss_end[];
extern uint16_t initial_stack_pointer;  // set by start.S
extern volatile uint32_t tick_count;    // the timer handler's count
}

namespace {

enum Phase : uint8_t { Setup, Title, Game };

constexpr uint16_t MaxSeconds = 600;
constexpr uint16_t BusySecond = 10;
// The game's first passes draw the whole screen and load the song, which
// may reach into its second second.
constexpr int16_t LeadIn = 2;

uint16_t passes[MaxSeconds];
// When each game pass that took longer than a frame (one retrace missed)
// called for its retrace.
constexpr uint16_t MaxLongPasses = 64;
uint32_t long_pass_at[MaxLongPasses];
uint16_t long_passes = 0;
uint32_t previous_call = 0;
uint32_t spin = 0;

// Turns of a loop of three instructions while the clock counts 1000 ms: on
// an emulator that counts cycles as instructions, the cycles of a second
// less three a turn are what the 1000 timer interrupts took.
uint32_t spin_a_second() {
  const uint32_t edge = tick_count + 1;
  while (tick_count < edge) {
  }
  const uint32_t end = edge + 1000;
  uint32_t turns = 0;
  asm volatile("1:\n\tincl %0\n\tcmpl %2, %1\n\tjb 1b" : "+r"(turns) : "m"(tick_count), "r"(end));
  return turns;
}
uint8_t phase_of[MaxSeconds];
Phase phase = Setup;

struct Tally {
  uint32_t passes;
  uint32_t seconds;
  uint32_t slowest;
  uint32_t long_passes;
};

Tally tally(Phase wanted) {
  int16_t first = -1, last = -1;
  for (int16_t s = 0; s < int16_t(MaxSeconds); ++s) {
    if (phase_of[s] != wanted || passes[s] == 0) continue;
    if (first < 0) first = s;
    last = s;
  }
  Tally t = {0, 0, 0xFFFFFFFF, 0};
  for (int16_t s = int16_t(first + LeadIn); first >= 0 && s < last; ++s) {
    if (phase_of[s] != wanted || passes[s] < BusySecond) continue;
    t.passes += passes[s];
    t.seconds += 1;
    if (passes[s] < t.slowest) t.slowest = passes[s];
  }
  if (t.seconds == 0) t.slowest = 0;
  for (uint16_t i = 0; i < long_passes; ++i) {
    const uint32_t s = long_pass_at[i] / 1000;
    t.long_passes += s >= uint32_t(first + LeadIn) && s < uint32_t(last);
  }
  return t;
}

char *put_text(char *out, const char *text) {
  while (*text) *out++ = *text++;
  return out;
}

char *put_number(char *out, uint32_t n) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

char *put_pair(char *out, const char *label, uint32_t a, uint32_t b) {
  out = put_number(put_text(out, label), a);
  out = put_number(put_text(out, " "), b);
  return put_text(out, "\r\n");
}

char *put_value(char *out, const char *label, uint32_t a) {
  return put_text(put_number(put_text(out, label), a), "\r\n");
}

// The lowest address the stack reached: the first byte above the static
// data that no longer holds the paint.
uint16_t deepest_stack_address() {
  const uint8_t *p = reinterpret_cast<const uint8_t *>(__bss_end);
  while (*p == STACK_PAINT) ++p;
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

}  // namespace

void probe_retrace() {
  if (spin == 0) spin = spin_a_second();
  const uint32_t second = read_ticks() / 1000;
  if (second >= MaxSeconds) return;
  if (run_state().field != nullptr) phase = Game;
  // The title screen steps its drum pattern every 140 ms from its start.
  if (phase == Setup && title_drum_step != 0) phase = Title;
  phase_of[second] = phase;
  ++passes[second];
  // A frame is 14.27 ms, so a pass of one frame lasts 14 or 15 whole ms.
  const uint32_t now = read_ticks();
  if (phase == Game && previous_call != 0 && now - previous_call > 15 &&
      long_passes < MaxLongPasses)
    long_pass_at[long_passes++] = now;
  previous_call = now;
}

void probe_exit() {
  const Tally title = tally(Title), game = tally(Game);
  char text[400];
  char *out = put_pair(text, "title ", title.passes, title.seconds);
  out = put_pair(out, "game ", game.passes, game.seconds);
  out = put_value(out, "game_slowest ", game.slowest);
  out = put_value(out, "stack ", uint32_t(initial_stack_pointer - deepest_stack_address()));
  out = put_value(out, "game_long_passes ", game.long_passes);
  out = put_value(out, "spin ", spin);
  write_whole_file("KRAMPASS.TXT", text, static_cast<uint16_t>(out - text));
}
