#include "targets/dos/tick_clock.h"

#include "platform/platform.h"
#include "targets/dos/dos.h"

extern "C" {
// Shared with on_timer_tick, which alone changes them while the clock runs.
volatile uint32_t tick_count;
volatile uint16_t chain_sum;
FarAddress saved_timer_vector;
}

namespace {

enum : uint8_t { VectorTimer = 0x08 };
enum : uint16_t { PitControl = 0x43, PitChannel0 = 0x40 };
// Channel 0, low byte then high byte, mode 3 (square wave), binary.
constexpr uint8_t PitMode = 0x36;
// 1,193,182 Hz / 1193 = 1000.15 interrupts a second; 0 is the BIOS's 65536.
constexpr uint16_t ClockDivisor = 1193;
constexpr uint16_t BiosDivisor = 0;

bool running;

void set_pit_divisor(uint16_t divisor) {
  disable_interrupts();
  out_byte(PitControl, PitMode);
  out_byte(PitChannel0, static_cast<uint8_t>(divisor));
  out_byte(PitChannel0, static_cast<uint8_t>(divisor >> 8));
  enable_interrupts();
}

}  // namespace

bool tick_clock_running() { return running; }

void start_tick_clock() {
  tick_count = 0;
  chain_sum = 0;
  saved_timer_vector = get_vector(VectorTimer);
  set_vector(VectorTimer, own_handler(on_timer_tick));
  running = true;
  set_pit_divisor(ClockDivisor);
}

// The BIOS rate goes back first: an interrupt that comes before the vector
// does still reaches on_timer_tick, which counts and chains as usual.
void stop_tick_clock() {
  set_pit_divisor(BiosDivisor);
  set_vector(VectorTimer, saved_timer_vector);
  running = false;
}

uint32_t read_ticks() {
  check_break();
  disable_interrupts();
  const uint32_t ticks = tick_count;
  enable_interrupts();
  return ticks;
}
