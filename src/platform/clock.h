// The blocking pause built on the machine's millisecond clock.
#pragma once

#include <stdint.h>

// Waits for the next retrace, then until read_ticks has reached the end time.
// The end time is computed modulo 2^32 and compared unsigned, so a pause
// whose end wraps past 2^32 ends right after the retrace.
void wait_ms(uint32_t ms);
