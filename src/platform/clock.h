// The blocking pause built on the machine's millisecond clock.
#pragma once

#include <stdint.h>

// Waits for the next retrace, then until ms milliseconds have gone by. The
// time gone by is a difference of clock readings modulo 2^32, so a pause
// lasts its full length also when the count wraps past 2^32 during it.
void wait_ms(uint32_t ms);
