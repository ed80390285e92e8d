/*
 * Lines up with a retrace, then polls the clock, idling between readings.
 */
#include "platform/clock.h"

#include "platform/platform.h"

void wait_ms(uint32_t ms) {
  wait_retrace();
  const uint32_t start = read_ticks();
  while (read_ticks() - start < ms) idle();
}
