// What the DOS target's files share: port access, the DOS and BIOS calls
// they make, interrupt vectors, and the break flag. Real-mode code in the
// tiny model: every near pointer is an offset in the program's one segment.
#pragma once

#include <stdint.h>

// The registers a DOS call takes and gives back; carry set means an error.
struct DosRegs {
  uint16_t ax, bx, cx, dx, di;
};

// INT 21h. DOS keeps the 32-bit halves it never touches, but may return
// with the direction flag set, which compiled code must not see.
inline bool dos_call(DosRegs &r) {
  bool carry;
  asm volatile("int $0x21\n\tcld"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+D"(r.di), "=@ccc"(carry)
               :
               : "si", "memory");
  return carry;
}

inline void out_byte(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

inline uint8_t in_byte(uint16_t port) {
  uint8_t value;
  asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

inline void disable_interrupts() { asm volatile("cli" : : : "memory"); }
inline void enable_interrupts() { asm volatile("sti" : : : "memory"); }

// A real-mode far address, offset first as in the vector table.
struct FarAddress {
  uint16_t offset, segment;
};

FarAddress get_vector(uint8_t number);                // INT 21h function 35h
void set_vector(uint8_t number, FarAddress handler);  // INT 21h function 25h
// A handler of this program: its offset in our own code segment.
FarAddress own_handler(void (*handler)());

// A word outside the program's segment (the BIOS data area).
uint16_t read_far_word(uint16_t segment, uint16_t offset);

// Set by the INT 23h and INT 1Bh handlers. check_break ends the program
// through the game's own way out once a break came; the polled calls of the
// machine interface ask it.
extern "C" volatile uint8_t break_requested;
void check_break();

// How the last write_whole_file ended: the game's one file is its record,
// and exit_program tells the player when it was not saved, and why if that
// is known.
enum class WriteOutcome : uint8_t { Written, Failed, NoRoom };
WriteOutcome last_write_outcome();

// Hooks for the benchmark build (bench/dos); the game itself links empty
// ones: at every frame wait, and just before the process ends.
void probe_retrace();
void probe_exit();

// The interrupt handlers of interrupts.S.
extern "C" void on_timer_tick();
extern "C" void on_break();
extern "C" void on_critical_error();
