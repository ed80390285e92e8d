// The timer (every millisecond) or the keyboard interrupt wakes the
// processor, so a wait halts at most a millisecond past what it waits for.
#include "platform/platform.h"
#include "targets/dos/dos.h"

void idle() {
  check_break();
  asm volatile("hlt" : : : "memory");
}
