// MIDI bytes to an external General MIDI synthesiser, one at a time and
// unbuffered, through an MPU-401 in UART mode or a Sound Blaster DSP's MIDI
// output. A port with base 0 is absent: every operation on it does nothing.
#pragma once

#include <stdint.h>

struct Mpu401Port {
  uint16_t base = 0;

  void send_command(uint8_t c);
  void send_data(uint8_t b);
  // Reset, wait for the acknowledge, then UART mode: from here on every data
  // byte is passed straight to the MIDI out.
  void enter_uart();
  // Reset without waiting: the MPU-401 leaves UART mode.
  void release();
  void set_base(uint16_t b);
};

struct SbMidiPort {
  uint16_t base = 0;

  void send_data(uint8_t b);
  void reset_dsp();
  void set_base(uint16_t b);
};

struct MidiOutput {
  Mpu401Port mpu;
  SbMidiPort sb;
  uint16_t use_mpu = 1;

  // 0 MPU-401 330h, 1 MPU-401 300h, 2 SB 220h, 3 SB 240h, else MPU-401 330h.
  void select(uint8_t option);
  void send_byte(uint8_t b);
  // Controller 123 (all notes off), value 0, on channels 1 to 16.
  void all_notes_off();
  void close();
  void reopen();
};
