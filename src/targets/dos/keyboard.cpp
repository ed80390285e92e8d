// Keys through DOS console input, without echo.
#include "platform/platform.h"
#include "targets/dos/dos.h"

namespace {

enum : uint8_t { CtrlC = 3 };

uint8_t read_console_byte() {
  DosRegs r = {0x0700, 0, 0, 0, 0};
  dos_call(r);
  return static_cast<uint8_t>(r.ax);
}

}  // namespace

// Function 0Bh also notices Ctrl-C and Ctrl-Break, and raises INT 23h.
uint16_t key_ready() {
  check_break();
  DosRegs r = {0x0B00, 0, 0, 0, 0};
  dos_call(r);
  check_break();
  return static_cast<uint8_t>(r.ax);
}

// Function 07h would wait inside DOS, spinning; the wait halts here instead
// and asks function 0Bh, which sees a break too. A Ctrl-C that no DOS turned
// into INT 23h arrives as character 3 and counts as one.
KeyCode read_key() {
  while (!key_ready()) idle();
  const uint8_t first = read_console_byte();
  if (first == CtrlC) break_requested = 1;
  check_break();
  if (first != 0) return first;
  const uint8_t scan = read_console_byte();
  return scan == 0 ? KeyCode{0} : static_cast<KeyCode>(KeyExtended + scan);
}
