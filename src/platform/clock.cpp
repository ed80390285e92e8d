#include "platform/clock.h"

#include "platform/platform.h"

void wait_ms(uint32_t ms) {
  wait_retrace();
  const uint32_t end = read_ticks() + ms;
  while (read_ticks() < end) idle();
}
