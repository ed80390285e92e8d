// The millisecond clock of the DOS target: PIT channel 0 at 1 kHz and the
// INT 08h handler on_timer_tick (interrupts.S).
#pragma once

// Whether our handler is installed right now.
bool tick_clock_running();
