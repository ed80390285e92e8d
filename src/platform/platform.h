// The machine interface: everything the game core needs from the computer it
// runs on. The core calls nothing else outside itself. Each target (headless,
// desktop, DOS) implements these functions in its own folder.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/key_code.h"

// ---- video -----------------------------------------------------------------

// The mode 13h surface: one palette index per pixel, row-major, the pixel
// (x, y) at offset y * ScreenWidth + x. Only the framebuffer operations of
// gfx/framebuffer.cpp reach it, always inside its ScreenBytes; on a PC it
// lies outside the program's own segment, so it has operations of its own.
constexpr int16_t ScreenWidth = 320;
constexpr int16_t ScreenHeight = 200;
constexpr uint16_t ScreenBytes = uint16_t(ScreenWidth * ScreenHeight);

void video_put(uint16_t offset, uint8_t colour);
void video_fill(uint16_t offset, uint16_t count, uint8_t colour);
void video_copy(uint16_t offset, const uint8_t *source, uint16_t count);

// BIOS INT 10h function 00h: 13h for 320x200x256, 03h for text.
void set_video_mode(uint8_t mode);

// One of the DacEntries entries (ports 3C8h/3C9h on a VGA), components 0..63.
constexpr uint16_t DacEntries = 256;
void write_dac(uint8_t index, uint8_t r, uint8_t g, uint8_t b);

// Returns at the start of the next vertical retrace (about 70 Hz); a target
// without a real retrace presents the frame as it stands at that moment.
void wait_retrace();

// ---- millisecond clock ------------------------------------------------------

void start_tick_clock();
void stop_tick_clock();
// Milliseconds since start_tick_clock, modulo 2^32.
uint32_t read_ticks();

// ---- keyboard ----------------------------------------------------------------

// Non-zero while a key waits; the key stays waiting.
uint16_t key_ready();
// The next key, waiting for one if none is there.
KeyCode read_key();

// ---- waiting -------------------------------------------------------------------

// Nothing to do until the clock or the keyboard may have changed. The core's
// pure waiting loops call it once per pass; a PC halts until the next
// interrupt (the 1 kHz timer or a key), a desktop sleeps, the headless target
// moves its virtual clock on.
void idle();

// ---- I/O ports and the BIOS data area ------------------------------------------

void port_out(uint16_t port, uint8_t value);
uint8_t port_in(uint16_t port);

// The parallel port base word of the BIOS data area (0040:0008 + 2 * index);
// 0 when there is no such port.
uint16_t bios_lpt_base(int16_t index);

// ---- files and process ---------------------------------------------------------

// Reads up to count bytes from the start of the file into buffer. False when
// the file cannot be opened or read; a shorter file replaces only the start.
bool read_whole_file(const char *name, void *buffer, uint16_t count);

// Replaces the file with count bytes from buffer. Failures are not reported,
// and a failure leaves any earlier file as it was.
void write_whole_file(const char *name, const void *buffer, uint16_t count);

// Ends the process with the low 8 bits of code.
[[noreturn]] void exit_program(int16_t code);

// ---- the one hook the core offers the platform ----------------------------------

// Called by a target when the user ends the program from outside (window
// closed, SIGINT, Ctrl-Break) while a platform call is in progress. Defined in
// screens/program_flow.cpp: during a game it acts as a confirmed quit (a
// beaten high score is saved, exit 0), before the game as backing out (exit 1).
// Puts the machine back and ends the process; it never returns.
[[noreturn]] void break_program();
