// The process around the game: what start.S hands over to, the way out, the
// break keys and the DOS interrupt vectors.
#include "platform/platform.h"
#include "screens/program_flow.h"
#include "targets/dos/dos.h"
#include "targets/dos/tick_clock.h"

extern "C" {
// Set by start.S: for the interrupt handlers, and where the stack began.
uint16_t interrupt_data_segment;
uint16_t initial_stack_pointer;
volatile uint8_t break_requested;
// Filled in by the linker script: the static initialisers.
extern void (*const __init_array_start[])();
extern void (*const __init_array_end[])();
}

namespace {

enum : uint8_t { VectorCtrlBreak = 0x1B, VectorBreak = 0x23, VectorCriticalError = 0x24 };

// DOS puts INT 23h and INT 24h back from the program's PSP when it ends it,
// but the BIOS vector INT 1Bh is the program's to restore.
FarAddress saved_ctrl_break;
bool breaking;

}  // namespace

FarAddress get_vector(uint8_t number) {
  FarAddress address;
  uint16_t ax = static_cast<uint16_t>(0x3500 | number);
  asm volatile(
      "pushw %%es\n\t"
      "int $0x21\n\t"
      "movw %%es, %%ax\n\t"
      "popw %%es"
      : "+a"(ax), "=b"(address.offset)
      :
      : "memory");
  address.segment = ax;
  return address;
}

void set_vector(uint8_t number, FarAddress handler) {
  // DS:DX is the handler; DS is restored before any C++ runs again.
  asm volatile(
      "pushw %%ds\n\t"
      "movw %2, %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      :
      : "a"(static_cast<uint16_t>(0x2500 | number)), "d"(handler.offset), "r"(handler.segment)
      : "memory");
}

FarAddress own_handler(void (*handler)()) {
  uint16_t cs;
  asm("movw %%cs, %0" : "=r"(cs));
  return {static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handler)), cs};
}

uint16_t read_far_word(uint16_t segment, uint16_t offset) {
  uint16_t value;
  asm volatile(
      "pushw %%fs\n\t"
      "movw %1, %%fs\n\t"
      "movw %%fs:(%2), %0\n\t"
      "popw %%fs"
      : "=r"(value)
      : "r"(segment), "b"(offset)
      : "memory");
  return value;
}

void check_break() {
  if (!break_requested || breaking) return;
  breaking = true;
  break_program();
}

// Entered from start.S with the segment registers, the stack and the static
// storage ready.
extern "C" [[noreturn]] void dos_main() {
  saved_ctrl_break = get_vector(VectorCtrlBreak);
  set_vector(VectorCtrlBreak, own_handler(on_break));
  set_vector(VectorBreak, own_handler(on_break));
  set_vector(VectorCriticalError, own_handler(on_critical_error));
  for (auto *init = __init_array_start; init != __init_array_end; ++init) (*init)();
  exit_program(run_game());
}

namespace {

// A $-terminated text on the standard output (INT 21h function 09h).
void print(const char *text) {
  DosRegs r = {0x0900, 0, 0, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(text)), 0};
  dos_call(r);
}

}  // namespace

void exit_program(int16_t code) {
  // The game stops the clock on every way out; this is for a way nobody
  // foresaw, since the machine must never keep a handler of a program that
  // is gone.
  if (tick_clock_running()) stop_tick_clock();
  set_vector(VectorCtrlBreak, saved_ctrl_break);
  // The game has put text mode back by now, so the line stays on the
  // screen; the exit code is the game's all the same. A full disk is the
  // disk's fault, not the file's, and with the file's name as well the line
  // would run past the screen's 80 columns.
  const WriteOutcome save = last_write_outcome();
  if (save != WriteOutcome::Written) {
    print("Krambolo cannot save the high score$");
    print(save == WriteOutcome::NoRoom ? ": the disk is full$" : " to KRAMBOLO.HIG$");
    print("; the old one stays.\r\n$");
  }
  probe_exit();
  asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | (code & 0xFF))));
  __builtin_unreachable();
}
